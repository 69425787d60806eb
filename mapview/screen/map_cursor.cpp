#include "mapview/screen/map_cursor.h"

#include <atomic>

namespace ostrel {
namespace {

std::atomic<bool> mapCursorMode{false};

}  // namespace

bool IsMapCursorMode() { return mapCursorMode.load(); }

void SetMapCursorMode(bool on) { mapCursorMode.store(on); }

}  // namespace ostrel
