// Alarms: short titled messages raised when a condition starts (arrival,
// cross-track error, poor coverage, low battery, lost external power, data
// memory, file transfer, loss of lock, no SD card, a failed save of the
// settings and stores, a position that left the anchor circle) and cleared
// when it ends.
//
// Raised alarms live in AlarmList (at most 10, in raising order); each new
// alarm is also copied into PendingAlarmList, from which the periodic step
// shows one alarm window at a time. Raisers run on the receiver link thread,
// the PC-link worker and the GUI thread, so both lists are read and changed
// only under GlobalDataLock (recursive: a holder may call in again).
//
// Texts are UI messages; title and text are cut to 15 and 63 bytes without
// splitting a two-byte character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ostrel {

enum class AlarmKind : uint32_t {
  kArrival = 1,
  kCrossTrackError = 2,
  kPoorCoverage = 6,
  kLowBattery = 8,
  kPowerLost = 9,
  kLossOfLock = 12,
  kFileTransfer = 15,
  kPowerOffCountdown = 16,  // shown by the power-off window only, never listed
  kPdop = 18,
  kOutOfDataMemory = 19,
  kLowDataMemory = 20,
  kNoSdCard = 21,
  kMemorySaveFailed = 22,  // MEMORY.DAT could not be written
  kAnchor = 23,            // the position moved out of the anchor circle
};

constexpr int kAlarmListLimit = 10;
// The pending copies kept at most; the oldest copy goes first. Bounds the
// list while alarms toggle and no alarm window can open.
constexpr int kPendingAlarmLimit = 32;
constexpr size_t kAlarmTitleSize = 16;
constexpr size_t kAlarmTextSize = 64;

struct AlarmRecord {
  uint32_t time = 0;            // GPS seconds of week when made
  AlarmRecord* next = nullptr;  // next record of the list it is in
  int16_t subject = 0;          // waypoint index of an arrival alarm, else 0
  int16_t week = 0;             // GPS week when made
  char title[kAlarmTitleSize] = {};
  char text[kAlarmTextSize] = {};
  AlarmKind kind = AlarmKind::kArrival;
  int32_t id = -1;

  AlarmRecord() = default;
  AlarmRecord(const AlarmRecord&) = delete;
  AlarmRecord& operator=(const AlarmRecord&) = delete;
  // Takes the record out of AlarmList first when it is there.
  ~AlarmRecord();

  // Copies at most 15 bytes of the title and 63 of the text, sets the kind,
  // stamps the GPS time now, clears next, sets id -1 and, with post, posts
  // the record to AlarmList. Returns this record.
  AlarmRecord* Init(AlarmKind kind, const char* title, const char* text, bool post);
  // Two records are the same alarm when week, time of week and kind agree,
  // and for arrival alarms the waypoint too (two waypoints reached in the
  // same second are two alarms).
  bool IsSameAlarm(const AlarmRecord& other) const;
};

// Copies every field but the link (cleared) into `to`.
void CopyAlarmRecord(AlarmRecord& to, const AlarmRecord& from);

// Appends to AlarmList, which takes ownership. With 10 records listed it
// first deletes the oldest arrival alarm, or the head when there is none.
void PostAlarm(AlarmRecord* record);
// Unlinks and deletes a record of AlarmList; any other record is left alone.
void RemoveAlarm(AlarmRecord* record);
// With a record, queues a copy (next cleared) at the end of
// PendingAlarmList; with null only signals the alarm display.
void QueueAlarmDisplay(const AlarmRecord* record);

// Raisers. Switched alarms: on raises the alarm unless it is listed already;
// off removes it and signals the display.
// The arrival alarm of a waypoint (its index is the alarm's subject): the
// name as stored (up to its first blank or NUL, at most 8 bytes) and, when
// the waypoint has one, its message. The raiser that reads the waypoint
// store is RaiseArrivalAlarm (navigation/guidance/arrival_alarm.h).
void PostArrivalAlarm(int waypointIndex, std::string_view name, std::optional<std::string_view> message);
void RaiseXteAlarm(bool on);
void RaisePdopAlarm(bool on);
void SetLowMemoryAlarm(bool on);
void SetOutOfMemoryAlarm(bool on);
void SetPoorCoverageAlarm(bool on);
void SetLowBatteryAlarm(bool on);
void SetPowerLostAlarm(bool on);
void SetFileTransferAlarm(bool on, const char* fileName);
void SetLossOfLockAlarm(bool on);
// On while the last save of MEMORY.DAT failed: settings and stores changed
// since the previous save would be lost at the next start.
void SetMemorySaveAlarm(bool on);
// The anchor alarm: "MOVED MORE THAN <the anchor row's label> FROM ANCHOR".
void SetAnchorAlarm(bool on);
// Lists a no-SD-card alarm when none is, and queues it for display again on
// every call.
void ShowNoSdCardAlarm();
// Called by a survey screen; does nothing.
void AlarmHook();

// Access for the alarm screens, under GlobalDataLock.
AlarmRecord* AlarmListHead();
AlarmRecord* PendingAlarmListHead();
// The listed alarm of the kind (for arrivals also of the subject), or null.
AlarmRecord* FindAlarm(AlarmKind kind, int16_t subject);
// The first listed record that is the same alarm as `like` (IsSameAlarm),
// or null.
AlarmRecord* FindSameAlarm(const AlarmRecord& like);
// Unlinks the oldest pending copy and hands it to the caller (null when
// none waits).
AlarmRecord* TakePendingAlarm();
int AlarmListCount();
int PendingAlarmCount();

// Takes the lock itself: an alarm of the kind is listed.
bool IsAlarmActive(AlarmKind kind);
// Takes the lock itself: the pending copies of the kind waiting for display.
int AlarmRaiseCount(AlarmKind kind);
// Deletes every listed and pending record (start-up and tests).
void ResetAlarms();

}  // namespace ostrel
