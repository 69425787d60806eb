// Every data-collection screen rendered on the headless display in English
// and in the double-byte language: each text it shows (caption, lines, list
// rows, buttons) fits the box it is drawn in, measured with the fonts of
// the language and by the kit's text-fit check (a list shows all its rows); in English a few texts are also found on the display.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/settings_store.h"
#include "screens/gis/feature/attribute_choice_screen.h"
#include "screens/gis/feature/feature_offset_screen.h"
#include "screens/gis/feature/grid_setup_screen.h"
#include "screens/gis/start/job_entry_screens.h"
#include "screens/gis/start/job_file_list_screen.h"
#include "screens/gis/start/job_mode_screen.h"
#include "screens/gis/feature/log_interval_screens.h"
#include "screens/gis/feature/logging_options_screen.h"
#include "screens/gis/feature/new_feature_screen.h"
#include "screens/gis/feature/numeric_attribute_screen.h"
#include "screens/common/please_wait.h"
#include "screens/gis/start/welcome_screen.h"
#include "platform/gui/controls/gui_text_part.h"
#include "platform/gui/controls/gui_title_bar.h"
#include "platform/gui/core/text_fit_check.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "tests/support/text_number.h"
#include "ui/base/standard_fonts.h"

namespace ostrel::testing {
namespace {

struct ScreenCase {
  const char* name;
  // Opens the screen (on top of the desktop) for a tutorial job with a
  // road being logged.
  std::function<void()> open;
  const char* englishText;  // a text the English screen shows
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const ScreenCase& c, std::ostream* os) { *os << c.name; }

class RenderTest : public GisScreenTest, public ::testing::WithParamInterface<std::tuple<int, ScreenCase>> {
 protected:
  ~RenderTest() override {
    WriteSetting(setting::UiLanguage, int32_t{kLanguageEnglish});
    ApplyLanguageSetting();
    LoadUiMessages();
    ApplyLanguageFonts();
  }
  void UseLanguage(int language) {
    WriteSetting(setting::UiLanguage, int32_t{language});
    ApplyLanguageSetting();
    LoadUiMessages();
    ApplyLanguageFonts();
  }

  // Each text widget whose text is wider than its box, as "text (width >
  // room)".
  static void CollectOverflows(const gui::GuiWidget* widget, std::vector<std::string>& out) {
    const char* text = nullptr;
    const gui::GuiFont* font = nullptr;
    int room = widget->ClientRect().Width();
    if (auto* bar = dynamic_cast<const gui::GuiTitleBar*>(widget)) {
      text = bar->Text();
    } else if (auto* prompt = dynamic_cast<const gui::GuiPrompt*>(widget)) {
      text = prompt->Text();
      font = prompt->Font();
    } else if (auto* button = dynamic_cast<const gui::GuiTextButton*>(widget)) {
      text = button->Text();
      font = button->Font();
    }
    if (text && *text && widget->IsVisible()) {
      const int width = gui::MeasureText(text, font ? font : gui::DefaultTextFont());
      if (width > room) out.push_back(std::string(text) + " (" + std::to_string(width) + " > " + std::to_string(room) + ")");
    }
    for (const gui::GuiWidget* child : widget->Children()) CollectOverflows(child, out);
  }
};

TEST_P(RenderTest, TextsFitTheirBoxes) {
  const auto& [language, screen] = GetParam();
  UseLanguage(language);
  EXPECT_EQ(std::string(GetUiMessage(testing::TextNumber(955))) == "Logging...", language == kLanguageEnglish) << "the language's texts";
  ASSERT_TRUE(TutorialJob());
  GiveFix();
  ASSERT_TRUE(StartFeature(kRoad, false));
  ASSERT_TRUE(BeginFeatureLogging());
  LogFix(47.001, 8.0, 1001.0);
  // The kit's text-fit check as well: a text drawn past its box, or a list
  // row the list cannot show without a scroll bar.
  gui::TextFitRecorder fit;
  gui::SetTextFitSink(&fit);
  screen.open();
  RunLoop();
  Tick();
  desktop_->Draw();
  gui::SetTextFitSink(nullptr);
  for (const gui::CutText& cut : fit.cuts) ADD_FAILURE() << cut.screen << ": \"" << cut.text << "\" past its box";
  gui::GuiWidget* top = desktop_->TopWindow();
  ASSERT_NE(top, nullptr);
  std::vector<std::string> overflows;
  CollectOverflows(top, overflows);
  EXPECT_TRUE(overflows.empty()) << ::testing::PrintToString(overflows);
  if (language == kLanguageEnglish) {
    bool found = false;
    for (const gui::GuiFont* font : {DefaultTextFont(), ListRowFont(), GlobalTextFont()}) {
      found = found || ShowsText(top->Rect(), screen.englishText, font);
    }
    EXPECT_TRUE(found) << screen.englishText;
  }
}

template <typename T, typename... Args>
std::function<void()> Opens(Args... args) {
  return [=]() { gui::GuiDesktop::Instance()->Add(new T(args...), true); };
}

// The editor of attribute i of the open road.
template <typename Screen, typename Definition, typename Value>
std::function<void()> OpensEditor(int i) {
  return [i]() {
    JobModelGuard lock;
    const auto& type = *GetJobDocument().featureTypes[kRoad];
    auto& values = GetFeatureAttributeValues(GetOpenFeature());
    gui::GuiDesktop::Instance()->Add(new Screen(static_cast<const Definition&>(*type.definitions[size_t(i)]),
                                                static_cast<Value*>(values[size_t(i)].get())),
                                     true);
  };
}

const ScreenCase kScreens[] = {
    {"Logging", [] { gui::GuiDesktop::Instance()->Add(new FeatureLoggingScreen(GetOpenFeature(), true), true); },
     "Logging..."},
    {"NestedLogging",
     [] {
       CloseFeatureTiming();
       StartFeature(kStrLight, true);
       BeginFeatureLogging();
       gui::GuiDesktop::Instance()->Add(new FeatureLoggingScreen(GetOpenFeature(), true), true);
     },
     "Str Light"},
    {"ViewOnly",
     [] {
       FinishFeature(false);
       gui::GuiDesktop::Instance()->Add(new FeatureLoggingScreen(&GetJobDocument().entries[0], false), true);
     },
     "Goto"},
    {"NewFeature", Opens<NewFeatureScreen>(false), "Park"},
    {"NestedFeature", Opens<NewFeatureScreen>(true), "Cancel"},
    {"Options", Opens<LoggingOptionsScreen>(), "Logging Interval"},
    {"IntervalType", Opens<LogIntervalTypeScreen>(), "By Distance"},
    {"IntervalMenu",
     [] {
       static const int16_t presets[] = {1, 5, 10, 20, 50, 100};
       gui::GuiDesktop::Instance()->Add(new LogIntervalMenuScreen(presets, 6, DistanceUnitName(4), 10), true);
     },
     "Other"},
    {"IntervalValue", [] { gui::GuiDesktop::Instance()->Add(new LogIntervalValueScreen(5, 1, 100, "nnn", "sec"), true); },
     "Range (1 - 100)"},
    {"LineOffset", Opens<FeatureOffsetScreen>(), "Horz. Distance"},
    {"PointOffset",
     [] {
       FinishFeature(false);
       StartFeature(kStrLight, false);
       gui::GuiDesktop::Instance()->Add(new FeatureOffsetScreen, true);
     },
     "Bearing"},
    {"Choice", OpensEditor<AttributeChoiceScreen, MenuAttributeDefinition, MenuAttributeValue>(1), "Concrete"},
    {"Number", OpensEditor<NumericAttributeScreen, NumericAttributeDefinition, NumericAttributeValue>(2),
     "# of lanes"},
    {"PleaseWait", [] { ShowPleaseWait(nullptr); }, "Please wait..."},
    {"Welcome", Opens<WelcomeScreen>(), "Reference Station"},
    {"JobMode", Opens<JobModeScreen>("GENERIC.QVF"), "Post-processing"},
    {"JobList", Opens<JobFileListScreen>(GetUiMessage(testing::TextNumber(923)), true), "TUTORIAL.QVF"},
    {"JobName", Opens<JobNameScreen>(), "Job Name"},
    {"SiteId", Opens<SiteIdScreen>(), "Site ID"},
    {"GridSetup", Opens<GridSetupScreen>(kSoilGrid), "Heading:"},
};

INSTANTIATE_TEST_SUITE_P(Screens, RenderTest,
                         ::testing::Combine(::testing::Values(kLanguageEnglish, kLanguageJapanese),
                                            ::testing::ValuesIn(kScreens)),
                         [](const auto& info) {
                           return std::string(std::get<1>(info.param).name) +
                                  (std::get<0>(info.param) == kLanguageJapanese ? "Japanese" : "English");
                         });

}  // namespace
}  // namespace ostrel::testing
