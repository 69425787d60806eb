// A screen, usually a list or popup, whose input goes to an owner: signals
// and ENTER are handed to the owner's message handler at once; ESC destroys
// the screen and queues MsgListCancelled (16388, parameter 27) to the owner.
//
// Run modally, only the click of a standard close button (1000, 1002, 1003,
// 1005 to 1008) acts: the screen removes itself without redraw, destroys
// itself, queues a whole-display redraw and ends the modal loop with 19.
// RunModal(&clicked) also tells which button it was.
//
// With closeOnFocusLoss set the screen destroys itself when it loses the
// focus. Without an owner it behaves as a BasicScreen.
#pragma once
#include "ui/screen/basic_screen.h"
#include "ui/screen/caption_bar.h"

namespace ostrel {

constexpr int kListScreenClosedResult = 19;

class TitledListScreen : public BasicScreen {
 public:
  TitledListScreen(const gui::GuiRect& rect, const char* captionText, gui::GuiWidget* owner, bool closeButton);

  int Message(const gui::GuiMessage& message) override;
  void InitClient() override;
  using BasicScreen::RunModal;
  // Runs modally; clickedId receives the id of the button that closed the
  // screen (0 when something else ended the loop).
  int RunModal(int* clickedId);

  CaptionBar* Caption() const { return caption_; }
  gui::GuiWidget* Owner() const { return owner_; }
  void SetCloseOnFocusLoss(uint32_t on) { closeOnFocusLoss_ = on; }

 protected:
  // Ends the modal run with 19 and tells the caller of RunModal(&clicked)
  // which button it was; the screen removes and destroys itself.
  int CloseModal(int clickedId);

 private:

  CaptionBar* caption_ = nullptr;
  gui::GuiWidget* owner_ = nullptr;
  uint32_t closeOnFocusLoss_ = 0;
  int* clickedSink_ = nullptr;
};

}  // namespace ostrel
