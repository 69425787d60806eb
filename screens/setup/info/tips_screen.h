// The tips: a list of seven topics ("Tips on...") and, for the chosen one, a
// paged reader of short help texts. "Next" and "Previous" page through the
// topic and go on into the next or previous topic (round from the last topic
// to the first); up and down scroll the text by a page.
#pragma once
#include <array>
#include <cstdint>

#include "frame/texts/text_id.h"
#include "platform/gui/windows/gui_text_box.h"
#include "platform/gui/windows/gui_vertical_list.h"
#include "ui/screen/caption_bar.h"
#include "ui/screen/titled_screen.h"

namespace ostrel {

struct TipTopic {
  TextId titleMessage;
  uint8_t firstPage;
  uint8_t pageCount;
};
inline constexpr int kTipTopicCount = 7;
inline constexpr int kTipPageCount = 58;
extern const TipTopic TipTopicTable[kTipTopicCount];
// The UI message of a page (0 to kTipPageCount - 1; the first page's for
// any other).
TextId TipPageText(int page);

class TipsScreen : public TitledScreen {
 public:
  static constexpr uint16_t kListId = 9;

  TipsScreen();
  int Message(const gui::GuiMessage& message) override;
  int Topic() const { return topic_; }
  gui::GuiVerticalList* List() const { return list_; }

 private:
  int topic_ = 0;
  gui::GuiVerticalList* list_ = nullptr;
};

class TipPageScreen : public TitledScreen {
 public:
  static constexpr uint16_t kNextId = 2;
  static constexpr uint16_t kPreviousId = 3;

  explicit TipPageScreen(int topic);
  int Message(const gui::GuiMessage& message) override;

  void ShowPage(const char* text);
  void SwitchTopic(bool forward);

  int Topic() const { return topic_; }
  int Page() const { return page_; }
  gui::GuiTextBox* TextBox() const { return box_; }
  CaptionBar* TitleBar() const { return title_; }

 private:
  void ShowCurrentPage();

  int16_t topic_;
  uint8_t page_ = 0;
  uint8_t first_ = 0;
  uint8_t end_ = 0;
  CaptionBar* title_ = nullptr;
  gui::GuiTextBox* box_ = nullptr;
};

}  // namespace ostrel
