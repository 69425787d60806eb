// Sun and moon altitude and azimuth against libnova (VSOP87 and ELP 2000
// series, topocentric moon, refraction for a standard atmosphere).
#include "geodesy/earth/sun_moon.h"

#include <gtest/gtest.h>
#include <libnova/julian_day.h>
#include <libnova/lunar.h>
#include <libnova/refraction.h>
#include <libnova/solar.h>
#include <libnova/transform.h>

#include <cmath>

#include "geodesy/datums/geodesy_constants.h"

namespace ostrel {
namespace {

// Equatorial radius, used for the moon's parallax.
constexpr double kEarthRadiusKm = 6378.14;
constexpr double kTolerance = 1.5;  // degrees

struct Sky {
  double sunAltitude, sunAzimuth, moonAltitude, moonAzimuth;
};

// libnova counts azimuth from south through west, so half a turn is added: its 270, due east,
// becomes 450 and then 90.
double NorthAzimuth(const ln_hrz_posn& h) { return std::fmod(h.az + 180.0, 360.0); }

// Apparent altitudes (refracted above the horizon only, as ours).
double Apparent(double altitude) {
  // The floor matches the one RefractAltitude is tested for; below it the altitude stays
  // geometric. The other arguments are the air pressure in millibars and the temperature in
  // degrees Celsius.
  return altitude < -0.8333 ? altitude : altitude + ln_get_refraction_adj(altitude, 1010.0, 10.0);
}

Sky Reference(double latDeg, double lonDeg, ln_date date) {
  double jd = ln_get_julian_day(&date);
  // libnova's observer takes the longitude first, the reverse of this function's parameters.
  ln_lnlat_posn observer{lonDeg, latDeg};
  ln_equ_posn equ;
  ln_hrz_posn sun, moon;
  ln_get_solar_equ_coords(jd, &equ);
  ln_get_hrz_from_equ(&equ, &observer, jd, &sun);
  ln_get_lunar_equ_coords(jd, &equ);
  ln_get_hrz_from_equ(&equ, &observer, jd, &moon);
  // libnova gives the moon as seen from the earth's centre. At a distance of 384400 km the
  // parallax is asin(6378.14 / 384400), about 0.95 degrees, a large part of the tolerance if left
  // out.
  double parallax = std::asin(kEarthRadiusKm / ln_get_lunar_earth_dist(jd)) * kRadToDeg;
  // The moon is lowered by the full parallax at the horizon and by nothing at the zenith, hence
  // the cosine.
  double moonTopocentric = moon.alt - parallax * std::cos(moon.alt * kDegToRad);
  // Refraction comes after the parallax because it depends on the altitude at which the observer
  // sees the moon.
  return {Apparent(sun.alt), NorthAzimuth(sun), Apparent(moonTopocentric), NorthAzimuth(moon)};
}

// Folds the difference into half a turn, so that 359 and 1 are 2 degrees apart and not 358.
double AngleGap(double a, double b) { return std::fabs(std::remainder(a - b, 360.0)); }

TEST(SunMoonTest, AltitudeAndAzimuthFollowLibnova) {
  const double sites[][2] = {{47.4, 8.5}, {-33.9, 151.2}, {64.1, -21.9}, {0.3, 32.6},
                             {40.7, -74.0}, {-54.8, -68.3}};
  int checked = 0;
  for (int step = 0; step < 40; ++step) {
    // Spread over 2003 to 2027 and over the hours of the day.
    ln_date date{};
    // Each multiplier shares no factor with its modulus, so a field runs through all its values
    // before one repeats; 40 steps reach every year, month and hour. Days stop at 28 to be valid
    // in any month.
    date.years = 2003 + (step * 7) % 25;
    date.months = 1 + (step * 5) % 12;
    date.days = 1 + (step * 11) % 28;
    date.hours = (step * 7) % 24;
    date.minutes = (step * 17) % 60;
    date.seconds = (step * 13) % 60;
    // Clock time as hours times 100 plus minutes, with seconds as a fraction of a minute: 14:30:30
    // is 1430.5.
    double timeOfDay = date.hours * 100.0 + date.minutes + date.seconds / 60.0;
    for (const auto& site : sites) {
      SunMoonSky ours{};
      SunMoonAltAz(site[0] * kDegToRad, site[1] * kDegToRad, date.years, date.months, date.days,
                   timeOfDay, kSunMoonAll, ours);
      Sky ref = Reference(site[0], site[1], date);
      SCOPED_TRACE(::testing::Message() << date.years << "-" << date.months << "-" << date.days
                                      << " " << timeOfDay << " at " << site[0] << "," << site[1]);
      EXPECT_NEAR(ours.sunAltitude, ref.sunAltitude, kTolerance);
      EXPECT_NEAR(ours.moonAltitude, ref.moonAltitude, kTolerance);
      // Azimuth is ill-defined near the zenith and the nadir.
      if (std::fabs(ref.sunAltitude) < 75) {
        EXPECT_LT(AngleGap(ours.sunAzimuth, ref.sunAzimuth), kTolerance);
      }
      if (std::fabs(ref.moonAltitude) < 75) {
        EXPECT_LT(AngleGap(ours.moonAzimuth, ref.moonAzimuth), kTolerance);
      }
      ++checked;
    }
  }
  // 40 steps at six sites; the count keeps a loop that ran short from passing unnoticed.
  EXPECT_EQ(checked, 240);
}

TEST(SunMoonTest, GpsTimeGivesTheSameSkyAsItsCalendarInstant) {
  // GPS week 1045, 302400 s: 2000-01-19 12:00:00 on the GPS time scale.
  SunMoonSky fromGps{}, fromCalendar{};
  // 1045 weeks after 6 January 1980 is 16 January 2000, and 302400 s are three and a half days
  // more. Leap seconds are not taken off, so the calendar call gets the plain 12:00.
  ComputeSunMoonEvents(0.9, 0.2, 1045, 302400, fromGps);
  SunMoonAltAz(0.9, 0.2, 2000, 1, 19, 1200.0, kSunMoonAll, fromCalendar);
  EXPECT_EQ(fromGps.sunAltitude, fromCalendar.sunAltitude);
  EXPECT_EQ(fromGps.sunAzimuth, fromCalendar.sunAzimuth);
  EXPECT_EQ(fromGps.moonAltitude, fromCalendar.moonAltitude);
  EXPECT_EQ(fromGps.moonAzimuth, fromCalendar.moonAzimuth);
  Sky ref = Reference(0.9 * kRadToDeg, 0.2 * kRadToDeg, ln_date{2000, 1, 19, 12, 0, 0.0});
  EXPECT_NEAR(fromGps.sunAltitude, ref.sunAltitude, kTolerance);
}

TEST(SunMoonTest, ModesWriteOnlyTheirOutputs) {
  // Values no real result can take: altitudes stay above -90 and azimuths within 360, so an output
  // that still holds its marker was not written.
  const SunMoonSky untouched{-99, -99, 999, 999};
  SunMoonSky azimuths = untouched;
  SunMoonAltAz(0.8, 0.1, 2010, 6, 21, 1200.0, kSunMoonAzimuthsOnly, azimuths);
  EXPECT_EQ(azimuths.sunAltitude, -99);
  EXPECT_EQ(azimuths.moonAltitude, -99);
  EXPECT_NE(azimuths.sunAzimuth, 999);
  EXPECT_NE(azimuths.moonAzimuth, 999);

  SunMoonSky sunOnly = untouched, all = untouched;
  SunMoonAltAz(0.8, 0.1, 2010, 6, 21, 1200.0, kSunMoonSunOnly, sunOnly);
  SunMoonAltAz(0.8, 0.1, 2010, 6, 21, 1200.0, kSunMoonAll, all);
  EXPECT_EQ(sunOnly.moonAltitude, -99);
  EXPECT_EQ(sunOnly.moonAzimuth, 999);
  // Leaving out the moon must not change what is computed for the sun.
  EXPECT_EQ(sunOnly.sunAzimuth, all.sunAzimuth);
  EXPECT_NE(sunOnly.sunAltitude, -99);
}

TEST(SunMoonTest, DayNumberAndClockConversion) {
  EXPECT_EQ(DayNumber(2000, 1, 1), 0);
  // Days count from 1 January 2000 as 0. January's 31 and February's 29 make 60, so 2000 has to be
  // treated as a leap year.
  EXPECT_EQ(DayNumber(2000, 3, 1), 60);
  EXPECT_EQ(DayNumber(2024, 2, 29) - DayNumber(2024, 2, 28), 1);
  // Here the hours stand before the point and the minutes behind it, so 12.30 is half past twelve.
  // SunMoonAltAz takes its time in the other form, as 1230.
  EXPECT_DOUBLE_EQ(HhmmToHours(12.30), 12.5);
  EXPECT_DOUBLE_EQ(HhmmToHours(6.45), 6.75);
}

TEST(SunMoonTest, RefractionOnlyAboveTheHorizonFloor) {
  EXPECT_EQ(RefractAltitude(-1.0), -1.0);
  // At altitude 0 the angle is 8.6 / 4.42 = 1.946 degrees with a tangent of 0.03397; a sixtieth of
  // a degree divided by that is 0.49 degrees.
  EXPECT_NEAR(RefractAltitude(0.0), 0.0 + 0.016666666666666666 / std::tan(8.6 / 4.42 * kDegToRad),
              1e-12);
  EXPECT_NEAR(RefractAltitude(0.0) - 0.0, 0.49, 0.02);  // half a degree at the horizon
  EXPECT_LT(RefractAltitude(45.0) - 45.0, 0.02);
}

TEST(SunMoonTest, AzimuthIsCountedFromNorthThroughEast) {
  // Declination 0 seen from the equator: six hours before transit it rises
  // due east, six hours after it sets due west.
  HorizonPosition rising = HorizonAltAz(0.0, -90.0, 0.0, 1.0, 0.0);
  HorizonPosition setting = HorizonAltAz(0.0, 90.0, 0.0, 1.0, 0.0);
  EXPECT_EQ(rising.azimuth, 90);
  EXPECT_EQ(setting.azimuth, 270);
  EXPECT_NEAR(rising.altitude, 0.0, 1e-12);
  // Only the altitude is checked, because a body in the zenith has no definite azimuth.
  HorizonPosition zenith = HorizonAltAz(0.0, 0.0, 0.0, 1.0, 0.0);
  EXPECT_NEAR(zenith.altitude, 90.0, 1e-12);
  // Just west of due north rounds to 360.
  HorizonPosition north = HorizonAltAz(80 * kDegToRad, 0.3, std::sin(80 * kDegToRad), 0.5, std::sin(kPi / 3));
  // Declination 80 degrees seen from latitude 60 passes north of the zenith. An hour angle of 0.3
  // degrees puts it about 0.15 degrees west of north, at 359.85, and rounding gives 360 with no
  // fold back to 0.
  EXPECT_EQ(north.azimuth, 360);
}

}  // namespace
}  // namespace ostrel
