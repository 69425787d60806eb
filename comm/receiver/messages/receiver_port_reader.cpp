#include "comm/receiver/messages/receiver_port_reader.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <thread>

namespace ostrel {
namespace {

using ReadClock = std::chrono::steady_clock;

}  // namespace

uint32_t MillisecondsLeft(ReadClock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - ReadClock::now()).count();
  return left > 0 ? static_cast<uint32_t>(left) : 0;
}

size_t ReceiverPortReader::Held() {
  if (port_ != nullptr && port_->InputPurges() != purgesSeen_) {
    purgesSeen_ = port_->InputPurges();
    at_ = end_;
    // The burst that was coming is gone with it.
    midBurst_ = false;
  }
  return end_ - at_;
}

bool ReceiverPortReader::Fill() {
  at_ = 0;
  end_ = 0;
  purgesSeen_ = port_->InputPurges();
  // The last read took less than the block: the line held no more then, and
  // only the port's received-character event says more has come.
  if (drained_) return true;
  uint32_t got = 0;
  if (!port_->ReadNow(block_.data(), static_cast<uint32_t>(block_.size()), got)) return false;
  end_ = got;
  drained_ = got < block_.size();
  midBurst_ = drained_ && got > 0 && block_[got - 1] != '\n';
  // An empty read of a failed line is its end.
  return got > 0 || !port_->HasFailed();
}

int ReceiverPortReader::Read(uint8_t* buffer, int n) {
  // The clock is read only when the read has to wait: most reads are served
  // from the block.
  std::optional<ReadClock::time_point> deadline;
  int got = 0;
  while (got < n) {
    if (Held() > 0) {
      size_t take = std::min(Held(), static_cast<size_t>(n - got));
      std::memcpy(buffer + got, block_.data() + at_, take);
      at_ += take;
      got += static_cast<int>(take);
      continue;
    }
    if (!Fill()) return got > 0 ? got : -1;
    if (Held() > 0) continue;
    if (!deadline) deadline = ReadClock::now() + std::chrono::milliseconds(kReceiverReadTimeoutMs);
    uint32_t left = MillisecondsLeft(*deadline);
    if (left == 0) break;
    uint32_t events = 0;
    // False: the mask was cleared (a stop) or the port closed.
    if (!AwaitBytes(left, events)) break;
    if ((events & serial::kEventError) != 0) return got > 0 ? got : -1;
    if ((events & serial::kEventRxChar) != 0) drained_ = false;
  }
  return got;
}

bool ReceiverPortReader::AwaitBytes(uint32_t ms, uint32_t& events) {
  if (!midBurst_) return port_->WaitEvent(events, ms);
  midBurst_ = false;
  const uint64_t changes = port_->EventMaskChanges();
  // The rest of the burst is there already (a line that streams, or a
  // burst the line handed over in two pieces at once): read on without a
  // pause, which would only hold the stream back.
  uint32_t errors = 0, queued = 0;
  if ((port_->ClearError(errors, queued) && queued > 0) || port_->Pause(std::min(ms, burstPauseMs_), changes)) {
    events = serial::kEventRxChar;
    return true;
  }
  // Woken during the pause (a stop clears the mask): answered as the wait
  // on the line answers it.
  return port_->WaitEvent(events, 0, changes);
}

bool ReceiverPortReader::IsClosed() { return !port_->IsOpen() || port_->HasFailed(); }

bool ReceiverPortReader::HasInput() { return Held() > 0 || (Fill() && Held() > 0); }

bool ReceiverPortReader::WaitForInput(uint32_t ms) {
  if (HasInput()) return true;
  if (port_ == nullptr) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return HasInput();
  }
  uint32_t events = 0;
  if (!AwaitBytes(ms, events) || (events & serial::kEventRxChar) == 0) return false;
  drained_ = false;
  return HasInput();
}

}  // namespace ostrel
