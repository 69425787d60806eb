// The chain of full-screen start-up screens before the first navigation
// page: splash, map-set notices, language choice at the first start, the
// warning the user must accept, and, without a position, the screen that
// leads to initialising it by region. Each screen destroys itself when it
// opens the next one.
#pragma once
#include <string>
#include <vector>

#include "ui/screen/titled_screen.h"

namespace ostrel {

// Periodic messages before the splash and the notices move on by themselves,
// and before an unanswered warning ends the program.
constexpr int kSplashPeriods = 7;
constexpr int kDisclaimerPeriods = 11;

// Whether start-up found the SD card missing while data goes to it.
bool IsNoSdCardFlagSet();
void SetNoSdCardFlag(bool set);

// Creates the page of NavPageIndex and adds it to the desktop; an index
// outside 0..8 opens the map page and writes 1 to the setting.
void OpenNavPage(bool draw);

// A full-screen start-up screen: background colour 0, no caption bar.
class StartupScreen : public TitledScreen {
 public:
  StartupScreen();

 protected:
  // A caption box (the large label font, the height of its lines + 12) at
  // the top, its lines centred; a line too wide for the screen wraps.
  // Returns its bottom row.
  int AddCaptionBox(const char* text);
  void AddTextBox(const gui::GuiRect& rect, const char* text, const gui::GuiFont* font);
  static bool IsTick(const gui::GuiMessage& message);
};

class SplashScreen : public StartupScreen {
 public:
  SplashScreen();
  int Message(const gui::GuiMessage& message) override;
  void Draw() override;

 private:
  void Next();
  int periods_ = 0;
};

class MapNoticesScreen : public StartupScreen {
 public:
  explicit MapNoticesScreen(const std::vector<std::string>& lines);
  int Message(const gui::GuiMessage& message) override;

 private:
  void Next();
  int periods_ = 0;
};

class DisclaimerScreen : public StartupScreen {
 public:
  DisclaimerScreen();
  int Message(const gui::GuiMessage& message) override;
  int KeptStartupMode() const { return keptStartupMode_; }

 private:
  void Accept();
  int periods_ = 0;
  int keptStartupMode_;
};

// Opens the disclaimer on the desktop: what follows the language screen at
// the first start (InstallProgramHooks gives it to that screen).
void OpenDisclaimerScreen(gui::GuiDesktop* desktop);

class NotInitialisedScreen : public StartupScreen {
 public:
  NotInitialisedScreen();
  int Message(const gui::GuiMessage& message) override;
};

class RestartScreen : public StartupScreen {
 public:
  RestartScreen();
  int Message(const gui::GuiMessage& message) override;
};

// Changes DisplayContrast by `step`, kept within the contrast range, and
// applies it.
void StepDisplayContrast(int step);

}  // namespace ostrel
