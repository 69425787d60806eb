/*
 * Builds a GPS constellation that matches a given start sky and derives a receiver's measurements
 * from it. The Constellation constructor fixes one base ephemeris a satellite, and Broadcast moves
 * that to the period asked for without changing anything stored. Receiver::Epoch first updates the
 * tracked list, then passes each satellite's ephemeris to Measure as a viewer function, which
 * solves the time of flight and adds clocks, atmosphere and noise. The ambiguities, the pass count
 * and the random generator carry over between epochs, so the order of calls affects the results.
 */
#include "desktop/gnss/sky_model.h"

#include <algorithm>
#include <cmath>

#include "geodesy/datums/geodesy_constants.h"
#include "navigation/almanac/gps_prn.h"

namespace ostrel::gnss {
namespace {

constexpr double kRootA = 5153.7;  // sqrt(m): a GPS orbit of about 26560 km
constexpr double kInclination = 55.0 * kDegToRad;
// A start place beyond 55 degrees of latitude gets an inclination this much
// above its latitude, so that an orbit still passes over it.
constexpr double kInclinationMargin = 5.0 * kDegToRad;
// A fit that has not met the tolerance after this many passes keeps its last values and reports
// nothing.
constexpr int kFitIterations = 50;
constexpr double kFitTolerance = 1e-5;  // metres
constexpr int kFirstIssue = 77;
constexpr int kIssues = 256;
// The gap between setting and rising keeps a satellite near the horizon from being dropped and
// taken up again by turns.
constexpr double kSetBelow = 5.0 * kDegToRad;
constexpr double kRiseAbove = 10.0 * kDegToRad;
constexpr double kSnrPerDegree = 0.25;
constexpr int kLowestSnr = 20, kHighestSnr = 55;
constexpr double kNominalSnr = 30.0;
constexpr int kNominalPlanes = 6;
constexpr double kStartClockBias = 1.2e-4;  // seconds
constexpr double kClockDrift = 3.0e-9;      // seconds a second
constexpr int kTransmitIterations = 5;
constexpr double kCodeNoise = 0.5, kPhaseNoise = 0.01, kDopplerNoise = 0.05;

// Into -pi..pi. Applied to a difference it gives the short way round: 350 degrees becomes -10.
double Wrap(double angle) { return std::remainder(angle, 2.0 * kPi); }

// What the navigation message holds as a 32-bit float.
double F32(double value) { return double(float(value)); }
// A rate in rad/s as the message holds it: a float of semicircles/s.
double RateF32(double radiansPerSecond) { return double(float(radiansPerSecond / kPi)) * kPi; }

// In rad/s: with kRootA about 1.458e-4, one turn in just under 12 hours.
double MeanMotion(const GpsEphemeris& e) {
  const double a = e.rootA * e.rootA;
  return std::sqrt(kEarthGravitationalConstant / (a * a * a)) + e.deltaN;
}

// The argument of latitude and the node (earth-fixed) of a position on an
// orbit of inclination i, on its ascending or descending half.
void PlaneAngles(const Vector3& p, double i, bool descending, double& u, double& node) {
  const double r = std::sqrt(p[0] * p[0] + p[1] * p[1] + p[2] * p[2]);
  // Rounding, or a point farther north or south than the orbit reaches, could push the ratio past
  // 1, where asin gives NaN.
  const double s = std::clamp((p[2] / r) / std::sin(i), -1.0, 1.0);
  u = std::asin(s);
  // asin knows only the ascending half; the descending point has the same sine, so 30 degrees
  // becomes 150.
  if (descending) u = kPi - u;
  // The node is the point's longitude less the angle from node to satellite as projected on the
  // equator.
  node = std::atan2(p[1], p[0]) - std::atan2(std::cos(i) * std::sin(u), std::cos(u));
}

// The mean anomaly at the reference time for an argument of latitude u at
// tk seconds from it.
double MeanAnomalyFor(const GpsEphemeris& e, double u, double tk) {
  // From the true anomaly over the eccentric one to the mean anomaly by Kepler's equation, then
  // back by tk seconds of mean motion. The harmonic terms are left out, so on its own the result
  // is only close; Fit removes the remainder.
  const double v = u - e.omega;
  const double anomaly = 2.0 * std::atan(std::sqrt((1.0 - e.eccentricity) / (1.0 + e.eccentricity)) * std::tan(v / 2.0));
  return Wrap(anomaly - e.eccentricity * std::sin(anomaly) - MeanMotion(e) * tk);
}

// Solves the broadcast node equation for omega0. The earth's turn since the start of the week is
// part of that equation, hence the term with toe.
double NodeFor(const GpsEphemeris& e, double node, double tk) {
  return Wrap(node - (e.omegaDot - kEarthRotationRate) * tk + kEarthRotationRate * e.toe);
}

// The orbit's shape and small terms, varied from satellite to satellite.
GpsEphemeris Shape(int prn, const GpsTime& toe) {
  // The terms depend on the PRN alone, so the same satellite gets the same shape in every run. m0
  // and omega0 are left for the caller to set.
  const double k = prn;
  GpsEphemeris e;
  e.prn = prn;
  e.week = toe.week;
  e.toe = e.toc = toe.seconds;
  e.transmitTime = toe.seconds;
  e.rootA = kRootA;
  e.eccentricity = 0.002 + 0.0004 * (prn % 10);
  e.omega = Wrap(0.7 * k);
  e.i0 = kInclination;
  // Rounded as the message would round them, so that the orbit flown here is the one a decoder
  // rebuilds from the sent floats.
  e.deltaN = RateF32(4.5e-9 + 1e-11 * k);
  e.omegaDot = RateF32(-8.0e-9 - 1e-11 * k);
  e.iDot = RateF32(((prn % 2) ? 1.0 : -1.0) * 2.0e-10);
  e.cuc = F32(1.5e-6 * std::sin(k));
  e.cus = F32(6.0e-6 * std::cos(k));
  e.crc = F32(230.0 + 5.0 * k);
  e.crs = F32(-60.0 + 4.0 * k);
  e.cic = F32(6.0e-8 * std::cos(2.0 * k));
  e.cis = F32(-4.0e-8 * std::sin(3.0 * k));
  // Spreads the clock offsets around zero: PRN 1 gets -1.95e-4 s, PRN 16 none and PRN 32 2.08e-4
  // s.
  e.af0 = F32((k - 16.0) * 1.3e-5);
  e.af1 = F32((prn % 3 - 1) * 2.5e-12);
  e.af2 = 0.0;
  e.groupDelay = F32(-5.0e-9 + 3.0e-10 * (prn % 7));
  e.iode = e.iodc = kFirstIssue;
  e.health = 0;
  e.accuracy = 0;
  return e;
}

}  // namespace

// Places the satellites of the start sky first, since the second loop fills only the PRNs still
// missing. Afterwards every PRN from 1 to kLastGpsPrn has an orbit.
Constellation::Constellation(const GpsTime& start, const Geodetic& at, const std::vector<SkyPlace>& sky) {
  ionosphere_.alpha = {1.1176e-8, 7.4506e-9, -5.9605e-8, -5.9605e-8};
  ionosphere_.beta = {90112.0, 0.0, -196608.0, -65536.0};
  // The period boundary at or before the start: 10000 s gives a toe of 7200 and a tk of 2800.
  const GpsTime toe{start.week, std::floor(start.seconds / kEphemerisPeriod) * kEphemerisPeriod};
  const double tk = SecondsBetween(start, toe);
  for (const SkyPlace& place : sky) {
    // Numbers outside the GPS range are passed over, and of two entries with one PRN the first
    // counts.
    if (place.prn < 1 || place.prn > kLastGpsPrn || orbits_.count(place.prn)) continue;
    Orbit& orbit = orbits_[place.prn];
    orbit.base = Shape(place.prn, toe);
    // The inverse of Snr, so that the start elevation gives back the start level: 40 at 30 degrees
    // makes 55 at the zenith, and 55 - 0.25 * 60 is 40 again.
    orbit.snrAtZenith = place.snr + kSnrPerDegree * (90.0 - place.elevationDeg);
    Fit(orbit, start, at, place);
  }
  // The others in six planes, four or more to a plane.
  int slot = 0;
  for (int prn = 1; prn <= kLastGpsPrn; ++prn) {
    if (orbits_.count(prn)) continue;
    Orbit& orbit = orbits_[prn];
    orbit.base = Shape(prn, toe);
    orbit.snrAtZenith = kNominalSnr + kSnrPerDegree * 90.0;
    // slot counts only the satellites placed here, so the planes fill evenly whichever PRNs the
    // start sky used. Slot 7 is plane 1, second place: node 77 degrees, argument of latitude 130.
    const int plane = slot % kNominalPlanes, inPlane = slot / kNominalPlanes;
    ++slot;
    const double node = (60.0 * plane + 17.0) * kDegToRad;
    const double u = (90.0 * inPlane + 40.0 * plane) * kDegToRad;
    // Both angles are meant for the start, so they are taken back by tk to the reference time.
    orbit.base.m0 = MeanAnomalyFor(orbit.base, u, tk);
    orbit.base.omega0 = NodeFor(orbit.base, node, tk);
  }
}

// Solves for m0 and omega0 so that SatelliteAt puts the satellite on the given line of sight at
// the start. A circular orbit gives the first guess, and the loop then corrects it against the
// full model.
void Constellation::Fit(Orbit& orbit, const GpsTime& start, const Geodetic& at, const SkyPlace& place) {
  GpsEphemeris& e = orbit.base;
  const Direction sight{place.azimuthDeg * kDegToRad, place.elevationDeg * kDegToRad};
  auto onSight = [&](double r) { return PointInSight(at, sight, r); };
  const double tk = SecondsBetween(start, GpsTime{e.week, e.toe});
  const double a = e.rootA * e.rootA;
  Vector3 wanted = onSight(a);
  const double latitude = std::asin(wanted[2] / a);
  // An orbit reaches no latitude above its inclination. The latitude tested is that of the
  // satellite's point: one at 60 degrees gets an inclination of 65.
  e.i0 = std::max(kInclination, std::fabs(latitude) + kInclinationMargin);
  // Two orbits of this inclination pass through the point, one northbound and one southbound; even
  // PRNs take the southbound one.
  const bool descending = place.prn % 2 == 0;
  double u = 0.0, node = 0.0;
  PlaneAngles(wanted, e.i0, descending, u, node);
  e.m0 = MeanAnomalyFor(e, u, tk);
  e.omega0 = NodeFor(e, node, tk);
  // The harmonic terms and the eccentricity move the satellite off the
  // circle: correct the anomaly and the node until it stands on the line.
  for (int i = 0; i < kFitIterations; ++i) {
    const Vector3 actual = SatelliteAt(e, start).position;
    const double r = std::sqrt(actual[0] * actual[0] + actual[1] * actual[1] + actual[2] * actual[2]);
    // The eccentricity changes the radius, so the target on the line is taken anew at the radius
    // just found.
    wanted = onSight(r);
    if (Distance(actual, wanted) < kFitTolerance) break;
    double uActual = 0.0, nodeActual = 0.0, uWanted = 0.0, nodeWanted = 0.0;
    // Both points go through the same simplified geometry, so only the difference of their angles
    // matters and the terms it ignores largely cancel.
    PlaneAngles(actual, e.i0, descending, uActual, nodeActual);
    PlaneAngles(wanted, e.i0, descending, uWanted, nodeWanted);
    // Adding the error in argument of latitude straight to the mean anomaly is nearly right for
    // these small eccentricities; the next pass takes up the rest. The inner Wrap keeps a step
    // across pi short.
    e.m0 = Wrap(e.m0 + Wrap(uWanted - uActual));
    e.omega0 = Wrap(e.omega0 + Wrap(nodeWanted - nodeActual));
  }
}

// Computed from the base each time, so calls for any times, in any order, agree. An unknown PRN
// gets a default ephemeris.
GpsEphemeris Constellation::Broadcast(int prn, const GpsTime& t) const {
  auto found = orbits_.find(prn);
  if (found == orbits_.end()) return GpsEphemeris{};
  GpsEphemeris e = found->second.base;
  const GpsTime base{e.week, e.toe};
  // floor, not truncation: a time one second before the base toe belongs to period -1.
  const double periods = std::floor(SecondsBetween(t, base) / kEphemerisPeriod);
  if (periods == 0.0) return e;
  const double dt = periods * kEphemerisPeriod;
  const GpsTime toe = Later(base, dt);
  e.m0 = Wrap(e.m0 + MeanMotion(e) * dt);
  // Within a week only the node's own drift is added, as the node equation covers the earth's turn
  // through toe. When toe falls back at a new week, a week of that turn has to be taken out here,
  // or the orbit would jump in longitude.
  e.omega0 = Wrap(e.omega0 + e.omegaDot * dt - kEarthRotationRate * kSecondsPerWeek * (toe.week - base.week));
  e.i0 += e.iDot * dt;
  // af0 has to move first, since it needs the old af1.
  e.af0 = F32(e.af0 + e.af1 * dt + e.af2 * dt * dt);
  e.af1 = F32(e.af1 + 2.0 * e.af2 * dt);
  e.week = toe.week;
  e.toe = e.toc = e.transmitTime = toe.seconds;
  // The second modulo handles periods before the base: period -78 gives -1, then 255. Going
  // forward, period 179 wraps to 0.
  const int issue = ((kFirstIssue + int(periods)) % kIssues + kIssues) % kIssues;
  e.iode = e.iodc = issue;
  return e;
}

// An unknown PRN is given the nominal level as its zenith value. The clamp can hide a start level
// outside 20..55.
int Constellation::Snr(int prn, double elevationDeg) const {
  auto found = orbits_.find(prn);
  const double zenith = found == orbits_.end() ? kNominalSnr : found->second.snrAtZenith;
  return std::clamp(int(std::lround(zenith - kSnrPerDegree * (90.0 - elevationDeg))), kLowestSnr, kHighestSnr);
}

// In ascending order, as the map holds them.
std::vector<int> Constellation::Prns() const {
  std::vector<int> prns;
  for (const auto& entry : orbits_) prns.push_back(entry.first);
  return prns;
}

namespace {

// A satellite's view from the position it had at transmit time, found by
// iterating the time of flight; the earth turns during the flight.
SatelliteView ViewAt(const std::function<SatelliteState(const GpsTime&)>& at, const GpsTime& t,
                     const Vector3& receiver, const Geodetic& place) {
  SatelliteView v;
  // A typical GPS flight time as first guess. The satellite moves so slowly compared with light
  // that each pass shrinks the error by orders of magnitude.
  double flight = 0.075;
  for (int i = 0; i < kTransmitIterations; ++i) {
    v.transmit = Later(t, -flight);
    const SatelliteState s = at(v.transmit);
    // Expresses the transmit position in the earth-fixed frame of reception. In 0.075 s the earth
    // turns about 5.5e-6 rad, which is up to some 145 m at a GPS orbit.
    const double turn = kEarthRotationRate * flight;
    v.position = {std::cos(turn) * s.position[0] + std::sin(turn) * s.position[1],
                  -std::sin(turn) * s.position[0] + std::cos(turn) * s.position[1], s.position[2]};
    v.clock = s.clock;
    v.range = Distance(v.position, receiver);
    flight = v.range / kLightSpeed;
  }
  v.direction = DirectionFrom(place, receiver, v.position);
  return v;
}

}  // namespace

SatelliteView ViewFrom(const GpsEphemeris& e, const GpsTime& t, const Vector3& receiver, const Geodetic& at) {
  return ViewAt([&e](const GpsTime& when) { return SatelliteAt(e, when); }, t, receiver, at);
}

SatelliteView ViewFromFixed(const Vector3& position, double clock, const GpsTime& t, const Vector3& receiver,
                            const Geodetic& at) {
  // The position stays the same at each pass, but the earth's turn during the flight is still
  // applied to it.
  return ViewAt([&](const GpsTime&) { return SatelliteState{position, clock}; }, t, receiver, at);
}

// Solves |from + s * look| = radius for s and takes the larger root, the crossing ahead of the
// viewer when the radius exceeds the place's own distance from the centre.
Vector3 PointInSight(const Geodetic& at, const Direction& d, double radius) {
  const Vector3 from = ToEcef(at);
  const Vector3 look = UnitVector(at, d);
  const double b = from[0] * look[0] + from[1] * look[1] + from[2] * look[2];
  const double c = from[0] * from[0] + from[1] * from[1] + from[2] * from[2] - radius * radius;
  // A line that misses the sphere would have a negative root term; the zero gives its point
  // nearest the centre instead.
  const double s = -b + std::sqrt(std::max(0.0, b * b - c));
  return {from[0] + s * look[0], from[1] + s * look[1], from[2] + s * look[2]};
}

// Keeps a reference to sky, which therefore has to outlive the receiver. A tracked list longer
// than the channels loses its tail, and a negative channel count means none.
Receiver::Receiver(const Constellation& sky, const GpsTime& start, std::vector<int> tracked, int channels,
                   uint64_t noiseSeed)
    : sky_(sky),
      start_(start),
      tracked_(std::move(tracked)),
      channels_(size_t(std::max(0, channels))),
      noisy_(noiseSeed != 0),
      random_(noiseSeed) {
  if (tracked_.size() > channels_) tracked_.resize(channels_);
}

// 0.12 ms at the start, growing 3 ns a second: after an hour 1.308e-4 s.
double Receiver::ClockBias(const GpsTime& t) const {
  return kStartClockBias + kClockDrift * SecondsBetween(t, start_);
}

// Drops the satellites that have set before filling free channels, so a channel can change hands
// within one call. A higher satellite never displaces one still being tracked.
void Receiver::Track(const GpsTime& t, const Geodetic& at) {
  const Vector3 receiver = ToEcef(at);
  auto elevation = [&](int prn) { return ViewFrom(sky_.Broadcast(prn, t), t, receiver, at).direction.elevation; };
  std::erase_if(tracked_, [&](int prn) {
    const bool set = elevation(prn) < kSetBelow;
    // Without its ambiguity the satellite starts a new pass when it is measured again.
    if (set) ambiguity_.erase(prn);
    return set;
  });
  if (tracked_.size() >= channels_) return;
  std::vector<std::pair<double, int>> risen;
  for (int prn : sky_.Prns()) {
    if (std::find(tracked_.begin(), tracked_.end(), prn) != tracked_.end()) continue;
    const double el = elevation(prn);
    if (el > kRiseAbove) risen.emplace_back(el, prn);
  }
  // Reverse iterators sort the highest elevation first.
  std::sort(risen.rbegin(), risen.rend());
  for (size_t i = 0; i < risen.size() && tracked_.size() < channels_; ++i) tracked_.push_back(risen[i].second);
}

// Leaves out ambiguity and noise: Measure uses only the difference of two such ranges, where a
// constant ambiguity would cancel.
double Receiver::PhaseRange(const Viewer& view, double groupDelay, const GpsTime& t, const Vector3& receiver,
                            const Geodetic& at) const {
  const SatelliteView v = view(t, receiver);
  const double bias = kStartClockBias + kClockDrift * SecondsBetween(t, start_);
  return v.range + kLightSpeed * (bias - v.clock + groupDelay) -
         KlobucharDelay(sky_.Ionosphere(), at, v.direction, t.seconds) + TroposphereDelay(at, v.direction);
}

// Unseeded, the generator is not touched. Seeded, each call advances it, so adding or reordering
// calls changes all later noise for the same seed.
double Receiver::Noise(double sigma) {
  if (!noisy_) return 0.0;
  return std::normal_distribution<double>(0.0, sigma)(random_);
}

Measurement Receiver::Measure(int prn, const Viewer& view, double groupDelay, const GpsTime& receiverTime,
                              const Geodetic& at, const Vector3& velocity) {
  // The receiver's clock reads ahead by its bias, so GPS time is the reading less the bias.
  const GpsTime t = Later(receiverTime, -ClockBias(receiverTime));
  const Vector3 here = ToEcef(at);
  const SatelliteView v = view(t, here);
  const double iono = KlobucharDelay(sky_.Ionosphere(), at, v.direction, t.seconds);
  const double tropo = TroposphereDelay(at, v.direction);
  // The clock terms dwarf the others: the starting bias alone adds about 36 km.
  const double clocks = kLightSpeed * (ClockBias(receiverTime) - v.clock + groupDelay);
  Measurement m;
  m.prn = prn;
  m.elevationDeg = v.direction.elevation / kDegToRad;
  m.azimuthDeg = v.direction.azimuth / kDegToRad;
  m.snr = sky_.Snr(prn, m.elevationDeg);
  m.code = v.range + clocks + iono + tropo + Noise(kCodeNoise);
  const double phaseRange = v.range + clocks - iono + tropo;
  auto ambiguity = ambiguity_.find(prn);
  if (ambiguity == ambiguity_.end()) {
    // A new pass: the phase starts near a whole number of thousands of
    // cycles of its own, not at the range.
    ++passes_;
    // Whole cycles only, so the fraction of the phase is kept. For PRN 5 on the receiver's first
    // pass the ambiguity is 12000 - start, and the carrier begins within half a cycle of 12000,
    // noise aside. passes_ counts the passes of all satellites together.
    const double start = std::round(phaseRange / kL1Wavelength);
    ambiguity = ambiguity_.emplace(prn, -start + 1000.0 * (prn + 7 * passes_)).first;
  }
  m.carrier = phaseRange / kL1Wavelength + ambiguity->second + Noise(kPhaseNoise);
  // The rate over a second around the epoch, the receiver half a second's
  // way before and after its place.
  auto movedBy = [&](double seconds) {
    return Vector3{here[0] + velocity[0] * seconds, here[1] + velocity[1] * seconds, here[2] + velocity[2] * seconds};
  };
  // The two ranges lie one second apart, so their difference in metres is already the rate in m/s.
  const double rate = PhaseRange(view, groupDelay, Later(t, 0.5), movedBy(0.5), at) -
                      PhaseRange(view, groupDelay, Later(t, -0.5), movedBy(-0.5), at);
  // A shrinking range has a negative rate and so a positive Doppler: -190.3 m/s is about +1000 Hz.
  m.doppler = -rate / kL1Wavelength + Noise(kDopplerNoise);
  return m;
}

// Tracking is brought up to the same GPS instant that Measure uses, so a satellite that has just
// set is gone before it could be measured.
std::vector<Measurement> Receiver::Epoch(const GpsTime& receiverTime, const Geodetic& at, const Vector3& velocity) {
  Track(Later(receiverTime, -ClockBias(receiverTime)), at);
  std::vector<Measurement> out;
  for (int prn : tracked_) {
    // One ephemeris serves the whole epoch, including the moments half a second either side, so a
    // change of period between them cannot put a step into the Doppler.
    const GpsEphemeris e = sky_.Broadcast(prn, Later(receiverTime, -ClockBias(receiverTime)));
    out.push_back(Measure(
        prn, [&](const GpsTime& t, const Vector3& receiver) { return ViewFrom(e, t, receiver, at); }, e.groupDelay,
        receiverTime, at, velocity));
  }
  return out;
}

// Uses the same path as the GPS satellites, with no group delay. Track forgets only the
// ambiguities of satellites in the tracked list, so one measured solely here keeps its ambiguity
// for the receiver's life.
Measurement Receiver::Fixed(int prn, const Vector3& position, double clock, int snr, const GpsTime& t,
                           const Geodetic& at, const Vector3& velocity) {
  Measurement m = Measure(
      prn,
      [&](const GpsTime& when, const Vector3& receiver) { return ViewFromFixed(position, clock, when, receiver, at); },
      0.0, t, at, velocity);
  // Replaces the level Measure took from the constellation.
  m.snr = snr;
  return m;
}

}  // namespace ostrel::gnss
