/*
 * Exercises four small device services: the beep counter, the serial number read from the
 * registry, the soft input panel and the task bar window. Each keeps its state outside the test,
 * in process-wide variables or under the device root, so the tests reset it or point the root at a
 * folder of their own.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/storage/device_root.h"
#include "platform/win/beep.h"
#include "platform/win/message_loop.h"
#include "platform/win/registry.h"
#include "platform/win/serial_number.h"
#include "platform/win/soft_input_panel.h"
#include "platform/win/task_bar.h"
#include "platform/win/win_constants.h"
#include "tests/support/test_root.h"

namespace ostrel::win {
namespace {

TEST(Beep, EveryBeepIsCounted) {
  ResetBeepCount();
  DeviceBeep(kMbIconExclamation);
  DeviceBeep(kMbIconExclamation);
  EXPECT_EQ(BeepCount(), 2u);
  ResetBeepCount();
  EXPECT_EQ(BeepCount(), 0u);
}

class SerialNumberTest : public ::testing::Test {
 protected:
  void SetUp() override { storage::SetDeviceRoot(root_.Path()); }
  void TearDown() override { storage::SetDeviceRoot(saved_); }
  testing::TestRoot root_;
  // Read while the fixture is being constructed, before SetUp changes the root, so it holds the
  // root to go back to.
  std::filesystem::path saved_ = storage::DeviceRoot();
};

TEST_F(SerialNumberTest, TheLibraryFunctionCopiesTheRegistryValue) {
  SerialNumberFunction get = FindDeviceLibraryFunction("TESSIVAR.DLL", "getSerialNumber");
  ASSERT_NE(get, nullptr);
  ASSERT_TRUE(WriteRegistryString(kDeviceKey, kSerialNumberValue, "ABCDEFGHIJKLMNO"));  // 15 characters
  char buffer[65];
  // The filler shows that the function writes the closing NUL itself; EXPECT_STREQ would otherwise
  // run on into the '#' characters.
  std::memset(buffer, '#', sizeof buffer);
  // length goes in as the buffer's size and comes back as the number of characters without the
  // NUL, here 15.
  uint32_t length = sizeof buffer;
  ASSERT_NE(get(buffer, &length), 0);
  EXPECT_EQ(length, 15u);
  EXPECT_STREQ(buffer, "ABCDEFGHIJKLMNO");
}

TEST_F(SerialNumberTest, ASmallBufferOrNoNumberFails) {
  ASSERT_TRUE(WriteRegistryString(kDeviceKey, kSerialNumberValue, "SN-12345"));
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  uint32_t length = sizeof buffer;  // one short of the NUL
  EXPECT_EQ(GetDeviceSerialNumber(buffer, &length), 0);
  // On failure length reports the size needed, with the NUL: 8 characters plus 1. The buffer is
  // left as it was.
  EXPECT_EQ(length, 9u);
  EXPECT_EQ(buffer[0], '#');
  EXPECT_EQ(GetDeviceSerialNumber(nullptr, &length), 0);
  EXPECT_EQ(GetDeviceSerialNumber(buffer, nullptr), 0);
  ASSERT_TRUE(WriteRegistryString(kDeviceKey, kSerialNumberValue, ""));
  // The calls above wrote to length, and the 9 they reported is more than this buffer holds.
  length = sizeof buffer;
  EXPECT_EQ(GetDeviceSerialNumber(buffer, &length), 0);
  // This pair differs from the one found in the test above in letter case alone, and yields null.
  EXPECT_EQ(FindDeviceLibraryFunction("Tessivar.dll", "GetSerialNumber"), nullptr);
  EXPECT_EQ(FindDeviceLibraryFunction("Other.dll", "getSerialNumber"), nullptr);
}

TEST(SoftInputPanel, KeepsItsStateAndPosition) {
  ResetSoftInputPanel();
  SipInfo info{};
  ASSERT_TRUE(SipGetInfo(info));
  EXPECT_EQ(info.flags, kSipfOff);
  EXPECT_EQ(info.visibleDesktop.right, 240);
  EXPECT_EQ(info.visibleDesktop.bottom, 320);
  int height = info.panel.bottom - info.panel.top;
  EXPECT_GT(height, 0);

  // The panel is moved with its height kept, so the call changes position and flag but asks for no
  // new height.
  info.panel = PanelRect{2, 2, 2 + 236, 2 + height};
  info.flags = kSipfOn;
  ASSERT_TRUE(SipSetInfo(info));
  SipInfo now{};
  SipGetInfo(now);
  EXPECT_EQ(now.flags, kSipfOn);
  EXPECT_EQ(now.panel.top, 2);
  EXPECT_TRUE(IsSoftInputPanelShown());

  ASSERT_TRUE(SipShowIM(kSipfOff));
  EXPECT_FALSE(IsSoftInputPanelShown());
  SipInfo empty = now;
  // Left equals right, so the panel has no width. The call is refused and the position set before,
  // left 2, stays.
  empty.panel = PanelRect{10, 10, 10, 50};
  EXPECT_FALSE(SipSetInfo(empty));
  SipGetInfo(now);
  EXPECT_EQ(now.panel.left, 2);
  ResetSoftInputPanel();
}

TEST(TaskBar, IsAWindowFoundByItsClassWithItsShownState) {
  ResetMessageLoop();
  EXPECT_FALSE(IsTaskBarShown());
  WindowHandle bar = EnsureTaskBarWindow();
  EXPECT_EQ(EnsureTaskBarWindow(), bar);
  EXPECT_EQ(FindWindowByClass("HHTaskBar"), bar);
  EXPECT_TRUE(IsTaskBarShown());
  ShowWindow(FindWindowByClass("HHTaskBar"), kSwHide);
  EXPECT_FALSE(IsTaskBarShown());
  // The bar is hidden by now, yet a broadcast still reaches it; dispatching the message runs the
  // bar's own procedure, which must leave the window alive.
  BroadcastMessage(RegisterWindowMessage("QD_STARTUP_GPS_DATA_SERVER"), 0, 0);
  WinMessage m;
  ASSERT_TRUE(PeekMessage(m, 0, 0, true));
  EXPECT_EQ(m.window, bar);
  DispatchMessage(m);
  EXPECT_TRUE(IsWindowValid(bar));
  ResetMessageLoop();
}

}  // namespace
}  // namespace ostrel::win
