// The orbit and measurement model of the receiver stand-ins: satellite
// positions and clocks against RTKLIB's broadcast-ephemeris computation from
// the same ephemerides, the start sky, ephemerides of later periods, the
// measurements' make-up and satellites that rise and set.
#include "desktop/gnss/sky_model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <set>

namespace ostrel::gnss {
namespace {

// The few entry points of RTKLIB 2.4.3 the test calls, with the leading
// fields of its ephemeris record that they read.
extern "C" {
struct RtkTime {
  time_t time;
  double sec;
};
struct RtkEphemeris {
  int sat, iode, iodc, sva, svh, week, code, flag;
  RtkTime toe, toc, ttr;
  double A, e, i0, OMG0, omg, M0, deln, OMGd, idot;
  double crc, crs, cuc, cus, cic, cis;
  double toes, fit, f0, f1, f2;
  double tgd[6];
  double Adot, ndot;
  double room[16];  // for fields of later releases, never read here
};
RtkTime gpst2time(int week, double sec);
void eph2pos(RtkTime time, const RtkEphemeris* eph, double* rs, double* dts, double* var);
}

constexpr double kDegree = 3.141592653589793 / 180.0;

const GpsTime kStart{2300, 302400.0};
const Geodetic kMunich{48.1173 * kDegree, 11.516667 * kDegree, 545.4};
const std::vector<SkyPlace> kSky = {
    {3, 61, 85, 44}, {6, 42, 141, 41}, {9, 33, 201, 39}, {17, 70, 311, 46}, {28, 15, 45, 33}, {12, 30, 91, 40},
    {14, 52, 251, 42}, {19, 24, 331, 36}, {22, 48, 21, 45}, {25, 12, 175, 31}, {31, 66, 281, 47}, {1, 38, 111, 43},
};

RtkEphemeris ToRtklib(const GpsEphemeris& e) {
  RtkEphemeris r{};
  r.sat = e.prn;  // RTKLIB numbers the GPS satellites first
  r.iode = e.iode;
  r.iodc = e.iodc;
  r.week = e.week;
  r.toe = gpst2time(e.week, e.toe);
  r.toc = gpst2time(e.week, e.toc);
  r.ttr = gpst2time(e.week, e.transmitTime);
  r.A = e.rootA * e.rootA;
  r.e = e.eccentricity;
  r.i0 = e.i0;
  r.OMG0 = e.omega0;
  r.omg = e.omega;
  r.M0 = e.m0;
  r.deln = e.deltaN;
  r.OMGd = e.omegaDot;
  r.idot = e.iDot;
  r.crc = e.crc;
  r.crs = e.crs;
  r.cuc = e.cuc;
  r.cus = e.cus;
  r.cic = e.cic;
  r.cis = e.cis;
  r.toes = e.toe;
  r.fit = 4.0;
  r.f0 = e.af0;
  r.f1 = e.af1;
  r.f2 = e.af2;
  r.tgd[0] = e.groupDelay;
  return r;
}

TEST(SkyModel, SatellitePositionsAndClocksAgreeWithRtklibFromTheSameEphemerides) {
  const Constellation sky(kStart, kMunich, kSky);
  ASSERT_EQ(sky.Prns().size(), 32u);
  // Across the first reference time's period and the next one, a week's
  // end included.
  const GpsTime weekEnd{2300, 604800.0 - 3600.0};
  for (const GpsTime& t0 : {kStart, Later(kStart, 5000.0), Later(kStart, 7300.0), weekEnd, Later(weekEnd, 7000.0)}) {
    for (int prn : sky.Prns()) {
      const GpsEphemeris e = sky.Broadcast(prn, t0);
      const RtkEphemeris r = ToRtklib(e);
      double rs[6] = {}, dts[2] = {}, var = 0.0;
      eph2pos(gpst2time(t0.week, t0.seconds), &r, rs, dts, &var);
      const SatelliteState s = SatelliteAt(e, t0);
      EXPECT_LT(Distance(s.position, Vector3{rs[0], rs[1], rs[2]}), 0.01) << "PRN " << prn << " at " << t0.seconds;
      EXPECT_NEAR(s.clock * kLightSpeed, dts[0] * kLightSpeed, 0.01) << "PRN " << prn;
      EXPECT_GT(std::sqrt(rs[0] * rs[0] + rs[1] * rs[1] + rs[2] * rs[2]), 2.6e7) << "a GPS orbit";
    }
  }
}

TEST(SkyModel, TheStartSkyStandsWhereTheTablePutsItFromAnyStartPlace) {
  for (const Geodetic& at : {kMunich, Geodetic{45.0 * kDegree, 16.0 * kDegree, 0.0},
                             Geodetic{-33.9 * kDegree, 151.2 * kDegree, 50.0},
                             Geodetic{78.0 * kDegree, 15.0 * kDegree, 10.0}}) {
    const Constellation sky(kStart, at, kSky);
    for (const SkyPlace& place : kSky) {
      const SatelliteView v = ViewFrom(sky.Broadcast(place.prn, kStart), kStart, ToEcef(at), at);
      EXPECT_NEAR(v.direction.elevation / kDegree, place.elevationDeg, 0.01) << place.prn;
      EXPECT_NEAR(std::remainder(v.direction.azimuth / kDegree - place.azimuthDeg, 360.0), 0.0, 0.01) << place.prn;
      EXPECT_EQ(sky.Snr(place.prn, place.elevationDeg), place.snr);
    }
  }
}

TEST(SkyModel, EachPeriodsEphemerisIsTheSameOrbitWithTheNextIssue) {
  const Constellation sky(kStart, kMunich, kSky);
  const GpsEphemeris first = sky.Broadcast(17, kStart);
  const GpsEphemeris later = sky.Broadcast(17, Later(kStart, 3 * kEphemerisPeriod + 10.0));
  EXPECT_EQ(first.iode, 77);
  EXPECT_EQ(later.iode, 80);
  EXPECT_EQ(SecondsBetween(GpsTime{later.week, later.toe}, GpsTime{first.week, first.toe}), 3 * kEphemerisPeriod);
  for (double dt : {0.0, 1800.0, 3600.0}) {
    const GpsTime t = Later(GpsTime{later.week, later.toe}, dt);
    EXPECT_LT(Distance(SatelliteAt(first, t).position, SatelliteAt(later, t).position), 0.001) << dt;
    EXPECT_NEAR(SatelliteAt(first, t).clock * kLightSpeed, SatelliteAt(later, t).clock * kLightSpeed, 0.005);
  }
}

TEST(SkyModel, MeasurementsAreRangesWithClocksIonosphereAndTroposphere) {
  const Constellation sky(kStart, kMunich, kSky);
  Receiver receiver(sky, kStart, {3, 6, 9, 17, 28}, 5, 0);
  const std::vector<Measurement> first = receiver.Epoch(kStart, kMunich);
  const std::vector<Measurement> second = receiver.Epoch(Later(kStart, 1.0), kMunich);
  ASSERT_EQ(first.size(), 5u);
  ASSERT_EQ(second.size(), 5u);
  const double bias = receiver.ClockBias(kStart);
  EXPECT_GT(bias, 0.0);
  const GpsTime t = Later(kStart, -bias);
  for (size_t i = 0; i < first.size(); ++i) {
    const Measurement& m = first[i];
    const GpsEphemeris e = sky.Broadcast(m.prn, t);
    const SatelliteView v = ViewFrom(e, t, ToEcef(kMunich), kMunich);
    const double iono = KlobucharDelay(sky.Ionosphere(), kMunich, v.direction, t.seconds);
    const double tropo = TroposphereDelay(kMunich, v.direction);
    EXPECT_GT(iono, 1.0) << "a daytime ionosphere";
    EXPECT_GT(tropo, 2.0);
    EXPECT_NEAR(m.code, v.range + kLightSpeed * (bias - v.clock + e.groupDelay) + iono + tropo, 1e-6) << m.prn;
    // The phase: the same range, the ionosphere with the other sign, a
    // whole number of cycles apart.
    const double cycles = m.carrier - (m.code - 2.0 * iono) / kL1Wavelength;
    EXPECT_NEAR(cycles, std::round(cycles), 1e-3) << m.prn;
    // The Doppler is the phase's rate with the other sign.
    const double change = second[i].carrier - m.carrier;
    EXPECT_NEAR(m.doppler, -change, 0.5) << m.prn;
    EXPECT_GT(std::fabs(m.doppler), 1.0);
  }
  // The ambiguity stays over the pass: code minus phase changes only with
  // the ionosphere.
  for (size_t i = 0; i < first.size(); ++i) {
    const double d0 = first[i].code - first[i].carrier * kL1Wavelength;
    const double d1 = second[i].code - second[i].carrier * kL1Wavelength;
    EXPECT_NEAR(d0, d1, 0.01) << first[i].prn;
  }
}

// A receiver moving at 10 m/s: each Doppler is the rate of the phase range
// taken numerically from the satellite's view half a second before and
// after the epoch, the receiver half a second's way before and after its
// place, the clock's drift with it. Driving toward a satellite or away from
// it moves its Doppler by up to 10 m/s over the wavelength (about 52 Hz).
TEST(SkyModel, TheDopplerIsTheRateOfTheRangeOfAMovingReceiver) {
  const Constellation sky(kStart, kMunich, kSky);
  const Vector3 here = ToEcef(kMunich);
  const double lat = kMunich.latitude, lon = kMunich.longitude;
  const Vector3 north{-std::sin(lat) * std::cos(lon), -std::sin(lat) * std::sin(lon), std::cos(lat)};
  const Vector3 east{-std::sin(lon), std::cos(lon), 0.0};
  const Vector3 up{std::cos(lat) * std::cos(lon), std::cos(lat) * std::sin(lon), std::sin(lat)};
  auto scaled = [](const Vector3& v, double k) { return Vector3{v[0] * k, v[1] * k, v[2] * k}; };
  const struct {
    const char* name;
    Vector3 velocity;
  } ways[] = {{"north", scaled(north, 10.0)},  {"east", scaled(east, 10.0)},   {"south", scaled(north, -10.0)},
              {"west", scaled(east, -10.0)},   {"up", scaled(up, 10.0)},       {"down", scaled(up, -10.0)},
              {"north-east", scaled({north[0] + east[0], north[1] + east[1], north[2] + east[2]}, 10.0 / std::sqrt(2.0))}};
  const std::vector<int> prns = {3, 6, 9, 17, 28, 12, 14, 19};
  for (const auto& way : ways) {
    Receiver still(sky, kStart, prns, 8, 0);
    Receiver moving(sky, kStart, prns, 8, 0);
    const std::vector<Measurement> standing = still.Epoch(kStart, kMunich);
    const std::vector<Measurement> measured = moving.Epoch(kStart, kMunich, way.velocity);
    ASSERT_EQ(measured.size(), prns.size());
    const double drift = moving.ClockBias(Later(kStart, 0.5)) - moving.ClockBias(Later(kStart, -0.5));
    const GpsTime t = Later(kStart, -moving.ClockBias(kStart));
    double largest = 0.0;
    for (size_t i = 0; i < measured.size(); ++i) {
      const GpsEphemeris e = sky.Broadcast(measured[i].prn, t);
      auto range = [&](double dt) {
        const Vector3 at{here[0] + way.velocity[0] * dt, here[1] + way.velocity[1] * dt, here[2] + way.velocity[2] * dt};
        const SatelliteView v = ViewFrom(e, Later(t, dt), at, kMunich);
        return v.range - kLightSpeed * v.clock;
      };
      const double rate = range(0.5) - range(-0.5) + kLightSpeed * drift;
      // The atmosphere's delays change by millimetres a second.
      EXPECT_NEAR(measured[i].doppler, -rate / kL1Wavelength, 0.05) << way.name << ", PRN " << measured[i].prn;
      largest = std::max(largest, std::fabs(measured[i].doppler - standing[i].doppler));
      EXPECT_LE(std::fabs(measured[i].doppler - standing[i].doppler), 10.0 / kL1Wavelength + 0.01) << way.name;
    }
    EXPECT_GT(largest, 0.4 * 10.0 / kL1Wavelength) << way.name << ": the motion shows in the Doppler";
  }
}

TEST(SkyModel, NoiseIsSeededAndSmall) {
  const Constellation sky(kStart, kMunich, kSky);
  Receiver exact(sky, kStart, {3, 6, 9, 17, 28}, 5, 0);
  Receiver noisy(sky, kStart, {3, 6, 9, 17, 28}, 5, 42);
  Receiver again(sky, kStart, {3, 6, 9, 17, 28}, 5, 42);
  const auto a = exact.Epoch(kStart, kMunich), b = noisy.Epoch(kStart, kMunich), c = again.Epoch(kStart, kMunich);
  bool differs = false;
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(b[i].code, c[i].code) << "the same seed, the same noise";
    EXPECT_NEAR(a[i].code, b[i].code, 3.0);
    EXPECT_NEAR(a[i].carrier, b[i].carrier, 0.1);
    differs = differs || a[i].code != b[i].code;
  }
  EXPECT_TRUE(differs);
}

TEST(SkyModel, SatellitesSetAndOthersRiseAsTimeRuns) {
  const Constellation sky(kStart, kMunich, kSky);
  Receiver receiver(sky, kStart, {3, 6, 9, 17, 28, 12, 14, 19}, 8, 0);
  std::set<int> seen;
  int full = 0;
  for (int minutes = 0; minutes <= 12 * 60; minutes += 10) {
    const GpsTime t = Later(kStart, minutes * 60.0);
    const std::vector<Measurement> epoch = receiver.Epoch(t, kMunich);
    EXPECT_GE(epoch.size(), 6u) << "enough for a fix, always, at minute " << minutes;
    EXPECT_LE(epoch.size(), 8u);
    full += epoch.size() == 8u ? 1 : 0;
    for (const Measurement& m : epoch) {
      EXPECT_GE(m.elevationDeg, 5.0) << m.prn;
      seen.insert(m.prn);
    }
  }
  EXPECT_GE(seen.size(), 16u) << "most of the constellation passes over in half a day";
  EXPECT_GE(full, 50) << "of 73 looks, most with every channel busy";
}

}  // namespace
}  // namespace ostrel::gnss
