/*
 * Turns the receiver's byte stream into frames and passes the checked ones to the registered
 * handlers. Run loops through an idle dispatch, ReadFrame, the type's validator, then Dispatch for
 * the type and again for kReceiverAny. ReadFrame assembles in the one member buffer, so a frame's
 * bytes hold only until the next ReadFrame, and a handler that needs them longer must copy them.
 * The slot table has no lock, so it must not change while another thread dispatches.
 */
#include "comm/receiver/messages/receiver_message_router.h"

#include <chrono>
#include <string_view>

namespace ostrel {
namespace {

using Clock = std::chrono::steady_clock;

enum class FrameState { kWaiting, kAfterDollar, kHeader, kText, kExpectCr, kExpectLf };

constexpr size_t kProprietaryHeaderLength = 10;  // "$PKVRR,SAT"
constexpr size_t kNmeaHeaderLength = 6;          // "$GPGGA"
// CR, LF and the NUL behind them must still fit after the last text byte.
constexpr size_t kTextRoom = kReceiverFrameBufferSize - 3;

Clock::time_point After(uint32_t ms) { return Clock::now() + std::chrono::milliseconds(ms); }

}  // namespace

ReceiverMessageRouter::ReceiverMessageRouter(ReceiverPortReader* reader) : reader_(reader) {}

// Unregister leaves a hole and this fills the first one, so a late registration can run before
// older ones. The same pair registered twice takes two slots and needs two Unregister calls.
bool ReceiverMessageRouter::Register(int type, ReceiverMessageListener* listener, ReceiverHandler handler) {
  if (type < 1 || type > kReceiverHandlerTypes || listener == nullptr || handler == nullptr) return false;
  for (Slot& slot : slots_[type - 1]) {
    if (slot.listener != nullptr) continue;
    slot = {listener, handler};
    return true;
  }
  return false;
}

void ReceiverMessageRouter::Unregister(int type, ReceiverMessageListener* listener, ReceiverHandler handler) {
  if (type < 1 || type > kReceiverHandlerTypes) return;
  for (Slot& slot : slots_[type - 1]) {
    if (slot.listener == listener && slot.handler == handler) {
      slot = {};
      return;
    }
  }
}

void ReceiverMessageRouter::Dispatch(int type, const ReceiverFrame& frame) {
  if (type < 1 || type > kReceiverHandlerTypes) return;
  for (int i = 0; i < kReceiverSlotsPerType; ++i) {
    // Read afresh: a handler may unregister itself or another.
    Slot slot = slots_[type - 1][i];
    if (slot.listener == nullptr) continue;
    if ((slot.listener->*slot.handler)(*this, frame) != 0) return;
  }
}

int ReceiverMessageRouter::ReadFrame(const char** frame, size_t* length, uint32_t timeoutMs) {
  char* buffer = buffer_.data();
  *frame = buffer;
  *length = 0;
  FrameState state = FrameState::kWaiting;
  Clock::time_point deadline = After(timeoutMs);
  size_t at = 0;
  size_t headerLength = 0;
  int type = kReceiverNone;
  for (;;) {
    if (IsStopped() || reader_->IsClosed() || Clock::now() >= deadline) return kReceiverNone;
    // The reader waits for a byte no longer than this read may take, so a
    // silent line ends the read at its own time-out; a byte that arrives ends
    // the wait at once. Bytes at hand cost no wait (nor a look at the clock).
    if (!reader_->HasInput() && !reader_->WaitForInput(MillisecondsLeft(deadline))) continue;
    uint8_t byte = 0;
    if (reader_->Read(&byte, 1) != 1) return kReceiverNone;
    char c = static_cast<char>(byte);
    // Tested before the state, so a '$' inside a half-read text frame drops it and starts afresh:
    // "$GPG$GPGGA" yields "$GPGGA". Here only a '$' found while waiting renews the deadline.
    if (c == '$') {
      if (state == FrameState::kWaiting) deadline = After(timeoutMs);
      buffer[0] = '$';
      at = 1;
      *length = at;
      state = FrameState::kAfterDollar;
      continue;
    }
    switch (state) {
      case FrameState::kWaiting:
        continue;
      case FrameState::kAfterDollar:
        if (c != 'P' && c != 'G') {
          state = FrameState::kWaiting;
          continue;
        }
        headerLength = c == 'P' ? kProprietaryHeaderLength : kNmeaHeaderLength;
        buffer[at++] = c;
        state = FrameState::kHeader;
        break;
      case FrameState::kHeader: {
        buffer[at++] = c;
        // The table is asked after 6 bytes for "$G" and 10 for "$P"; a table header of another
        // length could never match.
        if (at < headerLength) break;
        type = MatchReceiverHeader(std::string_view(buffer, at));
        deadline = After(timeoutMs);
        int payload = ReceiverMessageTypeTable(type).payloadLength;
        if (payload == kReceiverTextLength) {
          state = FrameState::kText;
          break;
        }
        // Binary bytes may include '$', CR or LF, so they are taken by count, past the state
        // machine. MCA makes 10 + 38 bytes plus CR and LF, 50 in all; the longest, SNV with 133,
        // makes 145 and fits the buffer.
        int got = reader_->Read(reinterpret_cast<uint8_t*>(buffer + at), payload);
        if (got != payload) return kReceiverNone;
        at += static_cast<size_t>(payload);
        state = FrameState::kExpectCr;
        break;
      }
      case FrameState::kText:
        if (c == '\r') {
          buffer[at++] = c;
          state = FrameState::kExpectLf;
        } else if (at < kTextRoom) {
          buffer[at++] = c;
        } else {
          // Too long for the buffer: dropped; framing resumes at the next '$'.
          state = FrameState::kWaiting;
        }
        break;
      case FrameState::kExpectCr:
        if (c != '\r') return kReceiverNone;
        buffer[at++] = c;
        state = FrameState::kExpectLf;
        break;
      case FrameState::kExpectLf:
        if (c != '\n') return kReceiverNone;
        buffer[at++] = c;
        buffer[at] = '\0';
        *length = at;
        return type;
    }
    *length = at;
  }
}

void ReceiverMessageRouter::Run() {
  const ReceiverFrame idle{buffer_.data(), 0};
  while (!IsStopped()) {
    if (reader_->IsClosed()) return;
    Dispatch(kReceiverIdle, idle);
    const char* data = nullptr;
    size_t length = 0;
    int type = ReadFrame(&data, &length, kReceiverFrameTimeoutMs);
    // An unlisted header ends here, before the validator, although row 26 has one; the next round
    // starts with another idle tick.
    if (type == kReceiverNone || type == kReceiverAny) continue;
    ReceiverFrameValidator validator = ReceiverMessageTypeTable(type).validator;
    if (validator == nullptr || !validator(data, length)) continue;
    const ReceiverFrame frame{data, length};
    Dispatch(type, frame);
    // A handler that consumed the frame ended only the Dispatch above, so the type-26 handlers
    // still see it.
    Dispatch(kReceiverAny, frame);
  }
}

}  // namespace ostrel
