// gpsd's reports turned into the receiver's messages, for the gpsd bridge:
// a pure function of what gpsd reported (its TPV, SKY and RAW reports, as
// libgps hands them over), with no I/O.
//
// One epoch, when the report has a time (without one there is nothing to
// stamp the messages with, and none go out):
//  - the position sentence (POS): mode '1' when gpsd says the fix is
//    differential, the satellites used, the time, latitude and longitude,
//    height above the ellipsoid, course, speed and the dilutions of
//    precision. A value gpsd did not report, or one the field cannot hold,
//    is an empty field, which the handheld reads as 0: no DOP, no course at
//    rest is ever made up, and no field is written as the handheld would
//    misread it (never "-0.0", never a DOP that rounds to "0.0").
//    Only gpsd's modes 2 (2D) and 3 (3D) are fixes. The satellites used
//    are gpsd's count (GGA's, or its SKY's used satellites of any system),
//    at least the three a 2D fix or the four a 3D fix is made of, so that
//    the handheld never takes a fix for the empty position. The height is
//    the one the report holds, 2D fixes included (the bridge puts there the
//    height gpsd gave, else the one of gpsd's last fix with a height, as a
//    receiver holds its altitude for a 2D fix), or empty, which the
//    handheld takes for a 2D fix without a height. The handheld takes a fix for 2D when
//    its VDOP is 0 and its PDOP is not: a 2D fix goes out without its VDOP
//    and with its PDOP (or, without one, its HDOP: without a height the
//    position's DOP is the horizontal one), a 3D fix with its VDOP, or
//    without its PDOP when gpsd gave no VDOP. Without a fix the sentence is
//    the receiver's empty position: no satellites, no position, which the
//    handheld takes as the fix lost. The vertical velocity is not carried.
//  - one measurement (MCA) per satellite in view that the receiver protocol
//    can name (GPS 1..32, SBAS 33..64 and 120..158 as 33..71; GLONASS,
//    Galileo, BeiDou and the others have no number there): used ones
//    first, then by signal, at most kMostMeasurements. An elevation
//    (0..90) or azimuth the report leaves out or has out of range goes out
//    as 0, which the handheld's satellite page takes for a satellite it
//    cannot place in its sky plot: the satellite still counts for the fix. Its code (pseudorange), carrier
//    phase and Doppler come from gpsd's RAW report of that satellite when
//    there is one, else they are 0 (none). The handheld completes a fix
//    only from four measurements on: a receiver that gives gpsd no view of
//    its satellites (only GGA and RMC: gpsd sends no SKY report) would never
//    give a fix, so with a fix and no SKY report the epoch is filled up to
//    four with stand-ins that name no satellite
//    the handheld lists: number kStandInSatellite (no SBAS number), channel
//    0 (none of the receiver's), no direction, no signal, not used, no
//    code, carrier or Doppler.
//  - with a fix, the binary position (PBN): the GPS time of week and the
//    earth-centred position of latitude, longitude and height (0 when gpsd
//    gave none, as the handheld stores the empty height).
//  - the time and date sentence (ZDA), in UTC.
// No almanac, ephemeris, SBAS or ionosphere data: gpsd reports none.
#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace ostrel::desktop {

// The receiver's most measurements in an epoch (its channels).
inline constexpr size_t kMostMeasurements = 14;
// The fewest measurements with which the handheld completes a fix.
inline constexpr size_t kFewestMeasurementsOfAFix = 4;
// The satellite number of a stand-in measurement: above the GPS numbers and
// past every SBAS one.
inline constexpr int kStandInSatellite = 255;

struct GpsdSatellite {
  int prn = 0;  // gpsd's PRN (NMEA numbering: GPS 1..32, SBAS 33..64 or 120..158)
  double elevationDeg = NAN;
  double azimuthDeg = NAN;
  double signalDbHz = NAN;
  bool used = false;
};

struct GpsdMeasurement {
  int prn = 0;  // numbered as GpsdSatellite::prn
  double pseudorangeM = NAN;
  double carrierCycles = NAN;
  double dopplerHz = NAN;
};

struct GpsdReport {
  int mode = 0;  // gpsd's: 0 not seen, 1 no fix, 2 2D, 3 3D; any other no fix
  bool differential = false;
  int satellitesUsed = -1;  // gpsd's count of the satellites in the fix; -1 not said
  // gpsd gives SKY reports (sky holds the last one's satellites), or may
  // yet; false: it has no satellite view to give, and stand-ins fill a fix.
  bool skyReported = false;
  double utcSeconds = NAN;  // since 1970-01-01 UTC
  int leapSeconds = 0;      // GPS minus UTC; 0 when gpsd did not say
  double latitudeDeg = NAN;
  double longitudeDeg = NAN;
  double heightM = NAN;  // above the ellipsoid
  double speedMps = NAN;
  double courseDeg = NAN;
  double pdop = NAN;
  double hdop = NAN;
  double vdop = NAN;
  std::vector<GpsdSatellite> sky;
  std::vector<GpsdMeasurement> raw;
};

struct ReceiverMessage {
  std::string name;  // the message's short name: "POS", "MCA", "PBN", "ZDA"
  std::string frame;
};

// The epoch's messages, in the receiver's order. defaultLeapSeconds stands
// for GPS minus UTC when the report gives none (the handheld's own value).
std::vector<ReceiverMessage> ReceiverMessagesOf(const GpsdReport& report, int defaultLeapSeconds);

// The receiver's empty position (no fix), stamped with a time of day of
// utcSeconds (since 1970-01-01 UTC; any other value stamps midnight): what
// the bridge sends each second while gpsd reports no fix without a time, or
// is gone.
std::string EmptyPositionOf(double utcSeconds);

// The first GPS week the bridge does not send (its reports give no
// message): the handheld takes a receiver week from 1 to 9999 only.
inline constexpr int kFirstWeekNotCarried = 10000;

// The receiver's number of gpsd's PRN, 0 for a satellite it cannot name.
int ReceiverSatelliteNumber(int prn);

}  // namespace ostrel::desktop
