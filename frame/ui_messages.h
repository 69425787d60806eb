// The program's texts by message number (0 to 1153), in the current
// language. So far only the English texts of the numbers the frame shows
// itself are here; every other number gives the empty text.
#pragma once

namespace ostrel {

constexpr int kUiMessageCount = 1154;

// Message numbers the frame uses.
constexpr int kMsgTextError = 10;
constexpr int kMsgTextEnterUserGrid = 74;
constexpr int kMsgTextShutdown = 656;
constexpr int kMsgTextExtremeLowPower = 657;
constexpr int kMsgTextBasemapNotFound = 970;
constexpr int kMsgTextBasemapCorrupted = 971;

// The text of a message number; "" for a number without a text or outside
// 0..1153. Never null.
const char* GetUiMessage(int number);

}  // namespace ostrel
