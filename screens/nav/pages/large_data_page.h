// LargeDataPage (page 3): under the destination caption ("To:" and the
// name of the point being navigated to) four user-chosen navigation values,
// one above the other, each drawn in the large-number font so that it can
// be read at arm's length. The kinds are LargeDataPageFields.
//
// The context menu's "Customize" (program message 16384) starts the
// customize mode of the four fields: ENTER opens the Customize popup on the
// focused field and the focus moves on, 1, 2, 3, 4, 1 ..., until ESC. MENU
// opens the context menu (type 4); NAV and ESC step through the pages.
#pragma once
#include "navigation/format/unit_format_tables.h"
#include "screens/nav/pages/customize_walk.h"
#include "screens/nav/pages/nav_page_screen.h"
#include "ui/screen/short_caption.h"

namespace ostrel {

class DataFieldBox;

class LargeDataPage : public NavPageScreen {
 public:
  static constexpr int kFieldCount = 4;
  static constexpr int kBoxHeight = 68;
  static constexpr int kBoxGap = 2;
  static constexpr int kSideInset = 2;

  LargeDataPage();

  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

  DataFieldBox* FieldBox(int field) const { return walk_.Box(field); }
  const CustomizeWalk& Walk() const { return walk_; }
  const char* CaptionText() const { return caption_; }

 private:
  void FormatValues();

  char caption_[ShortCaption::kTextSize] = {};
  char values_[kFieldCount][kFieldTextSize] = {};
  CustomizeWalk walk_;
};

}  // namespace ostrel
