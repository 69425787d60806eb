// The script player over a recording sink and a fake clock: input messages,
// the program's timeline, waiting for posted input, waiting for a state or a
// text, snapshots read back with libpng, touched files, the quit at the end,
// and the paint requests.
#include <gtest/gtest.h>

#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/core/display.h"
#include "platform/host/png_file.h"
#include "platform/host/script_conditions.h"
#include "platform/host/script_player.h"
#include "platform/win/win_constants.h"
#include "tests/support/test_root.h"

namespace {

using namespace ostrel;
using namespace ostrel::host;

// Drives the script player by hand, without a real window, program or clock. Each Pump runs the
// script as far as it can go, and the sink records what is posted, so the number of messages shows
// how far the script got: a key command makes two. Posting input opens a step, and commands that
// need the program to have handled it stay back until the test clears stepPending, as Dispatch
// does. Time moves only when a test adds to the sink's clock. The last test uses the same sink for
// paint requests.
struct Posted {
  uint32_t message;
  uintptr_t wParam;
  intptr_t lParam;
  bool operator==(const Posted&) const = default;
};

class RecordingSink : public HostSink {
 public:
  uint64_t NowMs() override { return now; }
  bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    // A refused post leaves no record, so the tests can tell a failed request from a delivered
    // one.
    if (!windowExists) return false;
    posted.push_back({message, wParam, lParam});
    return true;
  }
  void RequestQuit() override { ++quits; }
  // The step stays open until a test clears the flag, which plays the part of the program taking
  // its messages.
  void MarkStep() override { stepPending = true; }
  bool StepDone() override { return !stepPending; }

  uint64_t now = 1000;
  bool windowExists = true;
  bool stepPending = false;
  int quits = 0;
  std::vector<Posted> posted;
};

std::vector<ScriptCommand> Script(const char* text) {
  std::vector<ScriptCommand> s;
  std::string error;
  // An ASSERT would not compile in a function that returns a value. After a parse error the test
  // is marked failed but still runs with whatever was parsed.
  EXPECT_TRUE(ParseInputScript(text, s, error)) << error;
  return s;
}

class ScriptPlayerTest : public ::testing::Test {
 protected:
  ScriptPlayer Make(const char* text) {
    // Snapshots go to a folder below the root, touched files into the root itself.
    return ScriptPlayer(display, sink, Script(text), root.Path() / "shots", root.Path());
  }
  // Lets the "program" take everything posted and pumps again.
  void Dispatch(ScriptPlayer& p) {
    sink.stepPending = false;
    p.Pump();
  }

  ostrel::testing::TestRoot root;
  gui::GuiDisplay display;
  RecordingSink sink;
};

TEST_F(ScriptPlayerTest, InputCommandsPostTheirWindowMessages) {
  ScriptPlayer p = Make("key 13\nkeydown 0x10\nkeyup 16\nchar z\ntap 12 300\n");
  p.Pump();
  // The last value follows the Windows layout. For keys it is a repeat count of 1, and a release
  // also sets the two top bits, giving 0xC0000001. For taps x is in the low word and y in the high
  // one: 12 | (300 << 16) is 19660812. The 1 sent with the button press says that the left button
  // is down.
  const std::vector<Posted> expected = {
      {win::kWmKeyDown, 13, 1},
      {win::kWmKeyUp, 13, intptr_t(0xC0000001)},
      {win::kWmKeyDown, 0x10, 1},
      {win::kWmKeyUp, 0x10, intptr_t(0xC0000001)},
      {win::kWmChar, 'z', 1},
      {win::kWmLButtonDown, 1, 12 | (300 << 16)},
      {win::kWmLButtonUp, 0, 12 | (300 << 16)},
  };
  EXPECT_EQ(sink.posted, expected);
  EXPECT_EQ(sink.quits, 1) << "a script without quit ends with a quit request";
  EXPECT_TRUE(p.Finished());
  // A finished script must stay quiet: another pump may neither post again nor ask for a second
  // quit.
  Dispatch(p);
  EXPECT_EQ(sink.quits, 1);
  EXPECT_EQ(sink.posted.size(), expected.size());
}

TEST_F(ScriptPlayerTest, ShotWaitsUntilTheProgramTookThePostedInput) {
  ScriptPlayer p = Make("key 65\nshot s\nkey 66\n");
  p.Pump();
  // Pumping again without a dispatch must change nothing. The shot is held, and key 66 behind it
  // is held too, so only the two messages of key 65 are there.
  p.Pump();
  EXPECT_EQ(sink.posted.size(), 2u);
  EXPECT_FALSE(std::filesystem::exists(root.Path() / "shots" / "s.png"));
  Dispatch(p);
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "shots" / "s.png"));
  EXPECT_EQ(sink.posted.size(), 4u);
}

TEST_F(ScriptPlayerTest, KeysArriveWhileTheProgramIsBusyWithEarlierInput) {
  ScriptPlayer p = Make("key 13\nwait 100\nkey 27\n");
  p.Pump();
  EXPECT_EQ(sink.posted.size(), 2u);
  // The step is still open, so only the clock can release the second key. If keys waited for the
  // step as shots do, a program busy with the ENTER could not be interrupted by ESC.
  sink.now += 100;
  p.Pump();  // the program has not dispatched the ENTER yet: it only peeks
  ASSERT_EQ(sink.posted.size(), 4u);
  EXPECT_EQ(sink.posted[2], (Posted{win::kWmKeyDown, 27, 1}));
}

TEST_F(ScriptPlayerTest, WaitsFollowTheClock) {
  ScriptPlayer p = Make("wait 500\nkey 65\nwait 0\nkey 66\n");
  p.Pump();
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(p.MsUntilNextStep(), 500);
  sink.now += 499;
  p.Pump();
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(p.MsUntilNextStep(), 1);
  sink.now += 1;
  p.Pump();
  EXPECT_EQ(sink.posted.size(), 4u) << "a wait of 0 does not hold the script";
  // -1 means that the script has nothing left to wait for.
  EXPECT_EQ(p.MsUntilNextStep(), -1);
}

TEST_F(ScriptPlayerTest, QuitEndsTheScriptAtOnce) {
  ScriptPlayer p = Make("quit\nkey 65\n");
  p.Pump();
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(sink.quits, 1);
  EXPECT_TRUE(p.Finished());
  // The explicit quit already used up the one request, and the key after it is dropped, not
  // delayed.
  Dispatch(p);
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(sink.quits, 1);
}

TEST_F(ScriptPlayerTest, ShotWritesTheDisplayAsPng) {
  display.FillRect(display.ScreenRect(), gui::kColorWhite);
  display.FillRect(gui::GuiRect(20, 30, 59, 49), gui::kColorSteelBlue);
  // No input comes before the shot, so no step is open and a single pump writes the file.
  ScriptPlayer p = Make("shot screen\nquit\n");
  p.Pump();
  std::vector<uint32_t> rgb;
  int w = 0, h = 0;
  std::string error;
  ASSERT_TRUE(ReadPng(root.Path() / "shots" / "screen.png", rgb, w, h, &error)) << error;
  ASSERT_EQ(w, 240);
  ASSERT_EQ(h, 320);
  int blue = 0;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const bool inside = x >= 20 && x <= 59 && y >= 30 && y <= 49;
      if (rgb[size_t(y) * w + x] == 0x4682B4) {
        ++blue;
        EXPECT_TRUE(inside) << x << "," << y;
      } else {
        EXPECT_EQ(rgb[size_t(y) * w + x], 0xFFFFFFu) << x << "," << y;
      }
    }
  }
  // Rectangle edges are inclusive: 20 to 59 is 40 columns and 30 to 49 is 20 rows, 800 pixels. The
  // loop proves that no blue lies outside; the count proves that none is missing inside.
  EXPECT_EQ(blue, 40 * 20);
  EXPECT_EQ(p.ShotFailures(), 0);
}

TEST_F(ScriptPlayerTest, ShotThatCannotBeWrittenIsCountedAndTheScriptGoesOn) {
  // A plain file with the folder's name keeps the folder from being made, so the write has to
  // fail.
  root.WriteFile("shots", "a file where the folder should be");
  ScriptPlayer p = Make("shot a\nkey 65\n");
  p.Pump();
  EXPECT_EQ(p.ShotFailures(), 1);
  EXPECT_EQ(sink.posted.size(), 2u);
}

// A program state the until tests switch.
bool gStateReached = false;

// Adds a condition that the tests switch through a global. Conditions are registered by name
// outside the fixture, so TearDown removes this one before the next test registers it again, and
// SetUp clears the flag that an earlier test may have left set.
class UntilPlayerTest : public ScriptPlayerTest {
 protected:
  void SetUp() override {
    gStateReached = false;
    ASSERT_TRUE(RegisterScriptCondition("reached", [] { return gStateReached; }, "the test's state"));
    display.FillRect(display.ScreenRect(), gui::kColorWhite);
  }
  void TearDown() override { UnregisterScriptCondition("reached"); }
  // Lets the clock run by ms and pumps.
  void RunFor(ScriptPlayer& p, uint64_t ms) {
    sink.now += ms;
    p.Pump();
  }
  void Draw(const char* text, gui::GuiColor ink, gui::GuiColor back, gui::BuiltInFontId font) {
    display.BeginDraw();
    display.DrawText(30, 100, text, gui::GuiBrush{ink, back, gui::kBrushFill}, gui::BuiltInFont(font));
    display.EndDraw();
  }
};

TEST_F(UntilPlayerTest, StateHeldLetsTheScriptGoOnAtTheNextTest) {
  ScriptPlayer p = Make("until 10000 reached\nkey 65\n");
  p.Pump();
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(p.MsUntilNextStep(), int64_t(kConditionPollMs)) << "the loop is woken to test again";
  // This pump tests the state and finds it false, so the next test is a full period away, even
  // though the state changes right afterwards.
  RunFor(p, 2000);
  EXPECT_TRUE(sink.posted.empty());
  gStateReached = true;
  RunFor(p, kConditionPollMs - 1);
  EXPECT_TRUE(sink.posted.empty()) << "tested at its period, not at every pump";
  RunFor(p, 1);
  EXPECT_EQ(sink.posted.size(), 2u);
  EXPECT_EQ(p.UntilTimeouts(), 0);
  EXPECT_TRUE(p.Finished());
}

TEST_F(UntilPlayerTest, NotWaitsForTheStateToEnd) {
  gStateReached = true;
  ScriptPlayer p = Make("until 1000 not reached\nkey 65\n");
  p.Pump();
  EXPECT_TRUE(sink.posted.empty());
  gStateReached = false;
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 2u);
}

TEST_F(UntilPlayerTest, LimitPassedIsReportedAndTheScriptGoesOn) {
  ScriptPlayer p = Make("until 120 reached\nuntil 0 not reached\nkey 65\n");
  p.Pump();
  RunFor(p, 50);
  RunFor(p, 50);
  EXPECT_TRUE(sink.posted.empty());
  EXPECT_EQ(p.MsUntilNextStep(), 20) << "the last test falls on the limit";
  // The tests so far fell at 0, 50 and 100 ms, and the wake-up was shortened to 120 - 100 = 20.
  // This pump reaches the limit, counts one timeout, and goes straight on through the second wait
  // to the key.
  RunFor(p, 20);
  ASSERT_EQ(sink.posted.size(), 2u) << "a limit of 0 tests once: the state does not hold, so not holds";
  EXPECT_EQ(p.UntilTimeouts(), 1);
  EXPECT_TRUE(p.Finished());
}

TEST_F(UntilPlayerTest, TestedOnlyOnceTheProgramTookTheInputBeforeIt) {
  // The state holds from the start, so only the untaken ENTER keeps the script back. Otherwise a
  // state left from before the key could satisfy a wait meant for its effect.
  gStateReached = true;
  ScriptPlayer p = Make("key 13\nuntil 1000 reached\nkey 65\n");
  p.Pump();
  RunFor(p, 500);
  EXPECT_EQ(sink.posted.size(), 2u) << "the ENTER is not taken yet";
  sink.stepPending = false;
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 4u);
  EXPECT_EQ(p.UntilTimeouts(), 0);
}

// "drawn" holds at the first pump after the program has taken the input
// and painted what it changed, without waiting for the next period: a
// screen that a key opens is drawn before the next key comes.
TEST_F(UntilPlayerTest, DrawnHoldsAsSoonAsTheInputIsTakenAndPainted) {
  ScriptPlayer p = Make("key 13\nuntil 60000 drawn\nkey 65\nuntil 60000 not drawn\nkey 66\n");
  p.Pump();
  ASSERT_EQ(sink.posted.size(), 2u);
  RunFor(p, 500);
  EXPECT_EQ(sink.posted.size(), 2u) << "the ENTER is not taken yet";
  display.Invalidate(gui::GuiRect(0, 0, 99, 99));  // the program took it and opened a screen
  sink.stepPending = false;
  // The input is taken but an area is still invalid, and "drawn" needs both to be settled.
  p.Pump();
  EXPECT_EQ(sink.posted.size(), 2u) << "the new screen is not painted yet";
  sink.stepPending = true;  // the paint is posted
  p.Pump();
  display.TakeInvalid();  // and taken
  sink.stepPending = false;
  // The clock has not moved since the 500 ms run, so a wait tied to the polling period would still
  // be held here.
  p.Pump();
  ASSERT_EQ(sink.posted.size(), 4u) << "at once, not at the next period";
  sink.stepPending = false;
  p.Pump();
  EXPECT_EQ(sink.posted.size(), 4u) << "nothing waits to be painted";
  // An area waiting to be painted makes "not drawn" true, and key 66 brings the messages to six.
  display.Invalidate(gui::GuiRect(0, 0, 9, 9));
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 6u);
  EXPECT_EQ(p.UntilTimeouts(), 0);
}

// A state that counts from the wait's beginning: its start runs once the
// program has taken the input before the wait, so what happened while that
// input was still queued does not count.
int gEvents = 0;
// The event count is never negative, so -1 shows that the start function has not run yet.
int gEventsAtStart = -1;

TEST_F(UntilPlayerTest, AStateWithAStartCountsFromTheInputTaken) {
  gEvents = 0;
  gEventsAtStart = -1;
  ASSERT_TRUE(RegisterScriptCondition(
      "event", [] { return gEvents != gEventsAtStart; }, "an event since the wait began",
      [] { gEventsAtStart = gEvents; }));
  ScriptPlayer p = Make("key 13\nuntil 5000 event\nkey 65\n");
  p.Pump();
  ++gEvents;  // while the ENTER is still queued
  // The count is 1 and the start value still -1, so the condition would already be true if it were
  // tested now. The player must hold back both the start and the test until the step is done.
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(gEventsAtStart, -1) << "not started before the input is taken";
  sink.stepPending = false;
  p.Pump();
  EXPECT_EQ(gEventsAtStart, 1);
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 2u) << "the event before does not count";
  // The start stored 1, so the test compared 1 with 1 and failed; the count of 2 now differs and
  // lets key 65 go.
  ++gEvents;
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 4u);
  EXPECT_EQ(gEventsAtStart, 1) << "started once";
  // The fixture's TearDown removes only "reached", so this test has to take out its own condition.
  UnregisterScriptCondition("event");
}

TEST_F(UntilPlayerTest, TextWaitsUntilTheDisplayShowsItInAnyFontAndColours) {
  ScriptPlayer p = Make("until 5000 text Select Item\nkey 65\nuntil 5000 not text Select Item\nkey 66\n");
  Draw("Select Iten", gui::kColorBlack, gui::kColorWhite, gui::BuiltInFontId::kBArial15);
  p.Pump();
  RunFor(p, 1000);
  EXPECT_TRUE(sink.posted.empty()) << "one letter differs";
  Draw("Select Item", gui::kColorWhite, gui::kColorSteelBlue, gui::BuiltInFontId::kSmall9Bold);
  RunFor(p, kConditionPollMs);
  ASSERT_EQ(sink.posted.size(), 2u) << "a highlighted row in a small bold font";
  // The second wait comes after key 65 and is not tested while that step is open. With the flag
  // cleared, it must still hold the script as long as the text is on the display.
  sink.stepPending = false;  // the program took the key
  RunFor(p, 1000);
  EXPECT_EQ(sink.posted.size(), 2u);
  display.BeginDraw();
  display.FillRect(display.ScreenRect(), gui::kColorWhite);
  display.EndDraw();
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 4u);
  EXPECT_EQ(p.UntilTimeouts(), 0);
}

TEST_F(UntilPlayerTest, PixelWaitsForItsColour) {
  ScriptPlayer p = Make("until 5000 pixel 120 160 4682B4\nkey 65\n");
  display.BeginDraw();
  display.FillRect(gui::GuiRect(0, 120, 239, 159), gui::kColorSteelBlue);
  display.EndDraw();
  p.Pump();
  RunFor(p, kConditionPollMs);
  EXPECT_TRUE(sink.posted.empty()) << "the band ends a row above";
  display.BeginDraw();
  // The first band covers rows 120 to 159, edges included, and the tested pixel is in row 160, the
  // first row of this one.
  display.FillRect(gui::GuiRect(0, 160, 239, 199), gui::kColorSteelBlue);
  display.EndDraw();
  RunFor(p, kConditionPollMs);
  EXPECT_EQ(sink.posted.size(), 2u);
}

TEST_F(UntilPlayerTest, TouchCreatesTheFileInTheRootAndKeepsAnExistingOne) {
  // The content is there to show that touching an existing file does not empty it.
  root.WriteFile("kept", "bytes");
  ScriptPlayer p = Make("touch receiver.start\ntouch kept\nquit\n");
  p.Pump();
  EXPECT_TRUE(std::filesystem::exists(root.Path() / "receiver.start"));
  EXPECT_EQ(std::filesystem::file_size(root.Path() / "receiver.start"), 0u);
  EXPECT_EQ(root.ReadFile("kept"), "bytes");
  EXPECT_EQ(p.TouchFailures(), 0);
  EXPECT_TRUE(p.Finished());
}

TEST_F(UntilPlayerTest, TouchThatCannotCreateItsFileIsCountedAndTheScriptGoesOn) {
  // Built without Make, which always passes the existing root: touch does not create the missing
  // folder, so its file cannot be made.
  ScriptPlayer p(display, sink, Script("touch start\nkey 65\n"), root.Path() / "shots", root.Path() / "missing");
  p.Pump();
  EXPECT_EQ(p.TouchFailures(), 1);
  EXPECT_EQ(sink.posted.size(), 2u);
}

TEST(PaintRequester, PostsOnePaintPerNewInvalidation) {
  gui::GuiDisplay display;
  RecordingSink sink;
  PaintRequester paint;
  EXPECT_FALSE(paint.Pump(display, sink));
  display.Invalidate(display.ScreenRect());
  sink.windowExists = false;
  EXPECT_FALSE(paint.Pump(display, sink)) << "no window yet";
  sink.windowExists = true;
  // The failed post must not count as asked. If the requester had noted the invalidation then,
  // this pump would stay silent and the area would never be painted.
  EXPECT_TRUE(paint.Pump(display, sink));
  EXPECT_TRUE(sink.stepPending);
  EXPECT_FALSE(paint.Pump(display, sink)) << "the same invalidation is asked once";
  display.Invalidate(gui::GuiRect(0, 0, 5, 5));
  // The first area has not been taken yet, but a further invalidation still earns a paint of its
  // own.
  EXPECT_TRUE(paint.Pump(display, sink));
  display.TakeInvalid();
  display.Invalidate(gui::GuiRect(0, 0, 5, 5));
  display.TakeInvalid();
  // An area invalidated and taken between two pumps leaves nothing to paint, so a change alone is
  // not enough for a request.
  EXPECT_FALSE(paint.Pump(display, sink)) << "already taken by the program";
  ASSERT_EQ(sink.posted.size(), 2u);
  EXPECT_EQ(sink.posted[0].message, win::kWmPaint);
}

}  // namespace
