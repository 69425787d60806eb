/*
 * Builds the window for one alarm and handles the buttons, keys, ticks and focus changes that end
 * it. Both constructors go through Build, which derives size, caption, text and buttons from
 * popup_ and the alarm's kind. Message sends button signals to Erase, AnswerYes or CloseAlarm and
 * deals with the other closing events itself. No pointer to the alarm is kept: Erase searches the
 * shared list for the copied identity while it holds the global data lock.
 */
#include "screens/nav/alarms/alarm_window.h"

#include <algorithm>
#include <string>

#include "frame/base/critical_section.h"
#include "frame/device/device_power.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"
#include "gis/job/job_grid.h"
#include "screens/common/screen_messages.h"
#include "screens/common/screen_openers.h"
#include "platform/gui/core/gui_desktop.h"
#include "platform/gui/base/gui_message_queue.h"
#include "frame/language/text_cut.h"

namespace ostrel {
namespace {

const gui::GuiRect kAlarmRect(13, 50, 226, 219);
constexpr int kButtonGrowth = 16;  // above and below, for the two buttons
constexpr int kButtonHeight = 30;
constexpr int kButtonGap = 4;
constexpr int kTextAboveButtons = 36;
constexpr uint16_t kTextStyle = 0x2488;  // own text, word wrap, centred, sunk frame
constexpr uint16_t kButtonStyle = gui::kStyleEnabled;
constexpr int32_t kBeeperOn = 2;
constexpr int32_t kBeeperLoud = 3;

}  // namespace

void PostAlarmListChanged() {
  // Without a message queue nothing is posted. The screen id 20000 fits into int16_t, so the cast
  // keeps its value.
  if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
    queue->Push(gui::GuiMessage(kMsgAlarmListChanged, int16_t(kAlarmsScreenId)));
}

bool AlarmBeepsOn() {
  const int32_t mode = ReadSetting(setting::BeeperMode);
  return mode == kBeeperOn || mode == kBeeperLoud;
}

AlarmWindow::AlarmWindow(const AlarmRecord& record, int closeAfter) : BasicScreen(kAlarmRect, gui::kFrameRaised) {
  // These members have to be set before Build runs: it reads popup_ and clears anyKeyCloses_ again
  // when it adds buttons.
  popup_ = true;
  SetId(kAlarmWindowId);
  closeAfter_ = closeAfter;
  anyKeyCloses_ = true;
  std::string featureType;
  // The feature type is asked for only on an arrival alarm; for other kinds the string stays empty
  // and pending is false.
  const bool pending = record.kind == AlarmKind::kArrival && GetPendingGotoFeatureType(featureType);
  Build(record, pending, featureType.c_str());
  if (AlarmBeepsOn() && record.kind != AlarmKind::kFileTransfer) WarningBeep();
}

AlarmWindow::AlarmWindow(const AlarmRecord& record) : BasicScreen(kAlarmRect, gui::kFrameRaised) {
  // popup_ keeps its default of false, and Build uses the feature type only for a pop-up, so null
  // is allowed here. closeAfter_ stays -1, which means no closing by ticks.
  Build(record, false, nullptr);
}

void AlarmWindow::InitClient() {
  BasicScreen::InitClient();
  const gui::GuiRect c = client_;
  // std::max matters in a very small client: with top 0 and bottom 1 the new bottom would be 0,
  // but it is held at 2, the new top.
  client_ = gui::GuiRect(c.left + 1, c.top + 2, std::max(c.right - 1, int(c.left)), std::max(c.bottom - 1, c.top + 2));
}

void AlarmWindow::Build(const AlarmRecord& record, bool pendingFeatureGoto, const char* featureType) {
  identity_ = Identity{record.time, record.week, record.subject, record.kind};
  const bool arrival = record.kind == AlarmKind::kArrival;
  // An arrival alarm picked from the list gets buttons, an arrival pop-up only with a pending
  // feature goto, and other kinds none.
  const bool buttons = arrival && (!popup_ || pendingFeatureGoto);
  if (buttons) {
    // The top moves from 50 to 34 and the bottom from 219 to 235. This comes before the caption
    // and the text, whose areas depend on the window's size.
    Resize(gui::GuiRect(kAlarmRect.left, kAlarmRect.top - kButtonGrowth, kAlarmRect.right,
                        kAlarmRect.bottom + kButtonGrowth));
    // Otherwise the first key press would close the window before a button could be chosen.
    anyKeyCloses_ = false;
  }
  AddCaption(popup_ ? GetUiMessage(text::kAlarm) : record.title);
  char text[kAlarmTextSize] = {};
  if (popup_ && buttons) {
    const std::string question = std::string(GetUiMessage(text::kArrivedUpdate)) + " " + featureType + "?";
    CopyCut(text, sizeof text, question.c_str(), kAlarmTextSize - 1);
  } else {
    CopyCut(text, sizeof text, record.text, kAlarmTextSize - 1);
  }
  gui::GuiRect area = client_;
  if (buttons) {
    AddButtons();
    area.bottom = int16_t(client_.bottom - kTextAboveButtons);
  }
  // The buffer is local to this method, which is why the style makes the box hold its own text.
  textBox_ = new gui::GuiTextBox(area, 0, kTextStyle, text);
  textBox_->SetTextColor(gui::kColorRed);
  textBox_->ClearStatus(gui::kStatusAcceptsFocus);  // the keys belong to the window and its buttons
  AddToEnd(textBox_, false);
}

// Without the focus the text has the same red as its background, so the caption then shows as a
// plain red bar.
void AlarmWindow::AddCaption(const char* text) {
  caption_ = new CaptionBar(text, CaptionBar::kStyleCentred);
  caption_->SetColor(kColorNormalBack, gui::kColorRed);
  caption_->SetColor(kColorFocusBack, gui::kColorRed);
  caption_->SetColor(kColorNormalText, gui::kColorRed);
  caption_->SetColor(kColorFocusText, gui::kColorWhite);
  Add(caption_, false);
}

void AlarmWindow::AddButtons() {
  const gui::GuiRect c = client_;
  // For a client from 20 to 219 the middle is (20 + 219 - 4) / 2 = 117: the first button spans 20
  // to 117 and the second 121 to 219.
  const int middle = (c.left + c.right - kButtonGap) / 2;
  // With a client bottom of 200 the buttons start at 171, while Build ends the text at 164.
  const int top = c.bottom - kButtonHeight + 1;
  const bool popup = popup_;
  first_ = new gui::GuiTextButton(gui::GuiRect(c.left, top, middle, c.bottom), GetUiMessage(popup ? text::kYes : text::kErase),
                                  popup ? gui::kIdYes : gui::kIdOk, kButtonStyle);
  second_ = new gui::GuiTextButton(gui::GuiRect(middle + kButtonGap, top, c.right, c.bottom),
                                   GetUiMessage(popup ? text::kNo : text::kCancel), popup ? gui::kIdNo : gui::kIdCancel,
                                   kButtonStyle);
  // The first button is the front child: it takes the focus, and the
  // down (right) key goes on to the second.
  Add(second_, false);
  Add(first_, false);
}

void AlarmWindow::CloseAlarm() { Destroy(); }

void AlarmWindow::Erase() {
  AlarmRecord like;
  like.time = identity_.time;
  like.week = identity_.week;
  like.subject = identity_.subject;
  like.kind = identity_.kind;
  {
    // Finding and removing share one lock, so the list cannot change between them. The lock is
    // released before the message is posted.
    CriticalSectionGuard lock(GlobalDataLock());
    RemoveAlarm(FindSameAlarm(like));
  }
  PostAlarmListChanged();
  CloseAlarm();
}

void AlarmWindow::AnswerYes() {
  // Closing comes first, so that the top window asked for next is the one beneath this alarm.
  CloseAlarm();
  gui::GuiDesktop* desktop = gui::GuiDesktop::Instance();
  PressDataCollectionKey(desktop ? desktop->TopWindow() : nullptr);
}

int AlarmWindow::Message(const gui::GuiMessage& message) {
  if (gui::IsSignalType(message.type) && gui::SignalNumberOf(message.type) == gui::kSignalClicked) {
    switch (gui::SignalIdOf(message.type)) {
      case gui::kIdOk:
        Erase();
        return 0;
      case gui::kIdCancel:
      case gui::kIdNo:
        CloseAlarm();
        return 0;
      case gui::kIdYes:
        AnswerYes();
        return 0;
      default:
        break;
    }
  }
  // A focus loss aimed at a child, as when the focus moves between the two buttons, must not close
  // the window.
  if (message.type == gui::kMsgFocusLost && (message.target == this || !message.target)) {
    CloseAlarm();
    return 0;
  }
  if (message.type == gui::kMsgPeriodic && message.parameter == 0 && identity_.kind == AlarmKind::kLowBattery) {
    // A count of 30 reaches 0 on the 30th tick and closes the window on the 31st. With -1 the tick
    // is used up without any effect.
    if (closeAfter_ == 0) {
      CloseAlarm();
    } else if (closeAfter_ > 0) {
      --closeAfter_;
    }
    return 0;
  }
  if (message.type == gui::kMsgKeyDown && anyKeyCloses_) {
    CloseAlarm();
    return 0;
  }
  if (first_ && (gui::IsKeyPressed(message, gui::kKeyLeft) || gui::IsKeyPressed(message, gui::kKeyRight))) {
    // The buttons lie side by side but follow each other in the up and down order, so right is
    // passed on as down and left as up.
    MoveFocus(message.parameter == gui::kKeyRight ? gui::kKeyDown : gui::kKeyUp);
    return 0;
  }
  return BasicScreen::Message(message);
}

}  // namespace ostrel
