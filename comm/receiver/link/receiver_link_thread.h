// The receiver link: one thread that owns the serial line to the built-in
// GNSS receiver. It opens "GPS2:" (an absent port is tried again after 1 s,
// then after twice the previous pause, up to 10 s), sets 57600 baud, makes
// the reader, the router, the message handlers and the commander, seeds the
// GPS clock from the device clock, lets the commander set the receiver up and
// runs the router's receive loop until stopped; then the commander turns the
// receiver's messages off and the port is closed.
//
// A line that fails under the link (it hangs up, its other side goes, a
// read fails), in the set-up or in the receive loop, is closed; the
// position goes invalid (no fix) and the link starts again from the opening
// of "GPS2:", tried every second with the registry read anew, and sets the
// receiver up again once one answers. A set-up that fails on a working line
// ends the link as before.
//
// Run returns 0 after a normal end, 666 when stopped before the port first
// opened, 777 when the set-up failed. Stop (any thread, never blocks) sets
// the stop flags and wakes the thread from its sleeps and from a read in
// progress.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "comm/receiver/messages/receiver_message_listener.h"
#include "comm/receiver/messages/receiver_message_router.h"
#include "comm/receiver/messages/receiver_port_reader.h"
#include "comm/receiver/setup/receiver_commander.h"
#include "comm/serial/serial_port.h"
#include "frame/base/worker_thread.h"

namespace ostrel {

inline constexpr char kReceiverPortName[] = "GPS2:";
inline constexpr uint32_t kReceiverBaud = 57600;
inline constexpr uint32_t kLinkEndedNormally = 0;
inline constexpr uint32_t kLinkStoppedBeforeOpen = 666;
inline constexpr uint32_t kLinkSetupFailed = 777;

// Makes the message handlers over the router (they register themselves).
using ReceiverHandlerFactory = std::unique_ptr<ReceiverMessageListener> (*)(ReceiverMessageRouter& router);
// Null puts the program's own handlers back.
void SetReceiverHandlerFactoryForTest(ReceiverHandlerFactory factory);

class ReceiverLinkThread : public Runnable {
 public:
  ReceiverLinkThread() = default;
  ~ReceiverLinkThread() override = default;

  uint32_t Run() override;
  void Stop() override;
  // Makes the runnable ready for a new thread (before it is started again).
  void Rearm();

 private:
  bool Stopped() const { return stop_.load(); }
  // Sleeps ms unless stopped meanwhile; false when stopped.
  bool Pause(uint32_t ms);
  bool OpenPort();
  // Opens the port, trying again (on the back-off at start, every second
  // after a failed line) until it opens; false when stopped first.
  bool OpenPortRetrying(bool afterFailure);
  // Closes the failed line and tells the decoders the receiver is gone.
  void DropFailedPort();
  void MakeObjects();
  void SeedGpsClock();
  void ClosePort();

  SerialPort port_;
  std::unique_ptr<ReceiverPortReader> reader_;
  std::unique_ptr<ReceiverMessageRouter> router_;
  std::unique_ptr<ReceiverMessageListener> handlers_;
  std::unique_ptr<ReceiverCommander> commander_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;  // the object pointers, the port's open state, the wake-up
  std::condition_variable wake_;
};

// The one runnable of the receiver link; it lives as long as the process.
ReceiverLinkThread& GetReceiverLinkThread();

}  // namespace ostrel
