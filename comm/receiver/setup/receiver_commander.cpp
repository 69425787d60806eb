/*
 * Brings the receiver from an unknown line speed to the link speed with its messages switched on,
 * then serves its time and reset requests. Setup talks to it directly: SendAndWait writes a
 * command and pulls frames with the router's ReadFrame, so no handler is dispatched and Setup
 * hands the port and SBAS replies on itself. Afterwards the registered handlers work from the
 * router's loop. Replies point into the router's buffer and must be used before the next read.
 */
#include "comm/receiver/setup/receiver_commander.h"

#include <cctype>
#include <chrono>
#include <string_view>
#include <thread>

#include "comm/receiver/messages/receiver_field_readers.h"
#include "comm/receiver/state/receiver_decode_state.h"
#include "frame/base/gps_time.h"
#include "frame/time/utc_time.h"

namespace ostrel {

// Holds one request at a time, stored by any thread and taken by OnIdleTick.
std::atomic<uint32_t> PendingReceiverCommand{kNoPendingReceiverCommand};

void RequestObservationIndicatorReset() { PendingReceiverCommand.store(kPendingObservationReset); }

namespace {

std::mutex timesMutex;
ReceiverCommanderTimes commanderTimes;

// Each commander copies the times when it is built, so a later change reaches only commanders made
// after it.
ReceiverCommanderTimes CurrentTimes() {
  std::lock_guard lock(timesMutex);
  return commanderTimes;
}

// Frame bytes of the replies ("$PKVRR,PRT,A,8,..." and "$PKVRR,SBA,AUT,Y").
constexpr size_t kReplyFieldStart = 10;  // the comma after the header
constexpr size_t kPortLetterAt = 11;
constexpr size_t kBaudCodeAt = 13;
constexpr size_t kSbasModeLength = 5;
// In "$PKVRR,SBA,AUT,Y" the mode ",AUT," fills bytes 10 to 14, so the text after it starts at 15.
constexpr size_t kSbasUseTextAt = 15;
constexpr size_t kZdaFieldsAt = 7;  // after "$GPZDA,"
constexpr int kBaudCodeDigits = 2;
constexpr int kWritesAfterStray = 4;

// The bytes of a frame before its CR LF.
std::string_view Body(const ReceiverFrame& frame) {
  std::string_view all(frame.data, frame.length);
  while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.remove_suffix(1);
  return all;
}

bool IsValidFrame(int type, const char* data, size_t length) {
  ReceiverFrameValidator validator = ReceiverMessageTypeTable(type).validator;
  return validator != nullptr && validator(data, length);
}

// Skips one separator, never past the frame's terminating NUL.
const char* SkipOne(const char* p) { return *p != '\0' ? p + 1 : p; }

struct ZdaFields {
  int hours, minutes, day, month, year;
  double seconds;
};

// Reads "hhmmss.ss,dd,mm,yyyy"; "123519.00,04,07,2024" gives 12:35:19 on 4 July 2024. At least six
// characters must go into the time, so that an empty field does not pass for midnight. Seconds up
// to 60.99 are let through for a leap second. The year is left to the caller to check.
bool ReadZda(const char* p, ZdaFields& z) {
  const char* start = p;
  z.hours = static_cast<int>(ParseDigits(p, 2, &p));
  z.minutes = static_cast<int>(ParseDigits(p, 2, &p));
  z.seconds = ParseDecimal(p, 2, 2, &p);
  bool timeRead = p - start >= 6;
  p = SkipOne(p);
  z.day = static_cast<int>(ParseDigits(p, 2, &p));
  p = SkipOne(p);
  z.month = static_cast<int>(ParseDigits(p, 2, &p));
  p = SkipOne(p);
  z.year = static_cast<int>(ParseDigits(p, 4, &p));
  return timeRead && z.hours < 24 && z.minutes < 60 && z.seconds < 61.0 && z.day >= 1 && z.day <= 31 && z.month >= 1 &&
         z.month <= 12;
}

}  // namespace

void SetReceiverCommanderTimesForTest(const ReceiverCommanderTimes& times) {
  std::lock_guard lock(timesMutex);
  commanderTimes = times;
}

ReceiverCommander::ReceiverCommander(ReceiverMessageRouter* router, SerialPort* port)
    : port_(port), router_(router), times_(CurrentTimes()) {
  for (int type : {kReceiverPrt, kReceiverSba, kReceiverZda, kReceiverIdle})
    router_->Register(type, this, ReceiverSlotOf(type));
}

ReceiverCommander::~ReceiverCommander() {
  for (int type : {kReceiverPrt, kReceiverSba, kReceiverZda, kReceiverIdle})
    router_->Unregister(type, this, ReceiverSlotOf(type));
}

void ReceiverCommander::Stop() {
  std::lock_guard lock(mutex_);
  // Setting the flag under the lock keeps the notification from falling between Pause's test and
  // its sleep, which would then run its full time.
  stop_.store(true);
  wake_.notify_all();
}

// True when the whole time passed, false when a stop cut it short.
bool ReceiverCommander::Pause(uint32_t ms) {
  std::unique_lock lock(mutex_);
  return !wake_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return Stopped(); });
}

bool ReceiverCommander::Write(const std::string& bytes) {
  uint32_t written = 0;
  return port_->Write(bytes.data(), static_cast<uint32_t>(bytes.size()), written) && written == bytes.size();
}

// The purge comes after a pause so that bytes garbled by the speed change are thrown away before
// the next command.
void ReceiverCommander::SetLine(int code) {
  port_->SetBaud(ReceiverBaudTable[static_cast<size_t>(code)]);
  Pause(times_.pauseMs);
  port_->Purge(serial::kPurgeTxClear | serial::kPurgeRxClear);
  Pause(times_.pauseMs);
}

// Sends a command and returns 1 once a valid reply of replyType comes, or right after writing when
// kReceiverNone asks for no reply. A silent receiver gets two passes of one write each. Any other
// frame, or a reply with a bad checksum, counts as a stray, which allows a third pass and makes
// later passes write four times: a stray in the first pass means at most 1 + 4 + 4 writes.
int ReceiverCommander::SendAndWait(int index, int replyType, ReceiverFrame* reply) {
  const std::string command = FormatReceiverCommand(index, portLetter_);
  int strays = 0;
  for (int pass = 0; pass < (strays > 0 ? 3 : 2); ++pass) {
    // A failed line answers nothing more: the link opens the port anew.
    if (Stopped() || port_->HasFailed()) return 0;
    const int writes = strays > 0 ? kWritesAfterStray : 1;
    for (int i = 0; i < writes && !Stopped(); ++i) {
      Write(command);
      Pause(times_.pauseMs);
    }
    if (replyType == kReceiverNone) return 1;
    for (int read = 0; read < kReceiverRepliesPerPass && !Stopped(); ++read) {
      const char* data = nullptr;
      size_t length = 0;
      int type = router_->ReadFrame(&data, &length, times_.replyTimeoutMs);
      if (type == kReceiverNone) break;
      // A reply that fails its checksum is no reply: its fields are not used.
      if (type == replyType && IsValidFrame(type, data, length)) {
        if (reply != nullptr) *reply = {data, length};
        return 1;
      }
      ++strays;
    }
  }
  return 0;
}

// On success the port stays at the speed that answered, which Setup relies on for its next
// commands.
bool ReceiverCommander::SearchBaud(ReceiverFrame* reply) {
  for (int code : kReceiverBaudSearchOrder) {
    if (Stopped() || port_->HasFailed()) return false;
    SetLine(code);
    if (SendAndWait(kCommandQueryPort, kReceiverPrt, reply)) return true;
  }
  return false;
}

// The command must go out at the old speed before the port changes over. No reply is awaited for
// it; the port query at the new speed is what proves the switch.
bool ReceiverCommander::SwitchToLinkSpeed() {
  SendAndWait(kCommandSetSpeed, kReceiverNone, nullptr);
  SetLine(kReceiverLinkBaudCode);
  ReceiverFrame reply{};
  if (!SendAndWait(kCommandQueryPort, kReceiverPrt, &reply)) return false;
  OnPortReply(reply);
  return true;
}

int ReceiverCommander::Setup() {
  ReceiverFrame reply{};
  if (!SearchBaud(&reply)) return 0;
  // Must run before the next command: that command is formatted with the port letter read here,
  // and its replies overwrite the buffer behind this one.
  OnPortReply(reply);
  ReceiverFrame ack{};
  // The acknowledgement is not required; setup goes on without it.
  SendAndWait(kCommandAllMessagesOff, kReceiverAck, &ack);
  Pause(times_.pauseMs);
  if (baudCode_ != kReceiverLinkBaudCode && !SwitchToLinkSpeed()) return 0;
  if (!SendAndWait(kCommandQuerySbas, kReceiverSba, &reply)) return 0;
  OnSbasReply(*router_, reply);
  state_.store(kCommanderEnablingMessages);
  for (int index = kCommandFirstMessageOn; index < kReceiverCommandCount; ++index)
    SendAndWait(index, kReceiverNone, nullptr);
  state_.store(kCommanderConfigured);
  return 1;
}

int ReceiverCommander::SendAllOff() {
  // Only a commander that finished Setup sends this.
  if (state_.load() != kCommanderConfigured) return 0;
  bool written = Write(FormatReceiverCommand(kCommandAllMessagesOff, portLetter_));
  // The line may be closed right after: let the command leave first. Not cut
  // short by a stop, which is what usually brings us here.
  std::this_thread::sleep_for(std::chrono::milliseconds(times_.pauseMs));
  return written ? 1 : 0;
}

uint8_t ReceiverCommander::OnPortReply(const ReceiverFrame& frame) {
  std::string_view body = Body(frame);
  if (body.size() <= kBaudCodeAt) return 0;
  // A letter names the port; anything else would end up inside our commands.
  char letter = body[kPortLetterAt];
  if (std::isalnum(static_cast<unsigned char>(letter))) portLetter_ = letter;
  const char* end = nullptr;
  const char* digits = frame.data + kBaudCodeAt;
  uint32_t code = ParseDigits(digits, kBaudCodeDigits, &end);
  // Without a digit the last known code is kept, so Setup does not compare a made-up 0 with the
  // link speed.
  if (end != digits) baudCode_ = static_cast<int32_t>(code);
  return 0;
}

// A recognised mode settles the flag and gives up the SBA slot, so later SBA frames no longer come
// here. An unknown mode changes nothing and leaves the handler registered for the next one.
uint8_t ReceiverCommander::OnSbasReply(ReceiverMessageRouter& router, const ReceiverFrame& frame) {
  std::string_view body = Body(frame);
  if (body.size() < kReplyFieldStart) return 0;
  std::string_view mode = body.substr(kReplyFieldStart, kSbasModeLength);
  if (mode == ",AUT," || mode == ",MAN,") {
    router.Unregister(kReceiverSba, this, ReceiverSlotOf(kReceiverSba));
    // A full five-character match means the body has at least 15 bytes, so this substr cannot
    // throw; with nothing after the comma the flag becomes 0.
    std::string_view rest = body.substr(kSbasUseTextAt);
    SbasInUseFlag.store(rest.find('Y') != std::string_view::npos ? 1 : 0);
  } else if (mode.substr(0, 4) == ",OFF") {
    router.Unregister(kReceiverSba, this, ReceiverSlotOf(kReceiverSba));
    SbasInUseFlag.store(0);
  }
  return 0;
}

uint8_t ReceiverCommander::OnTimeAndDate(const ReceiverFrame& frame) {
  if (frame.length <= kZdaFieldsAt) return 0;
  ZdaFields z{};
  // A year before kReceiverFirstValidYear is refused, so such a date never reaches
  // SetReceiverTime.
  if (!ReadZda(frame.data + kZdaFieldsAt, z) || z.year < kReceiverFirstValidYear) return 0;
  int16_t week = 0;
  double seconds = 0.0;
  CalendarToGpsTime(z.year, z.month, z.day, z.hours, z.minutes, z.seconds, week, seconds);
  UtcToGps(week, seconds);
  return SetReceiverTime(week, seconds) ? 1 : 0;
}

uint8_t ReceiverCommander::OnIdleTick() {
  if (state_.load() != kCommanderConfigured) return 0;
  uint32_t pending = kPendingObservationReset;
  // The exchange claims the request once, and only if it is the reset. A request made before setup
  // is done stays pending until a later tick. Returning 1 afterwards skips the later idle handlers
  // for this tick.
  if (!PendingReceiverCommand.compare_exchange_strong(pending, kNoPendingReceiverCommand)) return 0;
  ClearObservationIndicatorValues();
  Write(kReceiverObservationResetCommand);
  return 1;
}

}  // namespace ostrel
