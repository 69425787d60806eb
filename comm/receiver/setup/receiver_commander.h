// The listener that talks to the receiver.
//
// Once, when the link starts (Setup), it finds the receiver's baud rate,
// switches the receiver to 57600 baud, learns whether SBAS corrections are
// in use and turns on the messages the handheld decodes. While the link runs
// it turns the receiver's time-and-date sentence into the GPS clock and
// sends the observation-indicator reset when one is pending. At the end of
// the link it turns the receiver's messages off again (SendAllOff).
//
// Everything runs on the receiver link thread; Stop may come from any thread
// and ends every pause at once (the link thread stops the router's reads).
// A line that has failed ends the set-up's queries as a stop does.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "comm/receiver/messages/receiver_message_listener.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/setup/receiver_setup_commands.h"
#include "comm/serial/serial_port.h"

namespace ostrel {

// The command waiting for the next idle tick of the configured link. The
// observation-indicator reset (RequestObservationIndicatorReset, from the GUI
// thread) stores kPendingObservationReset; the commander clears it once sent.
enum : uint32_t { kNoPendingReceiverCommand = 0, kPendingObservationReset = 3 };
extern std::atomic<uint32_t> PendingReceiverCommand;

// Asks for the observation-indicator reset at the link's next idle tick
// (any thread: it only stores the pending word).
void RequestObservationIndicatorReset();

// The commander's waits: the pause after each write, baud change and purge,
// and the time-out of each reply frame.
struct ReceiverCommanderTimes {
  uint32_t pauseMs = 100;
  uint32_t replyTimeoutMs = 1000;
};
// Commanders made afterwards use these times; {} puts the defaults back.
void SetReceiverCommanderTimesForTest(const ReceiverCommanderTimes& times);

// Replies read per pass of SendAndWait.
inline constexpr int kReceiverRepliesPerPass = 30;
// Years before this are a receiver without a valid date.
inline constexpr int kReceiverFirstValidYear = 2007;

enum ReceiverCommanderState : int32_t {
  kCommanderSettingUp = 0,
  kCommanderEnablingMessages = 1,
  kCommanderConfigured = 2,
};

class ReceiverCommander : public ReceiverMessageListener {
 public:
  // Registers the port, SBAS, time-and-date and idle handlers with router.
  ReceiverCommander(ReceiverMessageRouter* router, SerialPort* port);
  ~ReceiverCommander() override;
  ReceiverCommander(const ReceiverCommander&) = delete;
  ReceiverCommander& operator=(const ReceiverCommander&) = delete;

  // 1 when the receiver is configured, 0 otherwise.
  int Setup();
  // In the configured state only: all messages off, once. 1 when written.
  int SendAllOff();
  // Writes command index and, unless replyType is kReceiverNone, waits for a
  // valid frame of that type (left in reply). 1 on success.
  int SendAndWait(int index, int replyType, ReceiverFrame* reply);
  void Stop();

  // The handlers, also called by Setup with the replies it read.
  uint8_t OnPortReply(const ReceiverFrame& frame);
  uint8_t OnSbasReply(ReceiverMessageRouter& router, const ReceiverFrame& frame);
  uint8_t OnTimeAndDate(const ReceiverFrame& frame);
  uint8_t OnIdleTick();

  uint8_t OnPrt(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnPortReply(frame); }
  uint8_t OnSba(ReceiverMessageRouter& router, const ReceiverFrame& frame) override {
    return OnSbasReply(router, frame);
  }
  uint8_t OnZda(ReceiverMessageRouter&, const ReceiverFrame& frame) override { return OnTimeAndDate(frame); }
  uint8_t OnIdle(ReceiverMessageRouter&, const ReceiverFrame&) override { return OnIdleTick(); }

  char PortLetter() const { return portLetter_; }
  int32_t BaudCode() const { return baudCode_; }
  int32_t State() const { return state_.load(); }

 private:
  bool Stopped() const { return stop_.load(); }
  // Sleeps ms unless stopped meanwhile; false when stopped.
  bool Pause(uint32_t ms);
  bool Write(const std::string& bytes);
  // Sets the line to the code's rate, then purges both queues, pausing after
  // each.
  void SetLine(int code);
  bool SearchBaud(ReceiverFrame* reply);
  bool SwitchToLinkSpeed();

  SerialPort* port_;
  char portLetter_ = 'A';
  int32_t baudCode_ = kReceiverLinkBaudCode;
  ReceiverMessageRouter* router_;
  std::atomic<bool> stop_{false};
  std::atomic<int32_t> state_{kCommanderSettingUp};
  ReceiverCommanderTimes times_;
  std::mutex mutex_;  // the wake-up of Pause
  std::condition_variable wake_;
};

}  // namespace ostrel
