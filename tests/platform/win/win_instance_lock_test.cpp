/*
 * Checks that a named lock under the device root lets one holder in at a time, between processes
 * and within one. Child processes made with fork play the other program and report through exit
 * codes or pipes. Each test has its own device root, so a running program's lock cannot disturb
 * the result.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "platform/storage/device_root.h"
#include "platform/win/instance_lock.h"
#include "platform/win/win_constants.h"
#include "tests/support/test_root.h"

namespace ostrel::win {
namespace {

constexpr const char kName[] = "Ostrel.exe";

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::SetDeviceRoot(root_.Path()); }
  void TearDown() override { storage::SetDeviceRoot(saved_); }
  testing::TestRoot root_;
  std::filesystem::path saved_ = storage::DeviceRoot();
};

// Runs fn in a child process and returns its exit code.
template <typename Fn>
int InChild(Fn fn) {
  pid_t pid = fork();
  // _exit ends the child without the parent's exit handlers or a return into the test runner. An
  // exit status carries 8 bits, so callers reduce their result to 0 or 1.
  if (pid == 0) _exit(fn());
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(InstanceLockTest, ASecondProcessFindsTheLockTaken) {
  InstanceLock lock;
  ASSERT_EQ(lock.Acquire(kName), kErrorSuccess);
  EXPECT_TRUE(std::filesystem::exists(root_.Path() / "Ostrel.exe.lock"));
  int child = InChild([] {
    InstanceLock second;
    return second.Acquire(kName) == kErrorAlreadyExists ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
  lock.Release();
  child = InChild([] {
    InstanceLock second;
    return second.Acquire(kName) == kErrorSuccess ? 0 : 1;
  });
  EXPECT_EQ(child, 0);
}

TEST_F(InstanceLockTest, TheLockEndsWithTheProcessThatHeldIt) {
  // The child says on ready whether it holds the lock, then blocks on finish, so the parent's
  // first attempt falls surely within the time it is held.
  int ready[2];
  int finish[2];
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(finish), 0);
  pid_t pid = fork();
  if (pid == 0) {
    InstanceLock held;  // ends without Release: the system drops the lock
    char c = held.Acquire(kName) == kErrorSuccess ? 'y' : 'n';
    if (write(ready[1], &c, 1) != 1 || read(finish[0], &c, 1) != 1) _exit(2);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  EXPECT_EQ(c, 'y');
  InstanceLock mine;
  EXPECT_EQ(mine.Acquire(kName), kErrorAlreadyExists);
  EXPECT_FALSE(mine.IsHeld());
  ASSERT_EQ(write(finish[1], "x", 1), 1);
  int status = 0;
  // The lock goes when the child ends, so the second attempt must come after this wait. The same
  // object can try again after a failure.
  waitpid(pid, &status, 0);
  EXPECT_EQ(mine.Acquire(kName), kErrorSuccess);
  for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST_F(InstanceLockTest, TwoHoldersInOneProcessExcludeEachOther) {
  InstanceLock first;
  InstanceLock second;
  ASSERT_EQ(first.Acquire(kName), kErrorSuccess);
  // Acquiring again does not count up: the single Release below frees the lock for second. A lock
  // owned by the process as a whole, such as an fcntl record lock, would wrongly let second in.
  EXPECT_EQ(first.Acquire(kName), kErrorSuccess);  // held already
  EXPECT_EQ(second.Acquire(kName), kErrorAlreadyExists);
  first.Release();
  EXPECT_EQ(second.Acquire(kName), kErrorSuccess);
}

TEST_F(InstanceLockTest, RefusesNamesThatAreNotPlainFileNamesAndReportsAMissingRoot) {
  for (const char* name : {"", ".", "..", "../Ostrel.exe", "a/b", "a\\b", "a\nb"}) {
    InstanceLock lock;
    EXPECT_EQ(lock.Acquire(name), kErrorInvalidName) << name;
  }
  // A valid name under a root that does not exist gives a different error from a bad name;
  // TearDown puts the root back.
  storage::SetDeviceRoot(root_.Path() / "missing");
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(kName), kErrorPathNotFound);
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
}  // namespace ostrel::win
