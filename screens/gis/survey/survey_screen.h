// The survey screen of a post-processing survey: it records raw GNSS data
// for as long as it is open and divides the recording into occupations of
// sites named by site IDs.
//  - static: one site from the opening until Done; the timer shows the
//    observation time of the observation monitor;
//  - stop-and-go: occupations timed by the time on site (at least the
//    recording interval); each ends by itself or with Cancel, the site ID
//    moves on and Log starts the next;
//  - kinematic: while an occupation runs the site ID moves on by one per
//    recorded epoch; Pause ends it, Log starts the next. An occupation
//    started with an initialisation (Bar or Known) is timed like a
//    stop-and-go one, after which the init mode returns to <None>.
//
// The road page in survey mode opens it and sends it the left-button signal,
// which starts the first occupation (nothing in the program builds a road
// page in survey mode). Key 9 opens the survey settings between
// occupations (not in static mode), key 5 the current navigation page over
// it (not during a stop-and-go occupation). Closing the survey stops the
// recording and opens the current navigation page.
//
// Timers run on the device's system clock in seconds of week; a negative
// difference across the end of a GPS week has 604800 added. GUI thread.
#pragma once
#include <cstdint>

#include "frame/texts/text_id.h"
#include "platform/gui/windows/gui_decorated_window.h"
#include "platform/gui/controls/gui_prompt.h"
#include "platform/gui/controls/gui_text_button.h"

namespace ostrel {

class BatteryGauge;
class ObservationRangeBar;
class StorageGauge;
class SurveyFieldBox;


// The timer text "%02d:%02d:%02d" of a time in seconds: a negative (or not
// a number) time counts as 0, a huge one is held at the largest that fits.
void FormatSurveyTimer(double seconds, char (&text)[20]);
// now - start in seconds of week, plus 604800 when negative.
double SecondsOfWeekSince(double start, double now);

class SurveyScreen : public gui::GuiDecoratedWindow {
 public:
  static constexpr uint16_t kLeftButtonId = 10;
  static constexpr uint16_t kRightButtonId = 11;

  SurveyScreen();
  ~SurveyScreen() override;

  int Message(const gui::GuiMessage& message) override;
  // Timer, site ID, satellite count and PDOP; ends a timed occupation whose
  // time is up.
  void UpdateStatus();
  void UpdateFixFields();
  // Ends the running occupation; 1 when it ended, 0 when not (not forced
  // and the time on site has not passed).
  int EndOccupation(bool forced);

  const char* SiteIdText() const { return siteId_; }
  const char* TimerText() const { return timer_; }
  const char* SatelliteText() const { return satellites_; }
  const char* PdopText() const { return pdop_; }
  const char* TimerHeader() const;
  const char* FileNameText() const { return fileName_; }
  gui::GuiTextButton* LeftButton() const { return left_; }
  gui::GuiTextButton* RightButton() const { return right_; }
  gui::GuiPrompt* SiteIdDisplay() const { return siteIdDisplay_; }
  // The time on site of the running timed occupation.
  int TimeOnSite() const { return timeOnSite_; }

 private:
  void Build();
  void AddLabel(int x, int y, TextId message);
  void StartOccupation();
  void CloseSurvey();
  // Removes both buttons and adds the ones asked for (their texts; nothing
  // for none): a left and a right one, or a single centred right one.
  void SetButtons(std::optional<TextId> leftText, std::optional<TextId> rightText, bool singleRight);
  void FocusNamedButton();
  void SetTimerHeader(TextId message);
  bool IsTimedOccupation() const;
  int OccupationTimeOnSite() const;
  void ShowSiteId();
  void RedrawAll();

  char siteId_[16] = {};
  char timer_[20] = {};
  char satellites_[20] = {};
  char pdop_[20] = {};
  char title_[32] = {};
  char fileName_[32] = {};
  gui::GuiPrompt* siteIdDisplay_ = nullptr;
  gui::GuiPrompt* fileNameDisplay_ = nullptr;
  SurveyFieldBox* timerBox_ = nullptr;
  SurveyFieldBox* satelliteBox_ = nullptr;
  SurveyFieldBox* pdopBox_ = nullptr;
  BatteryGauge* battery_ = nullptr;
  StorageGauge* storage_ = nullptr;
  ObservationRangeBar* range_ = nullptr;
  gui::GuiTextButton* left_ = nullptr;
  gui::GuiTextButton* right_ = nullptr;
  double startSystemSeconds_ = 0.0;
  double startGpsSeconds_ = 0.0;
  int timeOnSite_ = 0;
  int16_t lastSatellites_ = 0;
};

}  // namespace ostrel
