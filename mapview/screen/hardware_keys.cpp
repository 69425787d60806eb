/*
 * Turns key-down messages into map cursor commands. The key is looked up in a small fixed table,
 * its command is pushed for the cursor key handler, and that handler runs at once. The position is
 * read after the handler has run, so the message put on the queue carries the place the cursor
 * moved to.
 */
#include "mapview/screen/hardware_keys.h"

#include <algorithm>
#include <iterator>

#include "mapview/screen/map_cursor.h"
#include "mapview/screen/map_cursor_keys.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"

namespace ostrel {
namespace {

struct KeyCommand {
  int key;
  uint16_t command;
};

// A diagonal joins two single commands: Home is left (06) in the high byte and up (0A) in the low
// byte.
constexpr KeyCommand kCursorKeys[] = {
    {gui::kKeyLeft, 0x0006},     {gui::kKeyRight, 0x0007},    {gui::kKeyUp, 0x000A},
    {gui::kKeyDown, 0x000B},     {gui::kKeyHome, 0x060A},     {gui::kKeyEnd, 0x060B},
    {gui::kKeyPageUp, 0x070A},   {gui::kKeyPageDown, 0x070B},
};

void ReportCursorPosition() {
  if (!IsMapCursorShown() || IsMapCursorSuspended()) return;
  gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance();
  if (!queue) return;
  int16_t x = 0;
  int16_t y = 0;
  GetMapCursorPosition(x, y);
  gui::GuiMessage message(gui::kMsgMapCursor, 0);
  // The casts through uint16_t keep a negative x from spilling into y's half; x 119 and y 159 give
  // 0x009F0077.
  message.word = uintptr_t(uint16_t(x)) | uintptr_t(uint16_t(y)) << 16;
  queue->PushMerged(message);
}

}  // namespace

uint16_t MapCursorCommandOfKey(int key) {
  auto it = std::find_if(std::begin(kCursorKeys), std::end(kCursorKeys),
                         [key](const KeyCommand& k) { return k.key == key; });
  return it == std::end(kCursorKeys) ? 0 : it->command;
}

void HandleHardwareKey(const gui::GuiMessage& message) {
  // A typed character never moves the cursor, whatever its number.
  if (message.type != gui::kMsgKeyDown || gui::IsTypedCharacter(message)) return;
  uint16_t command = MapCursorCommandOfKey(message.parameter);
  if (command == 0) return;
  PushMapKey(command);
  HandleMapCursorKey(1);
  ReportCursorPosition();
}

}  // namespace ostrel
