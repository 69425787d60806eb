/*
 * Keeps two linked lists of alarm records: the alarms now in force, and copies waiting to be
 * shown. A raiser builds its text and, unless the alarm is listed already, makes a record that is
 * first posted to the alarm list and then copied to the pending list. The display side takes the
 * copies from the front and owns them from then on. Because the pending records are separate
 * copies, removing or evicting a listed alarm never invalidates one that waits for display. The
 * global data lock guards both lists and is taken again in nested calls, so it must stay
 * recursive.
 */
#include "frame/device/alarms.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "frame/device/alarms_distances.h"
#include "frame/base/critical_section.h"
#include "frame/settings/settings_store.h"
#include "frame/language/ui_messages.h"
#include "frame/language/text_cut.h"
#include "frame/texts/text_ids.h"
#include "frame/time/gps_clock.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

constexpr size_t kArrivalNameLength = 8;
constexpr size_t kArrivalMessageLength = 30;

// Each list owns its records. A record has a single link, so it can be in one list at a time.
AlarmRecord* alarmHead = nullptr;
AlarmRecord* pendingHead = nullptr;

// Unlinks record from the list at head; false when it is not there.
bool Unlink(AlarmRecord*& head, const AlarmRecord* record) {
  // Walks the links rather than the records, so removing the head needs no special case.
  for (AlarmRecord** link = &head; *link; link = &(*link)->next) {
    if (*link == record) {
      *link = record->next;
      return true;
    }
  }
  return false;
}

void Append(AlarmRecord*& head, AlarmRecord* record) {
  AlarmRecord** link = &head;
  while (*link) link = &(*link)->next;
  record->next = nullptr;
  *link = record;
}

int Count(const AlarmRecord* head) {
  int n = 0;
  for (; head; head = head->next) ++n;
  return n;
}

// The head moves on before each delete, so the list is never left pointing at a deleted record.
void DeleteAll(AlarmRecord*& head) {
  while (AlarmRecord* record = head) {
    head = record->next;
    record->next = nullptr;
    delete record;
  }
}

AlarmRecord* FindKind(AlarmRecord* head, AlarmKind kind) {
  for (; head; head = head->next) {
    if (head->kind == kind) return head;
  }
  return nullptr;
}

// The template with its first "%s" replaced by value; the template is never
// used as a format, so a text from a custom strings file cannot act on it.
std::string FillPlaceholder(const char* pattern, const std::string& value) {
  // A pattern without "%s" comes back unchanged and the value is left out.
  std::string text = pattern;
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, value);
  return text;
}

// Makes, posts and queues a record; nothing when it cannot be allocated.
AlarmRecord* MakeAlarm(AlarmKind kind, TextId title, const std::string& text) {
  auto* record = new (std::nothrow) AlarmRecord;
  if (!record) return nullptr;
  // Posting hands the record to the alarm list. The callers hold the lock, so no other thread can
  // delete it before it is copied for display.
  record->Init(kind, GetUiMessage(title), text.c_str(), true);
  QueueAlarmDisplay(record);
  return record;
}

// Acts only on a change: raising a listed alarm or clearing an unlisted one does nothing, so a
// raiser may call this at every check. The lock spans the search and the change; otherwise two
// threads could both find no alarm and list it twice. Clearing leaves copies that are already
// pending in their queue.
void SwitchAlarm(AlarmKind kind, bool on, TextId title, const std::string& text) {
  CriticalSectionGuard lock(GlobalDataLock());
  AlarmRecord* listed = FindKind(alarmHead, kind);
  if (listed && !on) {
    RemoveAlarm(listed);
    QueueAlarmDisplay(nullptr);
  } else if (!listed && on) {
    MakeAlarm(kind, title, text);
  }
}

std::string DistanceLabel(int32_t choice) {
  return GetUiMessage(FindAlarmDistance(ReadSetting(setting::DistanceUnits), choice).label);
}

std::string TrimRight(std::string text) {
  // For a text of blanks only, the search gives npos and npos + 1 wraps to 0, so the whole text is
  // erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// The arrival text: the template with the arrival distance, the waypoint's
// name up to its first blank and, when it has one, its message.
std::string ArrivalText(std::string_view name, std::optional<std::string_view> message) {
  std::string text = FillPlaceholder(GetUiMessage(text::kWithinOf), DistanceLabel(ReadSetting(setting::ArrivalAlarmDistance)));
  std::string cutName(name.substr(0, kArrivalNameLength));
  // The explicit length 2 makes the NUL one of the characters searched for. "CAMP 12" gives
  // "CAMP"; a name with neither blank nor NUL is kept whole, as substr accepts npos.
  text += cutName.substr(0, cutName.find_first_of(std::string(" \0", 2)));
  if (message) {
    text += " - ";
    text += CutText(TrimRight(std::string(*message)), kArrivalMessageLength);
  }
  return text;
}

std::string PowerLostText() {
  int16_t week = 0;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  const auto fields = FormatUtcDateTimeFields(week, seconds);
  return std::string(GetUiMessage(text::kPowerLost)) + std::string(&fields[0], 2) + ":" + std::string(&fields[3], 2) +
         std::string(&fields[8], 2);
}

}  // namespace

// Searches the alarm list only, so for a pending copy this does nothing. A pending record must be
// unlinked before it is deleted.
AlarmRecord::~AlarmRecord() {
  CriticalSectionGuard lock(GlobalDataLock());
  Unlink(alarmHead, this);
}

AlarmRecord* AlarmRecord::Init(AlarmKind alarmKind, const char* titleText, const char* bodyText, bool post) {
  CopyCut(title, sizeof title, titleText, kAlarmTitleSize - 1);
  CopyCut(text, sizeof text, bodyText, kAlarmTextSize - 1);
  kind = alarmKind;
  int32_t seconds = 0;
  GetGpsTime(week, seconds);
  time = uint32_t(seconds);
  next = nullptr;
  id = -1;
  // Posting comes last, since other threads can find the record once it is listed.
  if (post) PostAlarm(this);
  return this;
}

bool AlarmRecord::IsSameAlarm(const AlarmRecord& other) const {
  return week == other.week && time == other.time && kind == other.kind &&
         (kind != AlarmKind::kArrival || subject == other.subject);
}

// Week, time, kind and subject go along, so FindSameAlarm can lead from a displayed copy back to
// the listed alarm.
void CopyAlarmRecord(AlarmRecord& to, const AlarmRecord& from) {
  to.time = from.time;
  to.next = nullptr;
  to.subject = from.subject;
  to.week = from.week;
  std::copy(std::begin(from.title), std::end(from.title), to.title);
  std::copy(std::begin(from.text), std::end(from.text), to.text);
  to.kind = from.kind;
  to.id = from.id;
}

void PostAlarm(AlarmRecord* record) {
  if (!record) return;
  CriticalSectionGuard lock(GlobalDataLock());
  if (Count(alarmHead) >= kAlarmListLimit) {
    // Records are appended at the end, so the first arrival found is the oldest. An evicted alarm
    // counts as not listed: if its condition still holds, the next "on" call raises it again.
    AlarmRecord* evicted = FindKind(alarmHead, AlarmKind::kArrival);
    RemoveAlarm(evicted ? evicted : alarmHead);
  }
  Append(alarmHead, record);
}

void RemoveAlarm(AlarmRecord* record) {
  if (!record) return;
  CriticalSectionGuard lock(GlobalDataLock());
  // The destructor takes the lock again and searches the list once more, finding nothing because
  // the record is already unlinked.
  if (Unlink(alarmHead, record)) delete record;
}

void QueueAlarmDisplay(const AlarmRecord* record) {
  if (!record) return;  // the display task needs no signal here
  auto* copy = new (std::nothrow) AlarmRecord;
  if (!copy) return;
  CopyAlarmRecord(*copy, *record);
  CriticalSectionGuard lock(GlobalDataLock());
  // With 32 copies waiting, the oldest is taken out and deleted, leaving 31 before the new one is
  // added.
  if (Count(pendingHead) >= kPendingAlarmLimit) delete TakePendingAlarm();
  Append(pendingHead, copy);
}

void PostArrivalAlarm(int waypointIndex, std::string_view name, std::optional<std::string_view> message) {
  const std::string text = ArrivalText(name, message);
  CriticalSectionGuard lock(GlobalDataLock());
  // The index is narrowed the same way here and when stored below, so the two always compare
  // alike. A waypoint already listed gets no second record and no new copy.
  if (FindAlarm(AlarmKind::kArrival, int16_t(waypointIndex))) return;
  auto* record = new (std::nothrow) AlarmRecord;
  if (!record) return;
  record->Init(AlarmKind::kArrival, GetUiMessage(text::kArrivalCaps), text.c_str(), true);
  // Init sets no subject and has already listed the record. The lock keeps other threads from
  // seeing it without its waypoint, and the subject must be set before the copy is queued.
  record->subject = int16_t(waypointIndex);
  QueueAlarmDisplay(record);
}

void RaiseXteAlarm(bool on) {
  std::string text;
  if (on) text = FillPlaceholder(GetUiMessage(text::kXteExceeds), DistanceLabel(ReadSetting(setting::XteAlarmDistance)));
  SwitchAlarm(AlarmKind::kCrossTrackError, on, text::kXte, text);
}

void RaisePdopAlarm(bool on) {
  std::string text;
  if (on) {
    const float limit = ReadSetting(setting::PdopAlarmLimit);
    // Converting NaN or an out-of-range float to an integer is undefined, so such limits show as
    // 0. Below 2e9 the value fits even a 32-bit long; the fraction is dropped, so 6.5 shows as 6.
    const long whole = std::isfinite(limit) && std::fabs(limit) < 2e9f ? long(limit) : 0;
    text = std::string(GetUiMessage(text::kPdopExceeds)) + " " + std::to_string(whole);
  }
  SwitchAlarm(AlarmKind::kPdop, on, text::kAlarmPdop, text);
}

void SetLowMemoryAlarm(bool on) {
  SwitchAlarm(AlarmKind::kLowDataMemory, on, text::kAlarmAlarm, on ? GetUiMessage(text::kLowMemory) : "");
}

void SetOutOfMemoryAlarm(bool on) {
  SwitchAlarm(AlarmKind::kOutOfDataMemory, on, text::kAlarmAlarm, on ? GetUiMessage(text::kOutOfMemory) : "");
}

void SetPoorCoverageAlarm(bool on) {
  SwitchAlarm(AlarmKind::kPoorCoverage, on, text::kGps, on ? GetUiMessage(text::kPoorCoverage) : "");
}

void SetLowBatteryAlarm(bool on) {
  SwitchAlarm(AlarmKind::kLowBattery, on, text::kBattery, on ? GetUiMessage(text::kLowBattery) : "");
}

// The text is built on each "on" call but dropped while the alarm is listed, so the time shown
// stays that of the first call.
void SetPowerLostAlarm(bool on) {
  SwitchAlarm(AlarmKind::kPowerLost, on, text::kPowerCaps, on ? PowerLostText() : "");
}

// While the alarm is listed, a call with another file name changes nothing; the first name stays
// until the alarm is cleared.
void SetFileTransferAlarm(bool on, const char* fileName) {
  std::string text;
  if (on) text = std::string(fileName ? fileName : "") + " " + GetUiMessage(text::kFileTransfer);
  SwitchAlarm(AlarmKind::kFileTransfer, on, text::kFileXfer, text);
}

void SetLossOfLockAlarm(bool on) {
  SwitchAlarm(AlarmKind::kLossOfLock, on, text::kAlarmCaps, on ? GetUiMessage(text::kLossOfLock) : "");
}

void SetMemorySaveAlarm(bool on) {
  std::string text;
  if (on) text = std::string(GetUiMessage(text::kErrorWritingFile)) + " MEMORY.DAT";
  SwitchAlarm(AlarmKind::kMemorySaveFailed, on, text::kFileError, text);
}

void SetAnchorAlarm(bool on) {
  std::string text;
  if (on) text = FillPlaceholder(GetUiMessage(text::kMovedFromAnchor), DistanceLabel(ReadSetting(setting::AnchorAlarmDistance)));
  SwitchAlarm(AlarmKind::kAnchor, on, text::kAnchorCaps, text);
}

// Unlike the switched alarms, a repeated call queues another copy of the one listed record, which
// keeps its first time stamp.
void ShowNoSdCardAlarm() {
  CriticalSectionGuard lock(GlobalDataLock());
  if (const AlarmRecord* listed = FindKind(alarmHead, AlarmKind::kNoSdCard)) {
    QueueAlarmDisplay(listed);
    return;
  }
  MakeAlarm(AlarmKind::kNoSdCard, text::kAlarmAlarmCaps, GetUiMessage(text::kNoSdCardLoggedToInternalMemory));
}

void AlarmHook() {}

// Takes no lock: the caller must hold it for as long as it follows the records, as another thread
// could delete them.
AlarmRecord* AlarmListHead() { return alarmHead; }
AlarmRecord* PendingAlarmListHead() { return pendingHead; }

// The lock ends with the call, so a caller that uses the returned record must hold the lock
// itself.
AlarmRecord* FindAlarm(AlarmKind kind, int16_t subject) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (AlarmRecord* record = alarmHead; record; record = record->next) {
    if (record->kind == kind && (kind != AlarmKind::kArrival || record->subject == subject)) return record;
  }
  return nullptr;
}

AlarmRecord* FindSameAlarm(const AlarmRecord& like) {
  CriticalSectionGuard lock(GlobalDataLock());
  for (AlarmRecord* record = alarmHead; record; record = record->next) {
    if (record->IsSameAlarm(like)) return record;
  }
  return nullptr;
}

// The caller owns the result and must delete it.
AlarmRecord* TakePendingAlarm() {
  CriticalSectionGuard lock(GlobalDataLock());
  AlarmRecord* record = pendingHead;
  if (record) {
    pendingHead = record->next;
    record->next = nullptr;
  }
  return record;
}

int AlarmListCount() {
  CriticalSectionGuard lock(GlobalDataLock());
  return Count(alarmHead);
}

int PendingAlarmCount() {
  CriticalSectionGuard lock(GlobalDataLock());
  return Count(pendingHead);
}

bool IsAlarmActive(AlarmKind kind) {
  CriticalSectionGuard lock(GlobalDataLock());
  return FindKind(alarmHead, kind) != nullptr;
}

// Counts copies still in the queue, not raises over time: the number falls as copies are taken or
// dropped.
int AlarmRaiseCount(AlarmKind kind) {
  CriticalSectionGuard lock(GlobalDataLock());
  int n = 0;
  for (const AlarmRecord* record = pendingHead; record; record = record->next) n += record->kind == kind;
  return n;
}

// One lock spans both lists, so no other thread can add an alarm between the two steps.
// RemoveAlarm unlinks the head on each pass, which ends the loop.
void ResetAlarms() {
  CriticalSectionGuard lock(GlobalDataLock());
  DeleteAll(pendingHead);
  while (alarmHead) RemoveAlarm(alarmHead);
}

}  // namespace ostrel
