/*
 * Drives the message loop the way a GUI program does: windows are created with a procedure,
 * messages are posted from one or more threads, and the test's thread takes them with GetMessage
 * or PeekMessage and dispatches them. Timers, broadcasts, mouse capture and the quit request go
 * through the same loop. Much of the checking concerns order and ownership, namely who frees a
 * payload carried in wParam. Queue, windows, clock, pump and waiter are process-wide, so the
 * fixture clears them around each test. Fake clocks and a recording waiter take the place of real
 * delays.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"

namespace ostrel::win {
namespace {

// What the recording window procedure saw (GUI thread only).
std::vector<WinMessage>& Seen() {
  static std::vector<WinMessage> seen;
  return seen;
}

// The message is stored by value, so tests can look at it after the window is gone.
intptr_t RecordingProc(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  Seen().push_back(WinMessage{window, message, wParam, lParam});
  return 0;
}

// Payloads that count their deletions; LeakSanitizer reports any not freed.
std::atomic<int> freedPayloads{0};

// Passed to PostMessage beside the payload, so the loop can free what it cannot interpret: wParam
// is the address of an int from NewPayload.
void FreePayload(uintptr_t wParam) {
  delete reinterpret_cast<int*>(wParam);
  ++freedPayloads;
}

// Ownership goes to PostMessage with the call, even when the post fails, so callers must not free
// the value themselves.
uintptr_t NewPayload(int value = 0) { return reinterpret_cast<uintptr_t>(new int(value)); }

class MessageLoopTest : public ::testing::Test {
 protected:
  void SetUp() override { Clean(); }
  void TearDown() override { Clean(); }
  static void Clean() {
    // The reset comes before the counter is zeroed because it frees payloads still queued, and
    // each of those raises freedPayloads.
    ResetMessageLoop();
    SetClock(nullptr);
    SetInputPump(nullptr);
    SetInputWaiter(nullptr);
    Seen().clear();
    freedPayloads = 0;
  }
  // Takes every message waiting now.
  static std::vector<WinMessage> Drain() {
    std::vector<WinMessage> taken;
    WinMessage m;
    while (PeekMessage(m, 0, 0, true)) taken.push_back(m);
    return taken;
  }
  WindowHandle MakeWindow(const std::string& cls = "Tarvino Pro") {
    return CreateWindowOfClass(cls, cls, &RecordingProc);
  }
};

TEST_F(MessageLoopTest, PostsFromSeveralThreadsArriveAllInEachThreadsOrder) {
  constexpr int kThreads = 4;
  // 4 times 2000 is 8000 messages, below the 10000 the queue accepts, so no post is refused even
  // if the reader falls behind.
  constexpr int kPerThread = 2000;
  WindowHandle window = MakeWindow();
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([=] {
      for (int i = 0; i < kPerThread; ++i) ASSERT_TRUE(PostMessage(window, kWmUser, uintptr_t(t), i));
    });
  }
  std::vector<int> next(kThreads, 0);
  WinMessage m;
  // Takes exactly as many messages as are posted, because one GetMessage more would wait forever.
  // The threads may interleave freely; next holds the lParam expected from each one.
  for (int n = 0; n < kThreads * kPerThread; ++n) {
    ASSERT_TRUE(GetMessage(m));
    ASSERT_EQ(m.window, window);
    ASSERT_LT(m.wParam, uintptr_t(kThreads));
    ASSERT_EQ(m.lParam, next[m.wParam]) << "thread " << m.wParam;
    ++next[m.wParam];
  }
  for (auto& p : posters) p.join();
  EXPECT_EQ(next, std::vector<int>(kThreads, kPerThread));
  EXPECT_FALSE(PeekMessage(m, 0, 0, false));
}

TEST_F(MessageLoopTest, PayloadOfAMessageNeverDeliveredIsFreed) {
  struct Case {
    const char* name;
    void (*loseIt)(WindowHandle window);
  };
  const Case cases[] = {
      {"queue reset", [](WindowHandle) { ResetMessageLoop(); }},
      {"window destroyed", [](WindowHandle w) { DestroyWindow(w); }},
      {"taken but never dispatched, then reset",
       [](WindowHandle) {
         // Taking a message does not hand over its payload: the loop still owns it until dispatch,
         // so the reset has to free it.
         WinMessage m;
         ASSERT_TRUE(GetMessage(m));
         ResetMessageLoop();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freedPayloads = 0;
    WindowHandle window = MakeWindow();
    ASSERT_TRUE(PostMessage(window, kWmUser, NewPayload(), 0, &FreePayload));
    c.loseIt(window);
    EXPECT_EQ(freedPayloads, 1);
    ResetMessageLoop();
  }
}

TEST_F(MessageLoopTest, PostToAMissingWindowFailsAndFreesThePayload) {
  WindowHandle gone = MakeWindow();
  DestroyWindow(gone);
  // A destroyed window and a null handle are treated alike: the post returns false and has already
  // freed the payload.
  EXPECT_FALSE(PostMessage(gone, kWmUser, NewPayload(), 0, &FreePayload));
  EXPECT_FALSE(PostMessage(nullptr, kWmUser, NewPayload(), 0, &FreePayload));
  EXPECT_EQ(freedPayloads, 2);
  WinMessage m;
  EXPECT_FALSE(PeekMessage(m, 0, 0, false));
}

TEST_F(MessageLoopTest, DispatchFreesThePayloadUnlessTheProcedureTakesIt) {
  // Static because the procedures are lambdas without captures, which plain function pointers
  // require.
  static uintptr_t kept = 0;
  kept = 0;
  WindowProc takesAnotherMessage = [](WindowHandle, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    // The null window makes this differ from the message being delivered, so the claim matches
    // nothing and dispatch still frees the payload.
    TakePayload(WinMessage{nullptr, message, wParam, lParam});  // not the message delivered
    return 0;
  };
  WindowProc takesItsOwn = [](WindowHandle w, uint32_t message, uintptr_t wParam, intptr_t lParam) -> intptr_t {
    TakePayload(WinMessage{w, message, wParam, lParam});
    kept = wParam;
    return 0;
  };
  WindowHandle window = CreateWindowOfClass("c", "t", takesAnotherMessage);
  WindowHandle taker = CreateWindowOfClass("c", "t", takesItsOwn);
  ASSERT_TRUE(PostMessage(window, kWmUser, NewPayload(), 1, &FreePayload));
  ASSERT_TRUE(PostMessage(window, kWmUser, NewPayload(), 2, &FreePayload));
  ASSERT_TRUE(PostMessage(taker, kWmUser, NewPayload(), 3, &FreePayload));
  WinMessage m;
  ASSERT_TRUE(PeekMessage(m, 0, 0, false));  // only a look: the queue keeps it
  // Dispatching a message that was merely looked at must not free its payload, or the copy left in
  // the queue would point at freed memory.
  DispatchMessage(m);
  EXPECT_EQ(freedPayloads, 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(GetMessage(m));
    DispatchMessage(m);
    DispatchMessage(m);  // a second dispatch of a copy frees nothing twice
  }
  // The two messages to window are freed by dispatch; the third payload was taken by its procedure
  // and is not counted.
  EXPECT_EQ(freedPayloads, 2);
  ASSERT_NE(kept, 0u);
  FreePayload(kept);  // the taker owns its payload
}

TEST_F(MessageLoopTest, AFullQueueRefusesThePostAndFreesItsPayload) {
  WindowHandle window = MakeWindow();
  // Posts lParam 0 to 9999 and is refused at 10000. The bound of 20000 in the loop ends the test
  // if no limit holds.
  int accepted = 0;
  while (PostMessage(window, kWmUser, 0, accepted) && accepted < 20000) ++accepted;
  EXPECT_EQ(accepted, 10000);
  EXPECT_FALSE(PostMessage(window, kWmUser, NewPayload(), 0, &FreePayload));
  EXPECT_EQ(freedPayloads, 1);
  EXPECT_EQ(Drain().size(), 10000u);
}

TEST_F(MessageLoopTest, TimerKeepsItsCadenceOnAFakeClockAndPostsOnceWhenLate) {
  FakeClock clock;
  SetClock(&clock);
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 1, 50));
  struct Step {
    uint64_t advance;
    size_t timerMessages;
  };
  // Due at 50, 100, 150, ...: late at 275 it posts once, and the next one
  // still falls at 300.
  const Step steps[] = {{49, 0}, {1, 1}, {0, 0}, {50, 1}, {175, 1}, {24, 0}, {1, 1}, {50, 1}};
  for (const Step& s : steps) {
    clock.Advance(s.advance);
    std::vector<WinMessage> taken = Drain();
    SCOPED_TRACE(clock.NowMs());
    ASSERT_EQ(taken.size(), s.timerMessages);
    for (const WinMessage& m : taken) {
      EXPECT_EQ(m.message, kWmTimer);
      EXPECT_EQ(m.wParam, 1u);
      EXPECT_EQ(m.window, window);
    }
  }
}

TEST_F(MessageLoopTest, AnUntakenTimerMessageIsNotRepeatedAndKillTimerRemovesIt) {
  FakeClock clock;
  SetClock(&clock);
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 7, 50));
  WinMessage m;
  clock.Advance(50);
  // The range leaves timer messages out, so the result is false, but the call still puts the due
  // timer's message in the queue.
  EXPECT_FALSE(PeekMessage(m, kWmUser, kWmUser, false));  // makes the timer message, takes nothing
  clock.Advance(150);
  EXPECT_FALSE(PeekMessage(m, kWmUser, kWmUser, false));  // three periods later: still one
  std::vector<WinMessage> left = Drain();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].message, kWmTimer);
  EXPECT_EQ(left[0].wParam, 7u);

  clock.Advance(50);
  EXPECT_FALSE(PeekMessage(m, kWmUser, kWmUser, false));  // queues the next one
  // Killing the timer also removes the message it has already queued, which is why the drain below
  // finds nothing.
  EXPECT_TRUE(KillTimer(window, 7));
  EXPECT_FALSE(KillTimer(window, 7));
  clock.Advance(500);
  EXPECT_TRUE(Drain().empty());
  EXPECT_FALSE(SetTimer(nullptr, 1, 50));
}

TEST_F(MessageLoopTest, GetMessageWaitsForTheFakeClockAndWakesWhenItIsAdvanced) {
  FakeClock clock;
  SetClock(&clock);
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 3, 50));
  std::thread advancer([&] {
    // The clock moves before the wake-up; the other way round the loop could wake, find no timer
    // due and sleep again. If the advance comes before GetMessage starts, the timer is simply due
    // at once.
    clock.Advance(50);
    WakeMessageLoop();
  });
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  advancer.join();
  EXPECT_EQ(m.message, kWmTimer);
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageLoopTest, TimerOnTheSystemClockEndsTheWait) {
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 1, 1));
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  EXPECT_EQ(m.message, kWmTimer);
}

TEST_F(MessageLoopTest, QuitFromAnotherThreadEndsTheLoopAfterEverythingPostedBefore) {
  FakeClock clock;  // a pending fake-clock timer must not keep the loop waiting
  SetClock(&clock);
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 1, 50));
  std::thread worker([&] {
    for (int i = 0; i < 100; ++i) PostMessage(window, kWmUser, 0, i);
    PostQuitMessage(999);
  });
  WinMessage m;
  while (GetMessage(m)) DispatchMessage(m);
  // GetMessage returned false on the quit message but still filled in m, with the exit code 999 in
  // wParam.
  worker.join();
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_EQ(m.wParam, 999u);
  ASSERT_EQ(Seen().size(), 100u);
  EXPECT_EQ(Seen().back().lParam, 99);
  EXPECT_FALSE(PeekMessage(m, 0, 0, false));  // the quit was taken once
}

TEST_F(MessageLoopTest, QuitWaitsForQueuedMessagesAndPeekCanSeeIt) {
  WindowHandle window = MakeWindow();
  PostMessage(window, kWmUser, 0, 1);
  // The quit is kept back until the queue is empty, so the message posted after it is still
  // delivered first: 1, 2, then quit.
  PostQuitMessage(3);
  PostMessage(window, kWmUser, 0, 2);
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  EXPECT_EQ(m.lParam, 1);
  ASSERT_TRUE(GetMessage(m));
  EXPECT_EQ(m.lParam, 2);
  ASSERT_TRUE(PeekMessage(m, 0, 0, false));
  EXPECT_EQ(m.message, kWmQuit);
  EXPECT_FALSE(PeekMessage(m, kWmKeyDown, kWmKeyUp, true));  // outside the range
  EXPECT_FALSE(GetMessage(m));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageLoopTest, PeekTakesTheFirstMessageInItsRange) {
  WindowHandle window = MakeWindow();
  PostMessage(window, kWmKeyDown, 1, 0);
  PostMessage(window, kWmUser, 2, 0);
  PostMessage(window, kWmKeyUp, 3, 0);
  WinMessage m;
  ASSERT_TRUE(PeekMessage(m, kWmUser, kWmUser, true));
  EXPECT_EQ(m.wParam, 2u);
  // Key-down and key-up both fall in this range, and the older one is taken. The earlier take from
  // the middle left the order of the others alone.
  ASSERT_TRUE(PeekMessage(m, kWmKeyDown, kWmChar, true));
  EXPECT_EQ(m.wParam, 1u);
  ASSERT_TRUE(PeekMessage(m, 0, 0, true));
  EXPECT_EQ(m.wParam, 3u);
}

TEST_F(MessageLoopTest, InputPumpRunsBeforeTheQueueIsRead) {
  static WindowHandle target = nullptr;
  static int pumped = 0;
  target = MakeWindow();
  pumped = 0;
  SetInputPump([] {
    if (pumped++ == 0) PostMessage(target, kWmKeyDown, kVkReturn, 0);
  });
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  EXPECT_EQ(m.message, kWmKeyDown);
  EXPECT_FALSE(PeekMessage(m, 0, 0, true));
  // One pump for GetMessage, which found its message without waiting, and one for PeekMessage.
  EXPECT_EQ(pumped, 2);
}

// A host's event wait: records each wait's time-out and returns when woken
// or, when `input` is set, at once (host input had come).
class RecordingWaiter : public InputWaiter {
 public:
  // Records the time-out but does not obey it; a wake-up or host input ends the wait. Counting
  // wakes instead of relying on the notification means that a Wake made before the wait is not
  // lost, and zeroing the count lets several wakes end one wait.
  void Wait(int64_t timeoutMs) override {
    std::unique_lock lock(mutex_);
    timeouts_.push_back(timeoutMs);
    changed_.notify_all();
    changed_.wait(lock, [&] { return wakes_ > 0 || input_; });
    wakes_ = 0;
  }
  void Wake() override {
    std::lock_guard lock(mutex_);
    ++wakes_;
    ++totalWakes_;
    changed_.notify_all();
  }
  // Does not notify, so a caller must follow it with Wake to end a wait already begun. The flag
  // stays set, and later waits return at once.
  void SetInput() {
    std::lock_guard lock(mutex_);
    input_ = true;
  }
  // Blocks until the GUI thread is in its first wait.
  void AwaitWaiting() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !timeouts_.empty(); });
  }
  // Returns a copy made under the lock, because the GUI thread may be adding to the list.
  std::vector<int64_t> Timeouts() {
    std::lock_guard lock(mutex_);
    return timeouts_;
  }
  int TotalWakes() {
    std::lock_guard lock(mutex_);
    return totalWakes_;
  }

 private:
  std::mutex mutex_;
  // Serves both directions, the GUI thread waiting for a wake and AwaitWaiting for the GUI thread,
  // hence notify_all.
  std::condition_variable changed_;
  std::vector<int64_t> timeouts_;
  int wakes_ = 0;
  int totalWakes_ = 0;
  bool input_ = false;
};

TEST_F(MessageLoopTest, WithAnInputWaiterGetMessageSleepsInItUntilTheNextTimerOrAPost) {
  WindowHandle window = MakeWindow();
  ASSERT_TRUE(SetTimer(window, 1, 60000));
  RecordingWaiter waiter;
  SetInputWaiter(&waiter);
  std::thread poster([&] {
    // Posting before the loop sleeps would let GetMessage return without a wait, and there would
    // be no time-out to check.
    waiter.AwaitWaiting();
    PostMessage(window, kWmUser, 0, 7);
    PostMessage(window, kWmUser, 0, 8);  // one wake-up is enough
  });
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  poster.join();
  EXPECT_EQ(m.message, kWmUser);
  EXPECT_EQ(m.lParam, 7);
  const std::vector<int64_t> timeouts = waiter.Timeouts();
  ASSERT_EQ(timeouts.size(), 1u) << "one wait, ended by the post";
  EXPECT_GT(timeouts[0], 0);
  EXPECT_LE(timeouts[0], 60000) << "no longer than until the timer is due";
  // Read after the join, so both posts are done: the second found the loop already woken and did
  // not wake it again.
  EXPECT_EQ(waiter.TotalWakes(), 1);
}

TEST_F(MessageLoopTest, HostInputEndsTheWaiterAndThePumpPostsIt) {
  static RecordingWaiter* input = nullptr;
  static WindowHandle target = nullptr;
  RecordingWaiter waiter;
  input = &waiter;
  target = MakeWindow();
  SetInputWaiter(&waiter);
  // The host's events become messages in the pump, after the wait.
  SetInputPump([] {
    // The first pump runs before any wait and posts nothing, which forces GetMessage into the
    // waiter; the pump after the wait finds a recorded time-out and posts the key.
    if (!input->Timeouts().empty()) PostMessage(target, kWmKeyDown, kVkReturn, 0);
  });
  std::thread typist([&] {
    waiter.AwaitWaiting();
    waiter.SetInput();
    waiter.Wake();  // as the window system's event ends the wait
  });
  WinMessage m;
  ASSERT_TRUE(GetMessage(m));
  typist.join();
  EXPECT_EQ(m.message, kWmKeyDown);
  ASSERT_EQ(waiter.Timeouts().size(), 1u);
  EXPECT_EQ(waiter.Timeouts()[0], -1) << "no timer: no time limit";
  // The pump reads the waiter through input, and the waiter ends with this test body.
  SetInputPump(nullptr);
}

TEST_F(MessageLoopTest, RegisteredMessagesAndBroadcastsAreRecordedInOrder) {
  uint32_t shutdown = RegisterWindowMessage("QD_SHUTDOWN_GPS_DATA_SERVER");
  uint32_t startup = RegisterWindowMessage("QD_STARTUP_GPS_DATA_SERVER");
  EXPECT_GE(shutdown, kFirstRegisteredMessage);
  EXPECT_GE(startup, kFirstRegisteredMessage);
  EXPECT_NE(shutdown, startup);
  EXPECT_EQ(RegisterWindowMessage("QD_SHUTDOWN_GPS_DATA_SERVER"), shutdown);
  EXPECT_EQ(RegisterWindowMessage("qd_shutdown_gps_data_server"), shutdown);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);

  WindowHandle a = MakeWindow("A");
  WindowHandle b = MakeWindow("B");
  BroadcastMessage(shutdown, 0, 0);
  BroadcastMessage(startup, 0, 0);
  // An unregistered message is logged as '#' and its decimal number: kWmUser is 1024, plus 5 gives
  // #1029.
  BroadcastMessage(kWmUser + 5, 0, 0);
  EXPECT_EQ(BroadcastLog(),
            (std::vector<std::string>{"QD_SHUTDOWN_GPS_DATA_SERVER", "QD_STARTUP_GPS_DATA_SERVER", "#1029"}));
  std::vector<WinMessage> got = Drain();
  ASSERT_EQ(got.size(), 6u);
  // Three broadcasts to two windows make the six messages. Order is checked within each window and
  // not between them.
  for (WindowHandle w : {a, b}) {
    std::vector<uint32_t> order;
    for (const WinMessage& m : got) {
      if (m.window == w) order.push_back(m.message);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{shutdown, startup, kWmUser + 5}));
  }
  ResetMessageLoop();
  EXPECT_TRUE(BroadcastLog().empty());
  // The reset empties the log but keeps registered names, so a number a program has stored stays
  // valid.
  EXPECT_EQ(RegisterWindowMessage("QD_STARTUP_GPS_DATA_SERVER"), startup);
}

TEST_F(MessageLoopTest, CaptureFollowsSetReleaseAndDestroy) {
  WindowHandle window = MakeWindow();
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(window);
  EXPECT_EQ(GetCapture(), window);
  ReleaseCapture();
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(window);
  DestroyWindow(window);
  EXPECT_EQ(GetCapture(), nullptr);
  SetCapture(window);  // a destroyed window takes no capture
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(MessageLoopTest, WindowsAreFoundShownAndDestroyed) {
  WindowHandle main = MakeWindow("Tarvino Pro");
  WindowHandle bar = MakeWindow("HHTaskBar");
  EXPECT_EQ(FindWindowByClass("hhtaskbar"), bar);
  EXPECT_EQ(FindWindowByClass("Tarvino Pro"), main);
  EXPECT_EQ(FindWindowByClass("None"), nullptr);
  EXPECT_FALSE(IsWindowShown(bar));
  ShowWindow(bar, kSwShow);
  EXPECT_TRUE(IsWindowShown(bar));
  ShowWindow(bar, kSwHide);
  EXPECT_FALSE(IsWindowShown(bar));

  // The default handling of a close request destroys the window.
  EXPECT_EQ(DefWindowProc(bar, kWmClose, 0, 0), 0);
  EXPECT_FALSE(IsWindowValid(bar));
  ASSERT_EQ(Seen().size(), 1u);  // the procedure heard kWmDestroy first
  EXPECT_EQ(Seen()[0].message, kWmDestroy);
  EXPECT_EQ(FindWindowByClass("HHTaskBar"), nullptr);
  // Sending to a destroyed window returns 0 without calling its procedure, so Seen stays at one
  // entry.
  EXPECT_EQ(SendMessage(bar, kWmUser, 0, 0), 0);
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_TRUE(IsWindowValid(main));
}

TEST_F(MessageLoopTest, DestroyingAWindowDropsItsQueuedMessagesAndTimers) {
  FakeClock clock;
  SetClock(&clock);
  WindowHandle keep = MakeWindow("keep");
  WindowHandle gone = MakeWindow("gone");
  SetTimer(gone, 1, 50);
  PostMessage(gone, kWmUser, 0, 0);
  PostMessage(keep, kWmUser, 0, 1);
  DestroyWindow(gone);
  // Well past the 50 ms at which the destroyed window's timer was due, so a surviving timer would
  // show up in the drain.
  clock.Advance(100);
  std::vector<WinMessage> left = Drain();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].window, keep);
}

}  // namespace
}  // namespace ostrel::win
