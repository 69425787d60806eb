// A notebook: a row of tabs along the top and one page shown below them.
// Each page is a widget the notebook owns (shown over the client area, which
// starts below the tabs). Key 6 (left) that reaches the notebook shows the
// previous page, key 7 (right) the next, going round from the last page to
// the first and back; a pen press on a tab shows its page.
// The tab texts are drawn in the tab text colour.
#pragma once
#include <string>
#include <vector>

#include "platform/gui/core/gui_window.h"

namespace ostrel::gui {

class GuiNotebook : public GuiWindow {
 public:
  GuiNotebook(const GuiRect& rect, int pageCount, uint16_t id = 0, uint16_t style = 0x0501,
              const GuiFont* font = nullptr);
  ~GuiNotebook() override;  // deletes every page

  int PageCount() const { return int(pages_.size()); }
  void SetTabText(int page, const char* text);
  const char* TabText(int page) const;
  void SetTabTextColor(GuiColor color) { tabTextColor_ = color; }
  void SetPage(int page, GuiWidget* content);  // the notebook takes it over
  GuiWidget* Page(int page) const;
  void ShowPage(int page);
  int CurrentPage() const { return current_; }
  GuiRect TabRect(int page) const;
  int TabHeight() const;

  int Message(const GuiMessage& message) override;
  void Draw() override;

 protected:
  GuiRect BaseClient() const override;
  void ChildGone(GuiWidget* child) override;

 private:
  std::vector<std::string> tabs_;
  std::vector<GuiWidget*> pages_;
  int current_ = -1;
  GuiColor tabTextColor_ = kColorWhite;
  const GuiFont* font_;
};

}  // namespace ostrel::gui
