// The customize mode of a page's data fields, shared by every page and
// strip that shows user-chosen fields (the map page's two-field strip, the
// position-and-trip page, the large data, road view, rose, speedometer and
// compass card pages).
//
// The walk holds the page's boxes in walk order and the kinds of its
// field-kind array. Entering marks every box (the last first) and gives the
// focus to the box named by the next field; ENTER opens CustomizePopup on
// the element of the focused box (the last one of the walk when no header
// holds the focus) and moves the next field one on along the walk order
// (box order unless the page sets another), wrapping, so that when the popup
// closes and the page gains the focus again (Resume) the following box has
// it. While the mode is on, pen input to the whole program is blocked; the
// block goes with the mode, and with the walk when its page is destroyed in
// customize mode.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "frame/settings/settings_fields.h"
#include "platform/gui/base/gui_message.h"

namespace ostrel {

class DataFieldBox;
class NavPageScreen;

class CustomizeWalk {
 public:
  static constexpr int kMaxFields = 6;

  template <size_t N>
  explicit CustomizeWalk(Setting<std::array<int32_t, N>> kinds) : CustomizeWalk(kinds.offset, int(N)) {
    static_assert(N <= kMaxFields);
  }
  CustomizeWalk(uint32_t kindsOffset, int count);
  ~CustomizeWalk();
  CustomizeWalk(const CustomizeWalk&) = delete;
  CustomizeWalk& operator=(const CustomizeWalk&) = delete;

  void SetBox(int field, DataFieldBox* box);
  // The order in which the walk visits the fields, when it is not the
  // fields' own (a permutation of 0 .. Count() - 1; anything else is
  // ignored).
  void SetOrder(std::initializer_list<int> order);
  DataFieldBox* Box(int field) const;
  int Count() const { return count_; }

  // Reads the kinds from the settings and labels the boxes by them.
  void LoadKinds();
  int32_t Kind(int field) const;

  bool IsOn() const { return on_; }
  int NextField() const { return next_; }
  // Program message 16384: the first field next, the mode on.
  void Start();
  void SetMode(bool on);
  // On focus gain: enters again when the mode is on.
  void Resume();
  // ENTER in customize mode.
  void OpenPopup();
  // A page's customize messages: program message 16384 starts the mode and
  // redraws the page; in customize mode ENTER opens the popup, and ESC ends
  // the mode, reloads the labels and redraws the page. True when the
  // message was one of them.
  bool HandlePageMessage(const gui::GuiMessage& message, gui::GuiWidget* page);
  // A drawn page's focus gain in one batch of the display: the labels
  // reloaded, reformat (when given) run, the page's own focus handling, the
  // walk resumed and the page redrawn.
  void HandleFocusGain(const gui::GuiMessage& message, NavPageScreen* page, void (*reformat)(NavPageScreen*) = nullptr);
  // The drawn pages' own messages: the focus gain (HandleFocusGain), the
  // customize messages (HandlePageMessage) and MENU, which opens the context
  // menu of the page's type code. True when the message was one of them.
  bool HandleDrawnPageMessage(const gui::GuiMessage& message, NavPageScreen* page, int menuType);

 private:
  int FocusedField() const;
  int FieldAfter(int field) const;

  uint32_t kindsOffset_;
  int count_;
  DataFieldBox* boxes_[kMaxFields] = {};
  int32_t kinds_[kMaxFields] = {};
  int8_t order_[kMaxFields] = {0, 1, 2, 3, 4, 5};
  bool on_ = false;
  bool changing_ = false;
  int16_t next_ = 0;
};

}  // namespace ostrel
