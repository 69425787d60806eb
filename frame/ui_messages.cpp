/*
 * Finds a message text by binary search in a constant table, which therefore has to stay in
 * ascending order of number.
 */
#include "frame/ui_messages.h"

#include <algorithm>
#include <iterator>

namespace ostrel {
namespace {

struct UiText {
  int number;
  const char* text;
};

// Sorted by number.
constexpr UiText kEnglishTexts[] = {
    {kMsgTextError, "Error"},
    {kMsgTextEnterUserGrid, " ENTER USER GRID"},
    {kMsgTextShutdown, "SHUTDOWN"},
    {kMsgTextExtremeLowPower, "EXTREME LOW POWER! SHUTTING DOWN"},
    {kMsgTextBasemapNotFound, "Basemap not found"},
    {kMsgTextBasemapCorrupted, "Basemap corrupted"},
};

}  // namespace

// The search stops at the first entry not below the number, so equality is checked too: 75 lands
// on 656 and gives "".
const char* GetUiMessage(int number) {
  auto it = std::lower_bound(std::begin(kEnglishTexts), std::end(kEnglishTexts), number,
                             [](const UiText& t, int n) { return t.number < n; });
  return it != std::end(kEnglishTexts) && it->number == number ? it->text : "";
}

}  // namespace ostrel
