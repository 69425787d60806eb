/*
 * Turns one NmeaFixData into sentence text: a builder opens with Begin, adds its fields in wire
 * order and closes with End, whose argument asks for the checksum. Small helpers first bring the
 * values into the range of their fields, so that bad or huge input does not break the layout.
 * Guidance builders return before Begin when there is no navigation solution, which leaves the
 * text empty for the scheduler to drop. Angles stay in radians until Bearing converts them, so the
 * variation is subtracted before that call.
 */
#include "comm/nmea/nmea_output_sentences.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "comm/nmea/nmea_fields.h"
#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "geodesy/earth/magnetic_variation.h"
#include "navigation/stores/route_store.h"
#include "navigation/stores/waypoint_store.h"

namespace ostrel {
namespace {

constexpr double kKnotsPerMps = 1.9438444924406049;
constexpr double kKmhPerMps = 3.6;
// These caps hold a value to its field's width: 99.9 has the four characters of "04.1", 999.9 the
// five of "05.1" and 9.99 the four of "04.2".
constexpr double kLargestSpeed = 99.9;
constexpr double kLargestRmcSpeed = 999.9;
constexpr double kLargestDistance = 999.9;
constexpr double kLargestCrossTrack = 9.99;
constexpr double kLargestDop = 99.9;
constexpr double kStillKnots = 0.2;

// A finite value held within 0..limit.
double Held(double value, double limit) {
  // NaN and both infinities give 0, so positive infinity does not end up at the limit.
  if (!std::isfinite(value) || value < 0.0) return 0.0;
  return std::min(value, limit);
}

double Knots(double mps) { return Held(mps * kKnotsPerMps, 1e6); }
double NauticalMiles(double metres) { return Held(metres / kMetresPerNauticalMile, 1e6); }
double Tenths(double value) { return std::round(value * 10.0) / 10.0; }

// Takes and returns radians, east positive, so it can be subtracted directly from a true bearing.
double VariationAt(double latitude, double longitude) {
  return MagneticVariation(static_cast<float>(latitude), static_cast<float>(longitude));
}

// Degrees 0..360 of a bearing in radians; one that rounds to 360 with the
// decimals written becomes 0.
double Bearing(double radians, int decimals) {
  // 359.6 degrees written without decimals would round to 360 and so becomes 0; written with one
  // decimal it stays 359.6.
  double degrees = RadiansToDegrees360(radians);
  RoundsUpTo(degrees, 360.0, decimals);
  return degrees;
}

// Only a fresh fix with nearLeg exactly 1 gives 'A'. A stale fix turns the guidance to 'V' even
// though the solution is valid.
char NavStatus(const NmeaFixData& d) { return d.nav.nearLeg == 1 && !d.stale ? 'A' : 'V'; }
char Steer(const NmeaFixData& d) { return d.nav.sideMatchesPassed == 1 ? 'L' : 'R'; }
char Flag(uint8_t field) { return field == 1 ? 'A' : 'V'; }
// The field has no sign: Steer gives the side, and a negative error would be held to 0.
double CrossTrack(const NmeaFixData& d) {
  return Held(NauticalMiles(d.nav.crossTrackError), kLargestCrossTrack);
}
// The leg index counts from 0, so the first leg sends 1.
int DestinationNumber(const NmeaFixData& d) { return d.nav.legIndex + 1; }

void Position(NmeaSentenceText& out, double latitude, double longitude, int decimals) {
  // The room asked for covers the longer form with height, so this shorter one fits. When Room
  // gives null, nothing is written or committed.
  if (char* p = out.Room(kNmeaPositionMaxChars)) {
    out.Commit(WriteNmeaPositionShort(latitude, longitude, decimals, p));
  }
}

void UtcTime(NmeaSentenceText& out, const PositionFix& fix, int decimals) {
  if (char* p = out.Room(kNmeaTimeMaxChars)) {
    out.Commit(FormatNmeaDateTime(fix.week, fix.secondsOfWeek, true, decimals, p));
  }
}

void NameField(NmeaSentenceText& out, const char (&name)[8]) {
  char text[8];
  // Zero bytes become blanks so that the field keeps its 8 characters; the copy has no terminator,
  // hence the explicit length below.
  for (int i = 0; i < 8; ++i) text[i] = name[i] == '\0' ? ' ' : name[i];
  out.TextField(std::string_view(text, 8));
}

}  // namespace

void GetLegWaypointNames(const NavSolution& nav, char (&origin)[8], char (&destination)[8]) {
  // Both names are blanked first, so every early return leaves valid fields, and a single name
  // that cannot be read stays blank while the other is filled in.
  std::memset(origin, ' ', sizeof origin);
  std::memset(destination, ' ', sizeof destination);
  // targetKind doubles as the route number: 0 to kRouteCount - 1 is a route, anything else has no
  // leg to look up.
  if (nav.targetKind < 0 || nav.targetKind >= kRouteCount) return;
  LegRecord leg{};
  RoutePointRef from{}, to{};
  if (!RouteStore::GetLeg(nav.targetKind, nav.legIndex, leg, from, to)) return;
  char name[kWaypointNameLength];
  if (WaypointStore::GetName(from.waypoint, name)) std::memcpy(origin, name, sizeof origin);
  if (WaypointStore::GetName(to.waypoint, name)) std::memcpy(destination, name, sizeof destination);
}

void BuildVtgSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  const double knots = Knots(d.velocity.speed);
  const double variation = VariationAt(d.fix.latitude, d.fix.longitude);
  // At rest the true course is 0, but the magnetic one is still corrected: with 10 degrees east
  // variation the sentence says 000 true and 350 magnetic.
  const double course = knots <= kStillKnots ? 0.0 : d.velocity.course;
  out.Begin("$GPVTG");
  out.Field(knots <= kStillKnots ? 0.0 : Bearing(course, 0), "03");
  out.Field('T');
  out.Field(Bearing(course - variation, 0), "03");
  out.Field('M');
  out.Field(Held(knots, kLargestSpeed), "04.1");
  out.Field('N');
  // Capped apart from the knots: at 60 knots the first field says 60.0 while this one, at 111
  // km/h, is already held at 99.9.
  out.Field(Held(d.velocity.speed * kKmhPerMps, kLargestSpeed), "04.1");
  out.Field('K');
  out.End(false);
}

void BuildBwcSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  // Stricter than the other guidance sentences: away from the leg they go out with status 'V',
  // while this one is not sent at all.
  if (!d.navValid || d.nav.nearLeg != 1) return;
  const double variation = VariationAt(d.fix.latitude, d.fix.longitude);
  // This comma and the one that Position writes first leave an empty field where the sentence has
  // its time.
  out.Begin("$GPBWC,");
  Position(out, d.nav.destinationLatitude, d.nav.destinationLongitude, 2);
  out.Field(Bearing(d.nav.bearing, 0), "03");
  out.Field('T');
  out.Field(Bearing(d.nav.bearing - variation, 0), "03");
  out.Field('M');
  out.Field(Held(NauticalMiles(d.nav.distance), kLargestDistance), "05.1");
  out.Field('N');
  out.Field(DestinationNumber(d), "03");
  out.End(false);
}

void BuildShortGllSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  out.Begin("$GPGLL");
  Position(out, d.fix.latitude, d.fix.longitude, 2);
  out.End(false);
}

void BuildApaSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  if (!d.navValid) return;
  const double legVariation = VariationAt(d.nav.startLatitude, d.nav.startLongitude);
  out.Begin("$GPAPA");
  out.Field(NavStatus(d));
  // The format has two status fields; both carry the same value.
  out.Field(NavStatus(d));
  out.Field(CrossTrack(d), "04.2");
  out.Field(Steer(d));
  out.Field('N');
  out.Field(Flag(d.nav.within61m));
  out.Field(Flag(d.nav.legEndPassed));
  out.Field(Bearing(d.nav.desiredTrack - legVariation, 0), "03");
  out.Field('M');
  out.Field(DestinationNumber(d), "03");
  out.End(false);
}

void BuildXteSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  if (!d.navValid) return;
  out.Begin("$GPXTE");
  out.Field(NavStatus(d));
  out.Field(NavStatus(d));
  out.Field(CrossTrack(d), "04.2");
  out.Field(Steer(d));
  out.Field('N');
  out.End(false);
}

void BuildGllSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  out.Begin("$GPGLL");
  Position(out, d.fix.latitude, d.fix.longitude, 4);
  UtcTime(out, d.fix, 3);
  out.Field(d.stale ? 'V' : 'A');
  out.End(true);
}

namespace {

char GgaQuality(const NmeaFixData& d) {
  // Tested first, so a stale fix reports quality 0 even if it was differential.
  if (d.stale) return '0';
  return d.fix.differential != 0 || d.fix.sbas != 0 ? '2' : '1';
}

void HdopField(NmeaSentenceText& out, double hdop) {
  // Rounded before the format is chosen: 9.96 becomes 10.0 and takes the wider code, and 99.96
  // becomes 100.0 and is sent as 99.9.
  const double tenths = Tenths(Held(hdop, 1e6));
  if (tenths > kLargestDop) {
    out.Append(",99.9");
  } else {
    out.Field(tenths, tenths > 9.9 ? "4.1" : "3.1");
  }
}

}  // namespace

void BuildGgaSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  out.Begin("$GPGGA");
  UtcTime(out, d.fix, 2);
  Position(out, d.fix.latitude, d.fix.longitude, 4);
  out.Field(GgaQuality(d));
  out.Field(d.fix.satellitesUsed, "02");
  HdopField(out, d.fix.hdop);
  // A fix without a height has an empty altitude, its unit still given.
  if (d.fix.noHeight != 0) {
    out.Append(',');
  } else {
    // Taking off the geoid height turns a height above the ellipsoid into one above mean sea
    // level: 250 m with a geoid height of 47 m gives 203.
    out.Field(d.fix.height - GeoidHeight(d.fix.latitude, d.fix.longitude), "05");
  }
  out.Field('M');
  // Leaves geoid separation, its unit, the age of the differential data and the station empty.
  out.Append(",,,,");
  out.End(true);
}

void BuildRmbSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  if (!d.navValid) return;
  char origin[8], destination[8];
  GetLegWaypointNames(d.nav, origin, destination);
  out.Begin("$GPRMB");
  out.Field(NavStatus(d));
  out.Field(CrossTrack(d), "04.2");
  out.Field(Steer(d));
  NameField(out, origin);
  NameField(out, destination);
  Position(out, d.nav.destinationLatitude, d.nav.destinationLongitude, 4);
  out.Field(Held(NauticalMiles(d.nav.distance), kLargestDistance), "05.1");
  out.Field(Bearing(d.nav.bearing, 0), "03");
  // Knots holds a negative speed along the leg at 0, so moving away from the destination is sent
  // as 0.
  out.Field(Held(Knots(d.nav.speedAlongLeg), kLargestRmcSpeed), "05.1");
  out.Field(Flag(d.nav.within61m));
  out.End(true);
}

void BuildRmcSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  char time[kNmeaTimeTextBytes], date[kNmeaDateTextBytes];
  // Time and date come from one call so that they turn over together: 23:59:59.996 rounds to
  // 000000.00 and carries the next day's date.
  FormatTimeAndDateText(time, date, d.fix.week, d.fix.secondsOfWeek, 2, true);
  const double knots = Knots(d.velocity.speed);
  const double variation = VariationAt(d.fix.latitude, d.fix.longitude) * kRadToDeg;
  // The comma belongs to the opening because Append, unlike Field, adds none before the time.
  out.Begin("$GPRMC,");
  out.Append(time);
  out.Field(d.stale ? 'V' : 'A');
  Position(out, d.fix.latitude, d.fix.longitude, 6);
  if (knots > kLargestSpeed) {
    out.Field(Held(knots, kLargestRmcSpeed), "05.1");
  } else {
    out.Field(knots, "04.1");
  }
  // Exactly 0.2 knots still gives a course here, whereas VTG already counts it as standing still.
  out.Field(knots < kStillKnots ? 0.0 : Bearing(d.velocity.course, 1), "05.1");
  out.Append(',');
  out.Append(date);
  // The sign goes into the letter: -3 degrees is sent as 3 and 'W'; zero counts as 'E'.
  out.Field(std::fabs(variation), "02");
  out.Field(variation < 0.0 ? 'W' : 'E');
  out.End(true);
}

namespace {

// Sends up to 999.9 nautical miles, where the other sentences stop at 9.99. The rounded value
// picks the width, so 9.96 is treated as 10.0 and takes the four-character code.
void ApbCrossTrack(NmeaSentenceText& out, double nauticalMiles) {
  const double tenths = Tenths(nauticalMiles);
  if (tenths <= 9.9) {
    out.Field(tenths, "03.1");
  } else if (tenths <= 99.9) {
    out.Field(tenths, "4.1");
  } else if (tenths <= kLargestDistance) {
    out.Field(tenths, "5.1");
  } else {
    out.Append(",999.9");
  }
}

}  // namespace

void BuildApbSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  if (!d.navValid) return;
  const bool magnetic = ReadSetting(setting::NorthReference) == 1;
  const char reference = magnetic ? 'M' : 'T';
  double legTrack = d.nav.desiredTrack;
  double bearing = d.nav.bearing;
  // Both angles must change together with the reference letter, which follows each of them in the
  // sentence. Each takes the variation of its own place.
  if (magnetic) {
    legTrack -= VariationAt(d.nav.startLatitude, d.nav.startLongitude);
    bearing -= VariationAt(d.fix.latitude, d.fix.longitude);
  }
  char origin[8], destination[8];
  GetLegWaypointNames(d.nav, origin, destination);
  out.Begin("$GPAPB");
  out.Field(NavStatus(d));
  out.Field('A');
  ApbCrossTrack(out, NauticalMiles(d.nav.crossTrackError));
  out.Field(Steer(d));
  out.Field('N');
  out.Field(d.nav.within61m == 1 ? 'A' : '\0');
  out.Field(d.nav.legEndPassed == 1 ? 'A' : '\0');
  out.Field(Bearing(legTrack, 1), "05.1");
  out.Field(reference);
  NameField(out, destination);
  out.Field(Bearing(bearing, 1), "05.1");
  out.Field(reference);
  // Two empty fields: the heading to steer and its reference.
  out.Append(",,");
  out.End(true);
}

namespace {

void DopField(NmeaSentenceText& out, double dop) {
  const double held = Held(dop, 1e6);
  // The rounded value is compared, so 99.96, which would print as 100.0, is sent as 99.9.
  if (Tenths(held) > kLargestDop) {
    out.Append(",99.9");
  } else {
    out.Field(held, "04.1");
  }
}

}  // namespace

void BuildGsaSentence(const NmeaFixData& d, NmeaSentenceText& out) {
  constexpr int kGsaSatellites = 12;
  out.Begin("$GPGSA");
  out.Field(ReadSetting(setting::ElevationMode) != 0 ? 'M' : 'A');
  const bool fixed = d.fix.valid != 0 && (d.fix.fixMode == 2 || d.fix.fixMode == 3) && !d.stale;
  if (!fixed) {
    // Mode 1 means no fix; the satellite and DOP fields follow empty, so the sentence keeps its
    // field count.
    out.Append(",1,,,,,,,,,,,,,,,");
    out.End(true);
    return;
  }
  out.Field(static_cast<char>('0' + d.fix.fixMode));
  // Bounded by the satellites used, the twelve fields of the sentence and the size of the array,
  // so neither the loop nor the read runs over. Slots without a satellite are sent empty.
  const int used = std::min<int>({d.fix.satellitesUsed, kGsaSatellites,
                                  static_cast<int>(sizeof d.fix.satellites)});
  for (int i = 0; i < kGsaSatellites; ++i) {
    if (i < used) {
      out.Field(d.fix.satellites[i], "02");
    } else {
      out.Append(',');
    }
  }
  DopField(out, d.fix.pdop);
  DopField(out, d.fix.hdop);
  // A 2D fix leaves the vertical DOP empty.
  if (d.fix.fixMode == 3) {
    DopField(out, d.fix.vdop);
  } else {
    out.Append(',');
  }
  out.End(true);
}

}  // namespace ostrel
