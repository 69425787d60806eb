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
//    is an empty field, which the handheld reads as 0: no altitude, no DOP,
//    no course at rest is ever made up. The handheld takes a fix for 2D
//    when its VDOP is 0 and its PDOP is not: a 2D fix goes out without its
//    VDOP, and a 3D fix whose VDOP gpsd did not report without its PDOP
//    too. Without a fix (no position, or gpsd's mode below 2D) the sentence
//    is the receiver's empty position: no satellites, no position, which
//    the handheld takes as the fix lost. The vertical velocity is not
//    carried.
//  - one measurement (MCA) per satellite in view that the receiver protocol
//    can name (GPS 1..32, SBAS 33..64 and 120..158 as 33..71; GLONASS,
//    Galileo, BeiDou and the others have no number there) and whose
//    elevation (0..90) and azimuth are known: used ones first, then by
//    signal, at most kMostMeasurements. Its code (pseudorange), carrier
//    phase and Doppler come from gpsd's RAW report of that satellite when
//    there is one, else they are 0 (none).
//  - with a fix, the binary position (PBN): the GPS time of week and the
//    earth-centred position of latitude, longitude and height (0 when gpsd
//    gave none, as the handheld reads the empty height).
//  - the time and date sentence (ZDA), in UTC.
// No almanac, ephemeris, SBAS or ionosphere data: gpsd reports none.
#pragma once
#include <cmath>
#include <string>
#include <vector>

namespace ostrel::desktop {

// The receiver's most measurements in an epoch (its channels).
inline constexpr size_t kMostMeasurements = 14;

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
  int mode = 0;  // gpsd's: 0 not seen, 1 no fix, 2 2D, 3 3D
  bool differential = false;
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

// The receiver's number of gpsd's PRN, 0 for a satellite it cannot name.
int ReceiverSatelliteNumber(int prn);

}  // namespace ostrel::desktop
