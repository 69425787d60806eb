// The sun's and the moon's altitude and azimuth at a position and instant,
// in whole degrees, for the compass and navigation pages. Low-precision
// series for the ecliptic positions (about 0.01 degree for the sun and some
// tenths of a degree for the moon), a fixed obliquity, the local sidereal
// angle, a refraction term near the horizon and, for the moon, a parallax
// term. The series are evaluated at the day count n = JD - 2451545.0.
#pragma once
#include <cstdint>

namespace ostrel {

struct SunEcliptic {
  double meanLongitudeMinus180;  // degrees
  double meanAnomaly;            // g, radians
  double longitude;              // lambda, radians
  double rightAscension;         // degrees
  double sinDeclination;
  double declination;            // radians
};

struct MoonEcliptic {
  double longitude;           // radians
  double cosLatitude;
  double rightAscension;      // degrees
  double sinDeclination;
  double declination;         // radians
};

struct HorizonPosition {
  int azimuth;      // whole degrees from north through east, 0..360
  double altitude;  // degrees
};

// Which outputs SunMoonAltAz writes.
enum SunMoonMode : int16_t {
  kSunMoonAzimuthsOnly = 0,
  kSunMoonAll = 1,        // both altitudes refracted
  kSunMoonSunOnly = 2,    // sun azimuth and unrefracted altitude
};

struct SunMoonSky {
  int16_t sunAltitude;
  int16_t moonAltitude;
  uint16_t sunAzimuth;
  uint16_t moonAzimuth;
};

// Days since 2000-01-01 (0 on that day), proleptic Gregorian for 1901-2099.
int32_t DayNumber(int16_t year, int16_t month, int16_t day);
// hh.mm as hours: 12.30 gives 12.5.
double HhmmToHours(double x);

SunEcliptic SunPosition(double d);
MoonEcliptic MoonPosition(double d, double sunMeanAnomaly);
HorizonPosition HorizonAltAz(double declination, double hourAngle, double sinDeclination,
                             double cosLat, double sinLat);
// Apparent altitude of a geometric altitude (degrees); none below -0.8333.
double RefractAltitude(double altitude);

// lat, lon radians; timeOfDay is hours x 100 + minutes + seconds / 60 (UTC).
// Writes the outputs of `mode` into sky and leaves the others as they were.
void SunMoonAltAz(double lat, double lon, int16_t year, int16_t month, int16_t day,
                  double timeOfDay, int16_t mode, SunMoonSky& sky);

// All four values, refracted, at a GPS week and seconds of week (the
// calendar on the GPS time scale; the seconds of the UTC offset move the sun
// by well under a tenth of a degree).
void ComputeSunMoonEvents(double lat, double lon, int16_t week, int32_t secondsOfWeek,
                          SunMoonSky& sky);

}  // namespace ostrel
