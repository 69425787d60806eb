// SIGTERM, SIGINT and SIGHUP caught by a host session: the process goes on,
// the GUI thread's waiting GetMessage wakes and the session's pump hands the
// signal to the program's action there; when the session goes, the handler
// that was there before is back, unless the handlers are kept until the
// process exits.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/gui/core/display.h"
#include "platform/host/host_options.h"
#include "platform/host/host_session.h"
#include "platform/host/quit_signals.h"
#include "platform/win/message_loop.h"

namespace {

using namespace ostrel;

void EarlierHandler(int) {}

// Ends GetMessage with -1 should the signal never wake it, so that a lost
// wake-up fails the test instead of hanging it.
class Guard {
 public:
  Guard()
      : thread_([this] {
          std::unique_lock lock(mutex_);
          if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; }))
            win::PostQuitMessage(-1);
        }) {}
  ~Guard() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool done_ = false;
  std::thread thread_;
};

class QuitSignalsTest : public ::testing::Test {
 protected:
  void SetUp() override { win::ResetMessageLoop(); }
  void TearDown() override {
    win::SetInputPump(nullptr);
    win::ResetMessageLoop();
  }
};

TEST_F(QuitSignalsTest, EachSignalReachesTheActionOnTheGuiThreadAndTheEarlierHandlerComesBack) {
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    struct sigaction earlier {};
    earlier.sa_handler = EarlierHandler;
    sigemptyset(&earlier.sa_mask);
    ASSERT_EQ(sigaction(signal, &earlier, nullptr), 0);
    {
      gui::GuiDisplay display;
      host::HostOptions options;
      options.headless = true;
      host::HostSession session(display, options);
      const std::thread::id gui = std::this_thread::get_id();
      int taken = 0;
      bool onGuiThread = false;
      session.CatchQuitSignals([&](int s) {
        taken = s;
        onGuiThread = std::this_thread::get_id() == gui;
        win::PostQuitMessage(100 + s);
      });
      std::string error;
      ASSERT_TRUE(session.Open(&error)) << error;
      session.InstallPump();
      Guard guard;
      // From another thread, as a logout or a service manager sends it.
      std::thread([signal] { kill(getpid(), signal); }).join();
      win::WinMessage m;
      while (win::GetMessage(m)) {
      }
      EXPECT_EQ(int(intptr_t(m.wParam)), 100 + signal) << "the loop ended on the action's quit";
      EXPECT_EQ(taken, signal);
      EXPECT_TRUE(onGuiThread);
      session.RemovePump();
    }
    struct sigaction now {};
    ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
    EXPECT_EQ(now.sa_handler, &EarlierHandler) << "the earlier handler is back";
    ::signal(signal, SIG_DFL);
  }
}

// A signal the process was started with ignored (nohup, a background job
// of a shell script) stays ignored while the session lives and after it;
// the other two still reach the action.
TEST_F(QuitSignalsTest, ASignalFoundIgnoredStaysIgnoredAndTheOthersAreCaught) {
  for (int ignored : {SIGTERM, SIGINT, SIGHUP}) {
    SCOPED_TRACE(strsignal(ignored));
    const int other = ignored == SIGTERM ? SIGHUP : SIGTERM;
    ASSERT_NE(::signal(ignored, SIG_IGN), SIG_ERR);
    {
      gui::GuiDisplay display;
      host::HostOptions options;
      options.headless = true;
      host::HostSession session(display, options);
      std::vector<int> taken;
      session.CatchQuitSignals([&](int s) {
        taken.push_back(s);
        win::PostQuitMessage(100 + s);
      });
      std::string error;
      ASSERT_TRUE(session.Open(&error)) << error;
      session.InstallPump();
      struct sigaction now {};
      ASSERT_EQ(sigaction(ignored, nullptr, &now), 0);
      EXPECT_EQ(now.sa_handler, SIG_IGN) << "still ignored while the session lives";
      Guard guard;
      std::thread([ignored, other] {
        kill(getpid(), ignored);
        kill(getpid(), other);
      }).join();
      win::WinMessage m;
      while (win::GetMessage(m)) {
      }
      EXPECT_EQ(int(intptr_t(m.wParam)), 100 + other);
      EXPECT_EQ(taken, std::vector<int>{other});
      session.RemovePump();
    }
    struct sigaction after {};
    ASSERT_EQ(sigaction(ignored, nullptr, &after), 0);
    EXPECT_EQ(after.sa_handler, SIG_IGN) << "still ignored after the session";
    ::signal(ignored, SIG_DFL);
  }
}

// Kept handlers outlive the object: the signals that come after it are
// dropped, and no later object puts handlers of its own in. In a child
// process, which keeps them to its end as the program does.
TEST_F(QuitSignalsTest, KeptHandlersStayUntilTheProcessExits) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    {
      host::QuitSignals kept;
      if (!kept.Ok()) _exit(10);
      kept.KeepUntilExit();
    }
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      struct sigaction now {};
      sigaction(signal, nullptr, &now);
      if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) code = 11;
      raise(signal);
    }
    host::QuitSignals later;
    if (later.Ok()) code = 12;
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no handlers, 11: a signal back at its default, 12: a later set";
}

TEST_F(QuitSignalsTest, OneSetOfHandlersAtATime) {
  host::QuitSignals first;
  ASSERT_TRUE(first.Ok());
  host::QuitSignals second;
  EXPECT_FALSE(second.Ok());
}

}  // namespace
