/*
 * Converts between track log points and TRK sentences in both directions. Sending walks the log
 * from the oldest slot to the newest, formats a slot into a local buffer and waits for its
 * acknowledgement before going on. Receiving parses into a temporary point whose time starts from
 * the GPS clock, moves it to a date if one came, and appends it under the global data lock.
 * Altitudes on the line are relative to the geoid while the log stores heights with the geoid
 * height added, so the two paths apply opposite corrections.
 */
#include "comm/pclink/pc_link_track.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "comm/nmea/nmea_fields.h"
#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "frame/base/atomic_section.h"
#include "frame/base/critical_section.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/quick_distance.h"
#include "frame/time/gps_clock.h"
#include "frame/base/gps_time.h"
#include "navigation/fix/position_fix.h"
#include "navigation/track/track_log.h"
#include "navigation/track/track_logging.h"
#include "frame/time/utc_time.h"

namespace ostrel {
namespace {

// Limits the rounded altitude before it is cast to int32_t, so 123456 goes out as 99999.
constexpr double kHighestTrackAltitude = 99999.0;
constexpr int kTrackTimeDecimals = 2;
constexpr char kTrackDateMode = '2';
constexpr size_t kTextFieldBytes = 8;
constexpr int kTrackDateDigits = 6;
constexpr int kFieldsBeforeDate = 6;  // a seventh field read is the date

// The fields of a received TRK sentence.
struct ReceivedTrackPoint {
  double latitude = 0.0;
  double longitude = 0.0;
  int32_t altitude = 0;
  uint16_t week = 0;
  double secondsOfWeek = 0.0;
  char status[kTextFieldBytes] = {};
  char empty[kTextFieldBytes] = {};  // the sent date format has ",A,," before the date
  char date[kTextFieldBytes] = {};
};

// PlaceOnDate indexes six characters and subtracts '0' without checks, so this test must come
// first. "070524" passes; "7524" fails on its length.
bool IsDateText(const char* text) {
  if (std::strlen(text) != kTrackDateDigits) return false;
  return std::all_of(text, text + kTrackDateDigits, [](char c) { return c >= '0' && c <= '9'; });
}

// Puts the UTC time of day of the point's GPS time on the UTC date ddmmyy
// (years from 2000).
bool PlaceOnDate(const char* date, ReceivedTrackPoint& point) {
  // Reads two digits at an offset: "070524" gives day 7, month 5 and year 2024.
  auto two = [date](int i) { return (date[i] - '0') * 10 + (date[i + 1] - '0'); };
  const int day = two(0), month = two(2), year = 2000 + two(4);
  if (day < 1 || day > 31 || month < 1 || month > 12) return false;
  int16_t week = static_cast<int16_t>(point.week);
  double seconds = point.secondsOfWeek;
  // The time of day must be taken in UTC, because GPS time runs ahead by the leap seconds and can
  // already be on the next day. A UTC second of week of 190000.5 leaves 17200.5 after whole days
  // are removed.
  GpsToUtc(week, seconds);
  const double secondsOfDay = std::fmod(seconds, kSecondsPerDay);
  CalendarToGpsTime(year, month, day, 0, 0, secondsOfDay, week, seconds);
  // CalendarToGpsTime has overwritten week and seconds with the UTC moment on the new date; the
  // log keeps GPS time, so the leap seconds go back in.
  UtcToGps(week, seconds);
  point.week = static_cast<uint16_t>(week);
  point.secondsOfWeek = seconds;
  return true;
}

// Fills p from the sentence; on false p may be partly written and must be dropped. Week and
// seconds are set from the GPS clock before parsing because the sentence carries only a time of
// day, which the Time target combines with them.
bool ReadReceivedTrackPoint(const char* fields, ReceivedTrackPoint& p) {
  int16_t week = 0;
  uint32_t msCount = 0;
  GetGpsTimeExact(week, p.secondsOfWeek, msCount);
  p.week = static_cast<uint16_t>(week);
  const PcLinkTarget targets[] = {
      PcLinkTarget::Double(p.latitude), PcLinkTarget::Double(p.longitude),
      PcLinkTarget::Int32(p.altitude),  PcLinkTarget::Time(p.week, p.secondsOfWeek),
      PcLinkTarget::Text(p.status, sizeof p.status), PcLinkTarget::Text(p.empty, sizeof p.empty),
      PcLinkTarget::Text(p.date, sizeof p.date),
  };
  const int read = ParsePcLinkSentence(fields, kTrackSentenceReadFormat, targets);
  // Latitude and longitude are the only fields a point cannot do without.
  if (read < 2) return false;
  if (!PcLinkPositionHolds(p.latitude, p.longitude)) return false;
  // Six fields or fewer mean a point without a date, which is accepted. Once a seventh is read it
  // has to be a valid date, or the whole point is refused.
  if (read <= kFieldsBeforeDate) return true;
  return IsDateText(p.date) && PlaceOnDate(p.date, p);
}

// Appends the point when the log is empty or the point lies farther than
// the spacing from the newest one (QuickDistance already scales the
// longitude difference by the cosine of the latitude).
void AppendReceivedPoint(const PositionFix& fix) {
  // Held from reading the head to the append, so the point measured against is still the newest
  // when the new one goes in.
  CriticalSectionGuard lock(GlobalDataLock());
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  if (count == 0) {
    track_log::Append(fix, 0.0f);
    return;
  }
  TrackPoint newest{};
  GetTrackPoint(newest, head);
  const float d = QuickDistance(fix.latitude, fix.longitude, newest.latitude, newest.longitude);
  // Written as a negation so that a NaN distance is refused too. Exactly 18.52 m is refused, 20 m
  // is logged.
  if (!(d > kReceivedTrackPointSpacing)) return;
  track_log::Append(fix, track_log::LengthAfterAppending(d));
}

}  // namespace

int FormatTrackSentence(int point, char* buffer, size_t& length, int mode) {
  length = 0;
  TrackPoint p{};
  if (GetTrackPoint(p, point < 0 ? point + kTrackPoints : point) == 0) return 0;
  // Undoes the geoid correction that ReceiveTrackPoint adds: a height of 250.4 over a geoid height
  // of 45.0 is sent as 205.
  const double altitude = std::round(double(p.height) - GeoidHeight(p.latitude, p.longitude));
  const int32_t shown = static_cast<int32_t>(std::clamp(altitude, -kHighestTrackAltitude, kHighestTrackAltitude));
  char time[kNmeaTimeTextBytes];
  char date[kNmeaDateTextBytes];
  FormatTimeAndDateText(time, date, p.week, p.secondsOfWeek, kTrackTimeDecimals, true);
  const PcLinkValue values[] = {double(p.latitude), double(p.longitude), shown, time, date};
  const bool withDate = mode == kTrackDateMode;
  // The number of values has to match the conversions of the chosen format: five with the date,
  // four without.
  length = FormatPcLinkSentence(buffer, withDate ? kTrackSentenceDateFormat : kTrackSentenceFormat, kPcLinkTrk,
                                std::span(values, withDate ? 5 : 4));
  return 1;
}

int SendTrack(PcLinkState& state, int mode) {
  int16_t head = 0;
  int16_t count = 0;
  GetTrackHeadAndCount(head, count);
  char sentence[kPcLinkSentenceBytes + 1];
  // Counts back from the newest point: with 3 points the offsets are 2, 1, 0, so the oldest goes
  // first and the head last. An empty log skips the loop and reports the end at once.
  for (int back = count - 1; back >= 0; --back) {
    size_t length = 0;
    // A slot that cannot be read is left out and the upload continues.
    if (FormatTrackSentence(TrackSlotBefore(head, back), sentence, length, mode) == 0) continue;
    if (PcLinkSendSentence(sentence, length, state, true) == 0) return kPcLinkNoReply;
  }
  return kPcLinkEnd;
}

// A point too close to be logged still gets the acknowledgement, so the PC cannot tell it from a
// stored one.
int ReceiveTrackPoint(const char* fields) {
  ReceivedTrackPoint received;
  if (fields == nullptr || !ReadReceivedTrackPoint(fields, received)) return kPcLinkUnable;
  PositionFix fix{};
  fix.latitude = received.latitude;
  fix.longitude = received.longitude;
  fix.secondsOfWeek = received.secondsOfWeek;
  fix.week = static_cast<int16_t>(received.week);
  fix.height = static_cast<float>(received.altitude + GeoidHeight(received.latitude, received.longitude));
  AppendReceivedPoint(fix);
  return kPcLinkAck;
}

}  // namespace ostrel
