#include "mapview/screen/map_cursor_keys.h"

#include <algorithm>

#include "mapview/screen/map_cursor.h"

namespace ostrel {
namespace {

constexpr int16_t kScreenRight = 239;
constexpr int16_t kScreenBottom = 319;
constexpr int16_t kStartX = 120;
constexpr int16_t kStartY = 160;

struct CursorKeys {
  uint16_t ring[kMapKeyRingSize] = {};
  int head = 0;  // next command to consume
  int tail = 0;  // next free entry
  bool suspended = false;
  int16_t x = kStartX;
  int16_t y = kStartY;
};

CursorKeys cursor;

void Move(uint8_t direction) {
  switch (direction) {
    case 6: cursor.x = int16_t(std::max(0, cursor.x - 1)); break;
    case 7: cursor.x = int16_t(std::min<int>(kScreenRight, cursor.x + 1)); break;
    case 10: cursor.y = int16_t(std::max(0, cursor.y - 1)); break;
    case 11: cursor.y = int16_t(std::min<int>(kScreenBottom, cursor.y + 1)); break;
    default: break;
  }
}

}  // namespace

void PushMapKey(uint16_t command) {
  cursor.ring[cursor.tail] = command;
  cursor.tail = (cursor.tail + 1) % kMapKeyRingSize;
}

void HandleMapCursorKey(int /*flag*/) {
  while (cursor.head != cursor.tail) {
    uint16_t command = cursor.ring[cursor.head];
    cursor.head = (cursor.head + 1) % kMapKeyRingSize;
    Move(uint8_t(command >> 8));
    Move(uint8_t(command & 0xFF));
  }
}

bool IsMapCursorShown() { return IsMapCursorMode(); }
bool IsMapCursorSuspended() { return cursor.suspended; }
void SetMapCursorSuspended(bool suspended) { cursor.suspended = suspended; }

void GetMapCursorPosition(int16_t& x, int16_t& y) {
  x = cursor.x;
  y = cursor.y;
}

void ResetMapCursorKeys() { cursor = CursorKeys{}; }

}  // namespace ostrel
