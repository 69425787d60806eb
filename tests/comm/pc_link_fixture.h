// A PC link on a pseudo-terminal: the registry names the pty as "COM1:", the
// hub opens it, the PC-link worker runs on its own thread with short waits,
// and a scripted PC peer plays the far end.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "comm/pclink/pc_link_state.h"
#include "comm/pclink/pc_link_worker.h"
#include "comm/serial/serial_port_hub.h"
#include "frame/settings/settings_store.h"
#include "frame/base/worker_thread.h"
#include "platform/win/message_loop.h"
#include "platform/win/win_constants.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pc_peer.h"
#include "tests/support/pty_pair.h"

namespace ostrel::testing {

// Takes a pending quit request; its code, or nothing.
inline std::optional<int> TakeQuit() {
  win::WinMessage message{};
  if (!win::PeekMessage(message, win::kWmQuit, win::kWmQuit, true)) return std::nullopt;
  return static_cast<int>(message.wParam);
}

class PcLinkTest : public PortRegistryTest {
 protected:
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(pty_.Ok());
    WriteRegistry({{"COM1:", "Drivers\\BuiltIn\\Serial", pty_.SlavePath()}});
    ResetSettingsToFactory();
    ResetAllPcLinkStates();
    PcLinkTiming& timing = GetPcLinkTiming();
    timing.ackPollMs = 20;
    timing.passSleepMs = 2;
    timing.baudSettleMs = 0;
    DiscoverSerialPorts();
    SerialPortHub::OpenAll();
    ASSERT_TRUE(SerialPortHub::IsPortOpen(0));
    if (StartsWorker()) StartWorker();
  }

  void TearDown() override {
    StopWorker();
    SerialPortHub::CloseAll();
    ResetPcLinkTiming();
    ResetAllPcLinkStates();
    ResetSettingsToFactory();
    PortRegistryTest::TearDown();
  }

  virtual bool StartsWorker() const { return true; }

  void StartWorker() {
    GetPcLinkInputWorker().Rearm();
    worker_ = std::make_unique<WorkerThread>(&GetPcLinkInputWorker());
    // The worker purges the port's input when it starts serving it: a
    // version request that is answered shows it is past that point.
    bool ready = false;
    for (int i = 0; i < 50 && !ready; ++i) {
      peer_.SendSentence("PZTLCMD,VER");
      ready = peer_.ReadLine(100).has_value();
    }
    ASSERT_TRUE(ready);
    peer_.Flush();
  }

  void StopWorker() {
    if (!worker_) return;
    worker_->StopRunnable();
    EXPECT_TRUE(worker_->Wait(5000));
    worker_.reset();
  }

  // The next line from the device, "(none)" when nothing came.
  std::string NextLine() {
    std::optional<std::string> line = peer_.ReadLine();
    return line ? *line : std::string("(none)");
  }

  // Turns acknowledgements on: the HAN CMD itself goes unanswered.
  void HandshakeOn() {
    peer_.SendSentence("PZTLCMD,HANDON");
    // A version request after it proves the worker has taken the HAN.
    peer_.SendSentence("PZTLCMD,VER");
    std::optional<std::string> ack = peer_.ReadLine();
    ASSERT_TRUE(ack);
    ASSERT_EQ(ack->rfind("$PZTLCSM,", 0), 0u) << *ack;
    std::optional<std::string> version = peer_.ReadLine();
    ASSERT_TRUE(version);
    ASSERT_EQ(version->rfind("$PZTLVER,", 0), 0u) << *version;
  }

  PtyPair pty_;
  PcPeer peer_{pty_};
  std::unique_ptr<WorkerThread> worker_;
};

}  // namespace ostrel::testing
