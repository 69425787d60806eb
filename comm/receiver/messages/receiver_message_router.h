// Reads receiver frames, recognises them by the type table, checks them with
// their type's validator and hands them to the handlers registered for the
// type: up to four (listener, handler) pairs per type 1..27, called in slot
// order until one consumes the frame. Every valid frame of a listed type then
// also goes to the type-26 handlers; a frame whose header matched no row
// reaches nobody.
//
// Runs on the receiver link thread; Stop may come from any thread.
#pragma once
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "comm/receiver/messages/receiver_message_listener.h"
#include "comm/receiver/messages/receiver_port_reader.h"

namespace ostrel {

inline constexpr int kReceiverSlotsPerType = 4;
inline constexpr size_t kReceiverFrameBufferSize = 512;  // the NUL included
inline constexpr uint32_t kReceiverFrameTimeoutMs = 3000;

class ReceiverMessageRouter {
 public:
  explicit ReceiverMessageRouter(ReceiverPortReader* reader);
  virtual ~ReceiverMessageRouter() = default;
  ReceiverMessageRouter(const ReceiverMessageRouter&) = delete;
  ReceiverMessageRouter& operator=(const ReceiverMessageRouter&) = delete;

  // Stores the pair in the type's first free slot; false (nothing stored)
  // when all four are taken or the type is not 1..27.
  bool Register(int type, ReceiverMessageListener* listener, ReceiverHandler handler);
  // Frees the slot holding exactly that pair, if any.
  void Unregister(int type, ReceiverMessageListener* listener, ReceiverHandler handler);
  void Dispatch(int type, const ReceiverFrame& frame);

  // The type of the next complete frame, or 0 (time-out, stop, closed port,
  // broken frame). No wait for a byte outlasts timeoutMs (counted again from
  // a frame's '$' and from its header). frame always receives the buffer's
  // start, length the bytes collected (up to and including the LF for a
  // frame).
  int ReadFrame(const char** frame, size_t* length, uint32_t timeoutMs);
  // Reads and dispatches until stopped or the port closes.
  void Run();

  void Stop() { stop_.store(true); }
  bool IsStopped() const { return stop_.load(); }

 private:
  struct Slot {
    ReceiverMessageListener* listener = nullptr;
    ReceiverHandler handler = nullptr;
  };
  using TypeSlots = std::array<Slot, kReceiverSlotsPerType>;

  std::array<TypeSlots, kReceiverHandlerTypes> slots_{};
  ReceiverPortReader* reader_;
  std::array<char, kReceiverFrameBufferSize> buffer_{};
  std::atomic<bool> stop_{false};
};

}  // namespace ostrel
