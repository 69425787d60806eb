#include "mapview/screen/map_cursor.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<bool> mapCursorMode{false};
int mapCursorImageLayer = 0;

}  // namespace

bool IsMapCursorMode() { return mapCursorMode.load(); }

void SetMapCursorMode(bool on) { mapCursorMode.store(on); }

int MapCursorImageLayerId() { return mapCursorImageLayer; }

void SetMapCursorImageLayerId(int id) { mapCursorImageLayer = id; }

}  // namespace ostrel
