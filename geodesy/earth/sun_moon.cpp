/*
 * Finds where the sun and moon stand in the sky from a day count. Series give the ecliptic
 * longitude, which is turned into right ascension and declination; the local sidereal angle minus
 * right ascension is the hour angle that HorizonAltAz needs. The sun comes first, because its mean
 * longitude supplies the sidereal angle and its mean anomaly enters the moon's series. Units are
 * mixed: right ascension and hour angle are in degrees, declination and latitude in radians.
 */
#include "geodesy/earth/sun_moon.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "frame/base/gps_time.h"

namespace ostrel {
namespace {

constexpr double kCosObliquity = 0.91775;
constexpr double kSinObliquity = 0.39715;
constexpr double kRefractionFloor = -0.8333333333333334;
constexpr double kMoonParallax = 0.95;  // degrees at the horizon

double ReduceDegrees(double angle) {
  // trunc keeps the sign, so -390 becomes -30 here and 330 on return.
  angle -= 360.0 * std::trunc(angle / 360.0);
  return angle < 0.0 ? angle + 360.0 : angle;
}

// Rounding can carry a computed sine slightly past 1, where asin would return NaN.
double SafeAsin(double x) { return std::asin(std::clamp(x, -1.0, 1.0)); }

int16_t RoundedDegrees(double value) { return static_cast<int16_t>(std::round(value)); }

}  // namespace

int32_t DayNumber(int16_t year, int16_t month, int16_t day) {
  int32_t y = year, m = month;
  // The divisions must stay integer divisions. For 2000-01-01: 734000 - 3500 + 30 + 1 - 730531 =
  // 0.
  return 367 * y - (7 * (y + (m + 9) / 12)) / 4 + (275 * m) / 9 + day - 730531;
}

double HhmmToHours(double x) {
  double whole = std::trunc(x);
  return whole + (x - whole) * 10.0 / 6.0;
}

SunEcliptic SunPosition(double d) {
  SunEcliptic sun{};
  double l = ReduceDegrees(280.46 + 0.98565 * d);
  sun.meanAnomaly = (357.5 + 0.9856 * d) * kDegToRad;
  sun.longitude = (l + 1.91 * std::sin(sun.meanAnomaly)) * kDegToRad;
  sun.rightAscension = std::atan(kCosObliquity * std::tan(sun.longitude)) * kRadToDeg;
  // atan covers only -90 to 90 degrees; a negative cosine means the longitude lies in the opposite
  // half circle, hence the added 180.
  if (std::cos(sun.longitude) < 0.0) sun.rightAscension += 180.0;
  sun.sinDeclination = kSinObliquity * std::sin(sun.longitude);
  sun.declination = SafeAsin(sun.sinDeclination);
  sun.meanLongitudeMinus180 = l - 180.0;
  return sun;
}

MoonEcliptic MoonPosition(double d, double g) {
  double l = ReduceDegrees(218.32 + 13.1764 * d);
  double m = (134.96 + 13.06499 * d) * kDegToRad;
  double f = (93.27 + 13.22935 * d) * kDegToRad;
  double e2 = (235.7 + 24.3815 * d) * kDegToRad;
  MoonEcliptic moon{};
  moon.longitude = (l + (6.29 - 1.27 * std::cos(e2) + 0.43 * std::cos(m)) * std::sin(m) +
                    (0.66 + 1.27 * std::cos(m)) * std::sin(e2) - 0.19 * std::sin(g) -
                    0.23 * std::sin(f) * std::cos(f)) *
                   kDegToRad;
  double beta = ((0.56 * std::sin(m) + 0.17 * std::sin(e2)) * std::cos(f) +
                 (5.13 - 0.17 * std::cos(e2)) * std::sin(f)) *
                kDegToRad;
  moon.cosLatitude = std::cos(beta);
  double p = std::cos(moon.longitude) * moon.cosLatitude;
  double q = moon.cosLatitude * std::sin(moon.longitude);
  moon.rightAscension = std::atan((kCosObliquity * q - kSinObliquity * std::sin(beta)) / p) * kRadToDeg;
  // p carries the sign of the cosine of the right ascension, so it settles the half circle as for
  // the sun.
  if (p < 0.0) moon.rightAscension += 180.0;
  moon.sinDeclination = kCosObliquity * std::sin(beta) + kSinObliquity * q;
  moon.declination = SafeAsin(moon.sinDeclination);
  return moon;
}

HorizonPosition HorizonAltAz(double declination, double hourAngle, double sinDeclination,
                             double cosLat, double sinLat) {
  double h = hourAngle * kDegToRad;
  double cosDec = std::cos(declination);
  double k = sinDeclination * cosLat - sinLat * std::cos(h) * cosDec;
  // atan2 gives atan(y / k), plus 180 for k < 0, without dividing by zero.
  double azimuth = std::atan2(-std::sin(h) * cosDec, k) * kRadToDeg;
  if (azimuth < 0.0) azimuth += 360.0;
  // An azimuth of 359.5 or more rounds to 360 and is not wrapped to 0.
  return {static_cast<int>(std::round(azimuth)),
          SafeAsin(cosLat * std::cos(h) * cosDec + sinDeclination * sinLat) * kRadToDeg};
}

double RefractAltitude(double h) {
  // Returning early also keeps h well away from -4.42, where the inner division would fail. At h =
  // 0 the term adds about 0.49 degree.
  if (h < kRefractionFloor) return h;
  return h + 0.016666666666666666 / std::tan((h + 8.6 / (h + 4.42)) * kDegToRad);
}

void SunMoonAltAz(double lat, double lon, int16_t year, int16_t month, int16_t day,
                  double timeOfDay, int16_t mode, SunMoonSky& sky) {
  double sinLat = std::sin(lat);
  double cosLat = std::cos(lat);
  // 1230 becomes 12.30, then 12.5 hours, then 0.5208 of a day.
  double dayFraction = HhmmToHours(timeOfDay * 0.01) / 24.0;
  // DayNumber counts from midnight but the series count from noon, hence the half day: noon on
  // 2000-01-01 gives d = 0.
  double d = DayNumber(year, month, day) - 0.5 + dayFraction;
  SunEcliptic sun = SunPosition(d);
  // Left unreduced, since the hour angle is used only inside sine and cosine.
  double sidereal = 360.0 * dayFraction + sun.meanLongitudeMinus180 + lon * kRadToDeg;

  HorizonPosition sunSky =
      HorizonAltAz(sun.declination, sidereal - sun.rightAscension, sun.sinDeclination, cosLat, sinLat);
  sky.sunAzimuth = static_cast<uint16_t>(sunSky.azimuth);
  if (mode == kSunMoonSunOnly) {
    sky.sunAltitude = RoundedDegrees(sunSky.altitude);
    return;
  }
  if (mode == kSunMoonAll) sky.sunAltitude = RoundedDegrees(RefractAltitude(sunSky.altitude));

  MoonEcliptic moon = MoonPosition(d, sun.meanAnomaly);
  HorizonPosition moonSky = HorizonAltAz(moon.declination, sidereal - moon.rightAscension,
                                         moon.sinDeclination, cosLat, sinLat);
  sky.moonAzimuth = static_cast<uint16_t>(moonSky.azimuth);
  if (mode == kSunMoonAll) {
    // Parallax lowers the moon most at the horizon and not at all overhead. It comes before
    // refraction, which depends on the altitude seen by the observer.
    double topocentric = moonSky.altitude - kMoonParallax * std::cos(moonSky.altitude * kDegToRad);
    sky.moonAltitude = RoundedDegrees(RefractAltitude(topocentric));
  }
}

void ComputeSunMoonEvents(double lat, double lon, int16_t week, int32_t secondsOfWeek,
                          SunMoonSky& sky) {
  int year, month, day, hours, minutes;
  double seconds;
  GpsTimeToCalendar(week, secondsOfWeek, year, month, day, hours, minutes, seconds);
  // 14:05:30 gives 1405.5, which HhmmToHours later reads as 14.0917 hours.
  double timeOfDay = hours * 100.0 + minutes + seconds / 60.0;
  SunMoonAltAz(lat, lon, static_cast<int16_t>(year), static_cast<int16_t>(month),
               static_cast<int16_t>(day), timeOfDay, kSunMoonAll, sky);
}

}  // namespace ostrel
