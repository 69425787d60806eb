// The receiver stand-ins' sky: a GPS constellation whose broadcast
// ephemerides are the satellites' true orbits, and a receiver that measures
// them. Everything the stand-in sends comes from here, so its ephemerides,
// almanac, sky plot and measurements agree with each other.
//
// Constellation: the satellites of the start sky (PRN, elevation, azimuth,
// signal) are put on orbits that pass through those places at the start, as
// seen from the start position; every other PRN up to 32 flies in a nominal
// six-plane constellation. Each orbit is one ephemeris whose reference time
// is the start's two-hour boundary; the ephemeris broadcast for another
// two-hour period is the same orbit taken to that reference time (mean
// anomaly, node, inclination and clock moved on), with a new issue of data.
// Values the navigation message carries as 32-bit floats are held as such.
//
// Receiver: keeps `channels` satellites: the start sky's first ones, then
// any that set (below 5 degrees) give way to the highest risen one (above
// 10 degrees) not yet tracked. Its clock runs off by a steady drift. An
// epoch at receiver time T is measured at GPS time T - bias: each range
// from the satellite's position at its transmit time (the earth turned on
// during the flight), code = range + c (bias - satellite clock + Tgd) +
// ionosphere + troposphere; carrier phase in L1 cycles from the same range
// with the ionosphere's sign turned and an ambiguity that stays constant
// while the satellite is tracked; Doppler in Hz from the rate of the phase
// range, the receiver moving on at its velocity meanwhile (the satellite's
// motion and the receiver's both on the line of sight, and the clocks'
// drifts). Noise, when seeded, is white: 0.5 m on the code, 0.01 cycles on the
// phase, 0.05 Hz on the Doppler. No multipath, no cycle slips.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "desktop/gnss/gps_orbit.h"
#include "desktop/gnss/signal_path.h"

namespace ostrel::gnss {

inline constexpr double kEphemerisPeriod = 7200.0;  // seconds between reference times

// A satellite's place in the start sky.
struct SkyPlace {
  int prn = 0;
  double elevationDeg = 0.0;
  double azimuthDeg = 0.0;
  int snr = 0;
};

class Constellation {
 public:
  Constellation(const GpsTime& start, const Geodetic& at, const std::vector<SkyPlace>& sky);

  // The ephemeris broadcast for the two-hour period holding t.
  GpsEphemeris Broadcast(int prn, const GpsTime& t) const;
  // The signal level (dB-Hz) at an elevation.
  int Snr(int prn, double elevationDeg) const;
  bool Has(int prn) const { return orbits_.count(prn) != 0; }
  std::vector<int> Prns() const;
  const KlobucharParameters& Ionosphere() const { return ionosphere_; }

 private:
  struct Orbit {
    GpsEphemeris base;
    double snrAtZenith = 0.0;
  };
  void Fit(Orbit& orbit, const GpsTime& start, const Geodetic& at, const SkyPlace& place);
  std::map<int, Orbit> orbits_;
  KlobucharParameters ionosphere_;
};

struct Measurement {
  int prn = 0;
  double elevationDeg = 0.0;
  double azimuthDeg = 0.0;
  int snr = 0;
  double code = 0.0;     // metres
  double carrier = 0.0;  // L1 cycles
  double doppler = 0.0;  // Hz, positive while the satellite comes closer
};

// Where a satellite is seen from a receiver at GPS time t.
struct SatelliteView {
  Vector3 position{};  // at transmit time, in the earth-fixed frame of reception
  double range = 0.0;  // geometric, metres
  GpsTime transmit;
  double clock = 0.0;  // satellite clock correction at transmit time, seconds
  Direction direction;
};
SatelliteView ViewFrom(const GpsEphemeris& e, const GpsTime& t, const Vector3& receiver, const Geodetic& at);
// The same of a satellite that stands still in the earth-fixed frame (a
// geostationary one) with a constant clock offset.
SatelliteView ViewFromFixed(const Vector3& position, double clock, const GpsTime& t, const Vector3& receiver,
                            const Geodetic& at);

// The earth-fixed point at a distance `radius` from the earth's centre that
// is seen from a place in a direction.
Vector3 PointInSight(const Geodetic& at, const Direction& d, double radius);

class Receiver {
 public:
  // noiseSeed 0: exact measurements.
  Receiver(const Constellation& sky, const GpsTime& start, std::vector<int> tracked, int channels,
           uint64_t noiseSeed);

  // The receiver clock's offset from GPS time (seconds) at receiver time t.
  double ClockBias(const GpsTime& t) const;
  // One epoch at receiver time t (whole seconds) at a place, the receiver
  // moving at an earth-fixed velocity (m/s): tracking moved on, then the
  // tracked satellites measured, in tracking order.
  std::vector<Measurement> Epoch(const GpsTime& t, const Geodetic& at, const Vector3& velocity = {});
  const std::vector<int>& Tracked() const { return tracked_; }
  // A satellite outside the constellation that stands still in the
  // earth-fixed frame (an SBAS GEO), at a steady signal level, measured at
  // receiver time t by a receiver at a place moving at an earth-fixed
  // velocity.
  Measurement Fixed(int prn, const Vector3& position, double clock, int snr, const GpsTime& t, const Geodetic& at,
                    const Vector3& velocity = {});

 private:
  // The satellite seen at GPS time t from an earth-fixed receiver position.
  using Viewer = std::function<SatelliteView(const GpsTime&, const Vector3&)>;
  void Track(const GpsTime& t, const Geodetic& at);
  Measurement Measure(int prn, const Viewer& view, double groupDelay, const GpsTime& receiverTime,
                      const Geodetic& at, const Vector3& velocity);
  // The noise-free phase range (metres) at GPS time t, the receiver at an
  // earth-fixed position (the atmosphere's delays those of the place).
  double PhaseRange(const Viewer& view, double groupDelay, const GpsTime& t, const Vector3& receiver,
                    const Geodetic& at) const;
  double Noise(double sigma);

  const Constellation& sky_;
  GpsTime start_;
  std::vector<int> tracked_;
  size_t channels_;
  std::map<int, double> ambiguity_;  // cycles, per pass
  int passes_ = 0;
  bool noisy_;
  std::mt19937_64 random_;
};

}  // namespace ostrel::gnss
