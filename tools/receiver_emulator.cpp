// A stand-in for the handheld's GNSS receiver on a pseudo-terminal.
//
//   receiver_emulator [--root DIR] [--baud RATE] [--lat DEG] [--lon DEG]
//                     [--speed M/S] [--course DEG] [--sats N] [--sbas N]
//                     [--seconds N]
//                     [--bad-checksum N] [--truncate N] [--garbage N]
//                     [--silence FROM:SECONDS] [--hold FILE] [--lose FILE]
//                     [--quiet 1]
//                     [--epoch-ms MS] [--log 1] [--height M] [--noise SEED]
//   receiver_emulator --help
//
// Prints the name its pty is opened by, then streams one epoch a second
// along a straight track from the start position at the given speed and
// course, by default 1.5 m/s on 84.4 degrees (a receiver that stands, --speed 0, reports no course unless
// --course gives the course it last moved on). It stands
// --height metres above the ellipsoid; without --height, on the ground of
// the device root's elevation data where they cover the start (--root: the
// ground's height above the geoid plus the geoid's), else at 545.4 m.
//
// The satellites fly on orbits (desktop/gnss/sky_model.h): the GPS
// satellites of its sky stand at their listed elevations and azimuths at the
// start, as seen from the start position, and move on from there; those
// that set give way to others that rise. Each measurement (MCA) carries the
// code range, the L1 carrier phase and the Doppler the orbit, the clocks,
// the ionosphere and the troposphere give, the Doppler with the receiver's
// motion on its track; the position message (PBN) carries its earth-fixed
// velocity; the ephemerides (SNV), the
// ionosphere parameters (ION) and the almanac are those of the same orbits.
// --noise SEED adds seeded white noise to the measurements; without it they
// are exact. The name is /proc/PID/fd/N, its own open descriptor of the pty's
// terminal side: it opens the pty while the emulator runs and nothing once
// it is gone, however it ended (SIGKILL too), whereas the pty's number
// (/dev/pts/N) is given to the next pty opened anywhere. At power-on
// it streams GGA, RMC, POS, one MCA per satellite, PBN and ZDA; the
// handheld's set-up turns all off and then on what it decodes, and the
// emulator follows: besides the epoch it then sends ephemerides (SNV) of its
// satellites, SBAS messages and data (SNW, "SBA,DAT"), ionosphere data (ION),
// the observation indicator (OBI) and the A2D values, and answers the
// almanac request with one "$GPALM" per satellite.
//
// --sats N (0..12) tracks N GPS satellites (five by default), at the start
// the first N of the sky's table, each with its own PRN, elevation, azimuth
// and signal; --sbas N (0..2) adds SBAS
// satellites 33 and 35 (SBAS numbers 120 and 122), measured on channels of
// their own and sending GEO navigation data (SNW) for their slots.
//
// It starts at 9600 baud (--baud) and answers the receiver queries and
// settings ("$PKVRQ,...", "$PKVRS,...") only while the line runs at its own
// baud rate, as a real receiver on a serial line would; at another rate the
// program sees garbled bytes.
// "$PKVRS,SPD,<port>,<code>" changes its rate after the acknowledgement.
// With --root it maps "GPS2:" to that name in DIR/registry.txt, and when it
// ends (its --seconds are over, or SIGINT, SIGTERM or SIGHUP) it puts back
// what stands for its pty now: the pty of the next newer emulator still
// running on the root, or the host path that was there before them all
// (DIR/receiver_emulators.txt keeps the running ones). An emulator that ends
// while a later one owns the entry leaves it alone. So the registry never
// names a pty that is gone and that another program may be given next. One
// killed without a chance to put anything back (SIGKILL) leaves its name in
// the registry, a name that opens nothing now; the next emulator that starts
// or ends on the root finds it gone (by its process number and start time,
// so that a reused number is not taken for it) and takes it out.
//
// Faults: every Nth frame with a bad checksum, cut short, or preceded by
// garbage; --silence FROM:SECONDS sends nothing for SECONDS seconds from the
// FROMth second of streaming on (counted from the end of a hold).
//
// --quiet 1 powers up with every message off, as a receiver set to stay quiet
// until the handheld's set-up switches on what it wants: the set-up then
// meets no stream on the line (a fast --epoch-ms outruns what the set-up
// reads through while the handheld is held up).
//
// --hold FILE sends no epochs until FILE exists (a scripted run creates it
// with its "touch" step when it wants the receiver's fixes), then streams as
// usual; meanwhile it answers the program as a receiver without a sky view
// would. A FILE left from an earlier run is removed at the start.
//
// --lose FILE sends no epochs again from the moment FILE exists, as a
// receiver that has lost its sky view (a scripted run reaches the poor
// coverage alarm so); a FILE left from an earlier run is removed at the
// start.
//
// For tests: --epoch-ms sends the epochs faster than real time (each still
// one second of GPS time apart), --log 1 prints every command it understood,
// one a line, after the path.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "session/session_hooks.h"
#include "desktop/common/tool_command_line.h"
#include "desktop/gnss/receiver_frames.h"
#include "desktop/gnss/receiver_frames_data.h"
#include "desktop/gnss/receiver_line.h"
#include "desktop/gnss/receiver_port_mapping.h"
#include "desktop/gnss/sky_model.h"
#include "frame/base/time_units.h"
#include "frame/settings/settings_store.h"
#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/earth/geoid_height.h"
#include "navigation/almanac/gps_prn.h"
#include "mapview/canvas/map_canvas.h"
#include "mapview/screen/map_startup.h"
#include "mapview/topo/elevation_tile_decoder.h"
#include "mapview/topo/topo_layer.h"
#include "mapview/view/map_set.h"
#include "platform/gui/core/display.h"
#include "platform/storage/device_root.h"

namespace {

namespace rf = ostrel::receiver_frames;
using Clock = std::chrono::steady_clock;
using ostrel::desktop::CatchEndSignals;
using ostrel::desktop::Ending;
using ostrel::desktop::ReceiverLine;

// Ephemerides and ionosphere data go out on the first enabled epoch and then
// at this period, as a receiver repeats them.
constexpr int kSlowDataPeriod = 30;

// The satellites --sats takes from, in order.
const rf::SatelliteInView kGpsSatellites[] = {
    {3, 61, 85, 44},  {6, 42, 140, 41},  {9, 33, 201, 39},  {17, 70, 310, 46}, {28, 15, 45, 33},  {12, 30, 90, 40},
    {14, 52, 250, 42}, {19, 24, 330, 36}, {22, 48, 20, 45}, {25, 12, 175, 31}, {31, 66, 280, 47}, {1, 38, 110, 43},
};
const rf::SatelliteInView kSbasSatellites[] = {{33, 30, 200, 40}, {35, 25, 120, 38}};
constexpr double kGeoRadius = 42164000.0;  // metres from the earth's centre
constexpr float kGeoClockOffset = 2.5e-8f, kGeoClockDrift = 1.0e-12f;  // s, s/s
constexpr double kDegree = ostrel::kDegToRad;
constexpr double kSemicircle = ostrel::kGpsPi;  // radians
constexpr int kUsedLock = 24;

struct Options {
  std::string root;
  int baudCode = 5;  // 9600, a receiver's usual factory rate
  int seconds = -1;
  int badChecksumEvery = 0;
  int truncateEvery = 0;
  int garbageEvery = 0;
  int silenceFrom = -1;
  int silenceFor = 0;
  int epochMs = 1000;
  bool quiet = false;
  std::string hold;
  std::string lose;
  bool log = false;
  rf::EpochState state;
  std::vector<rf::SatelliteInView> sbas;
  bool heightGiven = false;
  uint64_t noiseSeed = 0;
};

// How high above the ground a receiver standing on it reports itself (m).
constexpr double kAboveGround = 0.01;

// The ground at a place from the elevation data of the device root's map
// set, as the program's profiles read it; false where the root has none
// there (or no map set).
bool GroundHeight(const std::string& root, double latitude, double longitude, double& metres) {
  if (!ostrel::InstallSessionHooks()) return false;
  ostrel::storage::SetDeviceRoot(root);
  ostrel::ResetSettingsToFactory();
  ostrel::gui::GuiDisplay display;
  ostrel::GetMapCanvas().Create(&display);
  ostrel::InitMapEngine();
  ostrel::PrepareMapFiles();
  bool found = false;
  if (ostrel::LoadStartupMap() && ostrel::CurrentMapSet() != nullptr &&
      ostrel::CurrentMapSet()->ElevationLayer != nullptr) {
    const double point[2] = {longitude, latitude};
    int16_t elevation = ostrel::kNoElevation;
    if (ostrel::CurrentMapSet()->ElevationLayer->ElevationsAlongLine(point, 1, &elevation, 0) != ostrel::kProfileFailed &&
        elevation != ostrel::kNoElevation) {
      metres = elevation;
      found = true;
    }
  }
  ostrel::DestroyMapSet();
  ostrel::GetMapCanvas().Destroy();
  return found;
}

// The options read; false for a rate the receiver does not take or a
// --silence that is not FROM:SECONDS.
bool ReadOptions(const ostrel::desktop::ToolCommandLine& command, Options& o) {
  const auto text = [&](const char* name) { return command.Value(name).value_or(""); };
  const auto number = [&](const char* name) { return atof(text(name).c_str()); };
  const auto whole = [&](const char* name) { return atoi(text(name).c_str()); };
  if (command.Has("--root")) o.root = text("--root");
  if (command.Has("--baud")) o.baudCode = ReceiverLine::BaudCode(static_cast<uint32_t>(atol(text("--baud").c_str())));
  if (command.Has("--lat")) o.state.latitudeDeg = number("--lat");
  if (command.Has("--lon")) o.state.longitudeDeg = number("--lon");
  if (command.Has("--speed")) o.state.speedMps = number("--speed");
  if (command.Has("--course")) {
    o.state.courseDeg = number("--course");
    o.state.keepsCourse = true;
  }
  if (command.Has("--sats"))
    o.state.satellites.assign(kGpsSatellites, kGpsSatellites + std::clamp(whole("--sats"), 0, 12));
  if (command.Has("--sbas")) o.sbas.assign(kSbasSatellites, kSbasSatellites + std::clamp(whole("--sbas"), 0, 2));
  if (command.Has("--seconds")) o.seconds = whole("--seconds");
  if (command.Has("--bad-checksum")) o.badChecksumEvery = whole("--bad-checksum");
  if (command.Has("--truncate")) o.truncateEvery = whole("--truncate");
  if (command.Has("--garbage")) o.garbageEvery = whole("--garbage");
  if (command.Has("--quiet")) o.quiet = whole("--quiet") != 0;
  if (command.Has("--epoch-ms")) o.epochMs = std::clamp(whole("--epoch-ms"), 10, 10000);
  if (command.Has("--log")) o.log = whole("--log") != 0;
  if (command.Has("--hold")) o.hold = text("--hold");
  if (command.Has("--lose")) o.lose = text("--lose");
  if (command.Has("--height")) {
    o.state.heightM = number("--height");
    o.heightGiven = true;
  }
  if (command.Has("--noise")) o.noiseSeed = std::strtoull(text("--noise").c_str(), nullptr, 10);
  if (command.Has("--silence") && std::sscanf(text("--silence").c_str(), "%d:%d", &o.silenceFrom, &o.silenceFor) != 2)
    return false;
  return o.baudCode >= 0;
}

namespace gnss = ostrel::gnss;

gnss::Geodetic PlaceOf(const rf::EpochState& s) {
  return {s.latitudeDeg * kDegree, s.longitudeDeg * kDegree, s.heightM};
}

gnss::Vector3 EcefOf(const rf::EpochState& s) {
  gnss::Vector3 r;
  rf::Ecef(s, r[0], r[1], r[2]);
  return r;
}

// The earth-fixed velocity (m/s) of the track at the state's place: the
// rate of the place the track's steps reach, taken over a second around it,
// so that the Doppler and the position message follow the places sent.
gnss::Vector3 VelocityOf(const rf::EpochState& s) {
  rf::EpochState before = s, after = s;
  rf::Advance(before, -0.5);
  rf::Advance(after, 0.5);
  const gnss::Vector3 a = EcefOf(before), b = EcefOf(after);
  return {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
}

// The start sky: the table's satellites where the table puts them, the
// azimuth in the middle of the two-degree step the measurement message
// carries, so that the sky plot shows the table's places for a while.
std::vector<gnss::SkyPlace> StartSky() {
  std::vector<gnss::SkyPlace> sky;
  for (const rf::SatelliteInView& sat : kGpsSatellites)
    sky.push_back({sat.prn, double(sat.elevationDeg), double(sat.azimuthDeg / 2 * 2 + 1), sat.snr});
  return sky;
}

std::vector<int> PrnsOf(const std::vector<rf::SatelliteInView>& satellites) {
  std::vector<int> prns;
  for (const rf::SatelliteInView& sat : satellites) prns.push_back(sat.prn);
  return prns;
}

// What the sky plot, the satellite counts and the measurement message show
// of a measurement: whole degrees of elevation, azimuth in whole degrees.
rf::SatelliteInView InView(const gnss::Measurement& m) {
  return {m.prn, int(std::clamp(std::lround(m.elevationDeg), 0L, 90L)), int(m.azimuthDeg) % 360, m.snr};
}

// "$PKVRR,MCA": one measurement; left counts those still to come this epoch.
// Code (m) and carrier (L1 cycles) as doubles, the Doppler in the range word
// (millihertz), no smoothing.
std::string MeasurementFrame(const gnss::Measurement& m, int left, int channel) {
  const rf::SatelliteInView view = InView(m);
  rf::MeasurementFields f;
  f.left = left;
  f.prn = m.prn;
  f.elevationDeg = view.elevationDeg;
  f.azimuthDeg = view.azimuthDeg;
  f.channel = channel;
  f.lockStatus = kUsedLock;
  f.signal = m.snr;
  f.code = m.code;
  f.carrier = m.carrier;
  f.rangeWord = rf::DopplerRangeWord(m.doppler);
  return rf::McaOf(f);
}

// "$PKVRR,PBN": the position at the receiver time, and its earth-fixed
// velocity as three floats from wire offset 36 (the clock's values and the
// PDOP count left zero).
std::string PositionFrame(const rf::EpochState& s, const gnss::Vector3& velocity) {
  constexpr size_t kPbnDataBytes = 54;
  rf::WireData d(kPbnDataBytes);
  d.Put(0, static_cast<uint32_t>(std::llround(s.gpsSeconds * 1000.0)), 4);
  d.Put(4, 0x47505320u, 4);  // "GPS "
  const gnss::Vector3 at = EcefOf(s);
  for (size_t i = 0; i < 3; ++i) {
    d.PutF64(8 + 8 * i, at[i]);
    d.PutF32(36 + 4 * i, static_cast<float>(velocity[i]));
  }
  return rf::BinaryFrame("PBN", d.bytes());
}

// "$PKVRR,SNV": the broadcast ephemeris at its wire offsets, angles in
// semicircles, the harmonic corrections in radians and metres.
std::string EphemerisFrame(const gnss::GpsEphemeris& e) {
  rf::WireData d(rf::kSnvDataBytes);
  auto f32 = [&](size_t at, double v) { d.PutF32(at, static_cast<float>(v)); };
  auto i32 = [&](size_t at, double v) { d.Put(at, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v))), 4); };
  d.Put(0, static_cast<uint16_t>(e.week), 2);
  i32(2, e.transmitTime);
  f32(6, e.groupDelay);
  i32(10, e.iodc);
  i32(14, e.toc);
  f32(18, e.af2);
  f32(22, e.af1);
  f32(26, e.af0);
  i32(30, e.iode);
  f32(34, e.deltaN / kSemicircle);
  d.PutF64(38, e.m0 / kSemicircle);
  d.PutF64(46, e.eccentricity);
  d.PutF64(54, e.rootA);
  i32(62, e.toe);
  const double corrections[] = {e.cic, e.crc, e.cis, e.crs, e.cuc, e.cus};
  for (size_t i = 0; i < 6; ++i) f32(66 + 4 * i, corrections[i]);
  d.PutF64(90, e.omega0 / kSemicircle);
  d.PutF64(98, e.omega / kSemicircle);
  d.PutF64(106, e.i0 / kSemicircle);
  f32(114, e.omegaDot / kSemicircle);
  f32(118, e.iDot / kSemicircle);
  d.Put(122, static_cast<uint16_t>(e.accuracy), 2);
  d.Put(124, static_cast<uint16_t>(e.health), 2);
  d.Put(128, static_cast<uint8_t>(e.prn - 1), 1);
  return rf::Snv(d);
}

// "$PKVRR,ION": the Klobuchar parameters alpha0..3 and beta0..3 as eight
// doubles from wire offset 0.
std::string IonosphereFrame(const gnss::KlobucharParameters& p) {
  rf::WireData d(rf::kIonDataBytes);
  for (size_t i = 0; i < 4; ++i) {
    d.PutF64(8 * i, p.alpha[i]);
    d.PutF64(32 + 8 * i, p.beta[i]);
  }
  return rf::Ion(d.bytes());
}

// Two's complement of value in bits bits.
uint32_t Field(double value, int bits) {
  return static_cast<uint32_t>(std::llround(value)) & ((bits >= 32 ? 0u : (1u << bits)) - 1u);
}

// The almanac of an orbit, taken to a reference time on a 4096 s step.
rf::AlmanacFields AlmanacOf(const gnss::GpsEphemeris& e, int total, int number) {
  constexpr double kAlmanacStep = 4096.0;
  const double toa = std::floor(e.toe / kAlmanacStep) * kAlmanacStep;
  const double dt = toa - e.toe;
  const double a = e.rootA * e.rootA;
  const double motion = std::sqrt(ostrel::kEarthGravitationalConstant / (a * a * a)) + e.deltaN;
  rf::AlmanacFields f;
  f.total = total;
  f.number = number;
  f.prn = e.prn;
  f.week = e.week;
  f.health = static_cast<uint32_t>(e.health);
  f.eccentricity = Field(std::ldexp(e.eccentricity, 21), 16);
  f.referenceTime = static_cast<uint32_t>(toa / kAlmanacStep);
  f.inclination = Field(std::ldexp((e.i0 + e.iDot * dt) / kSemicircle - 0.3, 19), 16);
  f.ascensionRate = Field(std::ldexp(e.omegaDot / kSemicircle, 38), 16);
  f.rootA = Field(std::ldexp(e.rootA, 11), 24);
  f.perigee = Field(std::ldexp(e.omega / kSemicircle, 23), 24);
  f.ascendingNode = Field(std::ldexp(std::remainder(e.omega0 + e.omegaDot * dt, 2 * kSemicircle) / kSemicircle, 23), 24);
  f.meanAnomaly = Field(std::ldexp(std::remainder(e.m0 + motion * dt, 2 * kSemicircle) / kSemicircle, 23), 24);
  f.clockBias = Field(std::ldexp(e.af0, 20), 11);
  f.clockDrift = Field(std::ldexp(e.af1, 38), 11);
  return f;
}

class Emulator {
 public:
  explicit Emulator(Options options)
      : o_(std::move(options)),
        sky_(gnss::GpsTime{o_.state.gpsWeek, o_.state.gpsSeconds}, PlaceOf(o_.state), StartSky()),
        receiver_(sky_, gnss::GpsTime{o_.state.gpsWeek, o_.state.gpsSeconds}, PrnsOf(o_.state.satellites),
                  static_cast<int>(o_.state.satellites.size()), o_.noiseSeed),
        line_(o_.baudCode) {
    line_.OnAlmanacRequest([this] { SendAlmanac(); });
    line_.LogCommands(o_.log);
    if (o_.quiet) line_.PowerUpQuiet();
    // The SBAS satellites stand where the table puts them in the start sky.
    for (const rf::SatelliteInView& sat : o_.sbas) {
      geo_.push_back(gnss::PointInSight(PlaceOf(o_.state),
                                        {sat.azimuthDeg * kDegree, sat.elevationDeg * kDegree}, kGeoRadius));
    }
  }

  bool Open() { return line_.Open(); }
  const std::string& Name() const { return line_.Name(); }

  void Run() {
    Clock::time_point next = Clock::now();
    int streamed = 0;  // seconds since the hold, if any, ended
    for (int second = 0; (o_.seconds < 0 || second < o_.seconds) && !Ending(); ++second) {
      while (Clock::now() < next && !Ending()) Listen(next);
      if (Ending()) break;
      if (!Held() && !Lost()) {
        if (!Silent(streamed)) SendEpoch(second);
        ++streamed;
      }
      rf::Advance(o_.state, 1.0);
      next += std::chrono::milliseconds(o_.epochMs);
    }
  }

 private:
  // Until the hold file appears; once it has, the hold is over for good.
  bool Held() {
    if (o_.hold.empty()) return false;
    if (access(o_.hold.c_str(), F_OK) != 0) return true;
    o_.hold.clear();
    return false;
  }

  // From the moment the lose file appears, for good.
  bool Lost() {
    if (lost_) return true;
    lost_ = !o_.lose.empty() && access(o_.lose.c_str(), F_OK) == 0;
    return lost_;
  }

  // Whether the streamed second (counted from the end of the hold) falls in
  // the silence.
  bool Silent(int streamed) const {
    return o_.silenceFrom >= 0 && streamed >= o_.silenceFrom && streamed < o_.silenceFrom + o_.silenceFor;
  }

  void Send(std::string bytes) { line_.Send(std::move(bytes)); }

  // One frame with the faults the options ask for.
  std::string Damaged(std::string frame) {
    ++frames_;
    if (o_.garbageEvery > 0 && frames_ % o_.garbageEvery == 0) frame = "\x01garbage\xFF" + frame;
    if (o_.badChecksumEvery > 0 && frames_ % o_.badChecksumEvery == 0) frame[frame.size() - 3] ^= 0x01;
    if (o_.truncateEvery > 0 && frames_ % o_.truncateEvery == 0) frame.resize(frame.size() / 2);
    return frame;
  }

  bool On(const char* name) const { return line_.On(name); }

  gnss::GpsTime Now() const { return {o_.state.gpsWeek, o_.state.gpsSeconds}; }

  // The epoch's measurements: GPS satellites first, then SBAS ones. The sky
  // the other messages show follows the GPS ones.
  std::vector<gnss::Measurement> Measure() {
    const gnss::Geodetic at = PlaceOf(o_.state);
    const gnss::Vector3 velocity = VelocityOf(o_.state);
    std::vector<gnss::Measurement> measured = receiver_.Epoch(Now(), at, velocity);
    o_.state.satellites.clear();
    for (const gnss::Measurement& m : measured) o_.state.satellites.push_back(InView(m));
    for (size_t i = 0; i < o_.sbas.size(); ++i)
      measured.push_back(
          receiver_.Fixed(o_.sbas[i].prn, geo_[i], kGeoClockOffset, o_.sbas[i].snr, Now(), at, velocity));
    return measured;
  }

  void SendEpoch(int second) {
    const std::vector<gnss::Measurement> measured = Measure();
    const rf::EpochState& s = o_.state;
    std::vector<std::string> frames;
    if (On("GGA")) frames.push_back(rf::Gga(s));
    if (On("RMC")) frames.push_back(rf::Rmc(s));
    if (On("POS")) frames.push_back(rf::Pos(s));
    // Each on its own channel.
    int count = std::min(static_cast<int>(measured.size()), 14);
    for (int i = 0; i < count && On("MCA"); ++i)
      frames.push_back(MeasurementFrame(measured[size_t(i)], count - 1 - i, i + 1));
    if (On("PBN")) frames.push_back(PositionFrame(s, VelocityOf(s)));
    if (On("ZDA")) frames.push_back(rf::Zda(s));
    AddDataFrames(second, frames);
    std::string out;
    for (std::string& f : frames) out += Damaged(f);
    Send(out);
  }

  // The data messages the set-up switches on.
  void AddDataFrames(int second, std::vector<std::string>& frames) {
    const rf::EpochState& s = o_.state;
    if (On("SNV") && (firstSnv_ < 0 || (second - firstSnv_) % kSlowDataPeriod == 0)) {
      if (firstSnv_ < 0) firstSnv_ = second;
      for (const rf::SatelliteInView& sat : s.satellites) frames.push_back(EphemerisFrame(sky_.Broadcast(sat.prn, Now())));
    }
    if (On("SNW")) {
      rf::SbasMessageFields sbas;
      sbas.time = static_cast<uint32_t>(s.gpsSeconds);
      sbas.weekByte = static_cast<uint8_t>(s.gpsWeek & 0xFF);
      frames.push_back(rf::Snw(sbas));
      for (size_t i = 0; i < o_.sbas.size(); ++i) frames.push_back(rf::Snw(GeoNavigation(o_.sbas[i], geo_[i], s)));
      frames.push_back(rf::SbaData(rf::Format("120,%d,9A3F00C1", second % 100)));
    }
    if (On("ION") && (firstIon_ < 0 || (second - firstIon_) % kSlowDataPeriod == 0)) {
      if (firstIon_ < 0) firstIon_ = second;
      frames.push_back(IonosphereFrame(sky_.Ionosphere()));
    }
    if (On("OBI")) frames.push_back(rf::Obi(rf::TimeField(rf::UtcOf(s)), "12.50"));
    if (On("A2D")) frames.push_back(rf::A2d('1', '0'));
  }

  // The GEO navigation data of an SBAS satellite standing still where the
  // start sky puts it, with a reference time of the current day.
  static rf::SbasMessageFields GeoNavigation(const rf::SatelliteInView& sat, const gnss::Vector3& position,
                                             const rf::EpochState& s) {
    rf::SbasMessageFields f;
    f.slot = static_cast<uint8_t>(sat.prn - ostrel::kFirstSbasNumber);
    f.time = static_cast<uint32_t>(s.gpsSeconds);
    f.weekByte = static_cast<uint8_t>(s.gpsWeek & 0xFF);
    f.word2 = static_cast<uint32_t>(static_cast<int>(s.gpsSeconds) % ostrel::kSecondsPerDay / 16 * 16);  // t0
    for (size_t i = 0; i < 3; ++i) f.values[i] = position[i];
    std::fill(std::begin(f.smallValues), std::end(f.smallValues), 0.0f);  // it stands still
    std::memcpy(&f.word54, &kGeoClockOffset, sizeof f.word54);
    std::memcpy(&f.word58, &kGeoClockDrift, sizeof f.word58);
    return f;
  }

  // One almanac sentence per satellite, numbered 1..n of n.
  void SendAlmanac() {
    const rf::EpochState& s = o_.state;
    std::string out;
    int total = static_cast<int>(s.satellites.size());
    for (int i = 0; i < total; ++i) out += rf::Alm(AlmanacOf(sky_.Broadcast(s.satellites[size_t(i)].prn, Now()), total, i + 1));
    Send(out);
  }

  void Listen(Clock::time_point until) { line_.Listen(until); }

  Options o_;
  gnss::Constellation sky_;
  gnss::Receiver receiver_;
  std::vector<gnss::Vector3> geo_;
  ReceiverLine line_;
  int firstSnv_ = -1;
  int firstIon_ = -1;
  long frames_ = 0;
  bool lost_ = false;
};

}  // namespace

// What --help prints: what the emulator reads and writes, and its options
// with the defaults it runs with.
struct EmulatorHelp {
  std::string purpose;
  std::vector<std::string> meanings;
  std::vector<ostrel::desktop::ToolOption> options;
  ostrel::desktop::ToolHelp help;
};

std::string Printed(const char* format, double a, double b = 0, double c = 0, double d = 0) {
  char text[512];
  std::snprintf(text, sizeof text, format, a, b, c, d);
  return text;
}

const ostrel::desktop::ToolHelp& Help() {
  static const EmulatorHelp emulator = [] {
    const rf::EpochState d;
    const Options o;
    EmulatorHelp h;
    h.purpose = Printed(
        "a stand-in for the handheld's GNSS receiver on a pseudo-terminal.\n"
        "It prints the name its pty is opened by (/proc/PID/fd/N) on standard output,\n"
        "then sends one epoch a second along a straight track, and answers the\n"
        "handheld's set-up commands.\n"
        "By default it moves: %.1f m/s on course %.1f degrees, from %.6f N %.6f E.",
        d.speedMps, d.courseDeg, d.latitudeDeg, d.longitudeDeg);
    const std::pair<const char*, std::string> rows[] = {
        {"--root DIR", "device root whose \"GPS2:\" it takes (none)"},
        {"--baud RATE", Printed("the receiver's first rate, 300 to 115200 (%.0f)", 9600)},
        {"--lat DEG", Printed("start latitude (%.6f)", d.latitudeDeg)},
        {"--lon DEG", Printed("start longitude (%.6f)", d.longitudeDeg)},
        {"--speed M/S", Printed("speed along the track (%.1f; 0 stands)", d.speedMps)},
        {"--course DEG", Printed("course over ground (%.1f); standing, the course it\nreports (none unless given)", d.courseDeg)},
        {"--height M", Printed("height above the ellipsoid (the ground of DIR's\nelevation data where they cover the start, else %.1f)", d.heightM)},
        {"--sats N", Printed("GPS satellites tracked, 0 to 12 (%.0f)", double(d.satellites.size()))},
        {"--sbas N", Printed("SBAS satellites, 0 to 2 (%.0f)", double(o.sbas.size()))},
        {"--seconds N", "epochs to send, then end (no end)"},
        {"--noise SEED", "seeded white noise on the measurements (none: exact)"},
        {"--bad-checksum N", "every Nth frame with a bad checksum (none)"},
        {"--truncate N", "every Nth frame cut short (none)"},
        {"--garbage N", "every Nth frame preceded by garbage (none)"},
        {"--silence FROM:SECONDS", "nothing sent for SECONDS seconds from second FROM\n(none)"},
        {"--hold FILE", "no epochs until FILE exists"},
        {"--lose FILE", "no epochs once FILE exists"},
        {"--quiet 1", "every message off until the handheld switches it on"},
        {"--epoch-ms MS", Printed("real milliseconds between epochs, 10 to 10000 (%.0f)", o.epochMs)},
        {"--log 1", "print every command understood, one a line"},
    };
    static std::vector<std::string> names, values;
    for (const auto& [option, meaning] : rows) {
      const std::string text = option;
      names.push_back(text.substr(0, text.find(' ')));
      values.push_back(text.substr(text.find(' ') + 1));
      h.meanings.push_back(meaning);
    }
    for (size_t k = 0; k < h.meanings.size(); ++k)
      h.options.push_back({names[k].c_str(), values[k].c_str(), h.meanings[k].c_str()});
    static const char* const usage[] = {"[OPTION VALUE]..."};
    h.help = {"receiver_emulator",
              h.purpose.c_str(),
              usage,
              "DIR/registry.txt and DIR/receiver_emulators.txt of --root DIR, and the\n"
              "elevation data of DIR's map set (its ground height); the --hold and --lose\n"
              "files.",
              "DIR/registry.txt (\"GPS2:\" pointed at its pty while it runs, put back\n"
              "when it ends) and DIR/receiver_emulators.txt (the stand-ins running on\n"
              "DIR); removes the --hold and --lose files left from an earlier run. Without\n"
              "--root it writes no file.",
              h.options,
              "0 done, 1 no pty or no registry, 2 a wrong option.",
              "It ends after --seconds or on SIGINT, SIGTERM or SIGHUP."};
    return h;
  }();
  return emulator.help;
}

int main(int argc, char** argv) {
  ostrel::desktop::ToolCommandLine command;
  if (!command.Read(argc, argv, Help(), 0, 0)) return command.ExitStatus();
  Options options;
  if (!ReadOptions(command, options)) {
    return ostrel::desktop::WrongCommandLine(Help(), "a --baud the receiver does not take, or a --silence not FROM:SECONDS");
  }
  // Without --height it stands on the ground where the root's elevation
  // data cover the start. Those give heights above the geoid, the receiver
  // reports its height above the ellipsoid: the geoid's height is added
  // (and a centimetre, so that the program's whole metres, truncated, come
  // out as the ground's and not a metre below it).
  double ground = 0.0;
  if (!options.heightGiven && !options.root.empty() &&
      GroundHeight(options.root, options.state.latitudeDeg, options.state.longitudeDeg, ground))
    options.state.heightM =
        ground + ostrel::GeoidHeight(options.state.latitudeDeg * kDegree, options.state.longitudeDeg * kDegree) +
        kAboveGround;
  for (const std::string& file : {options.hold, options.lose}) {
    if (!file.empty() && unlink(file.c_str()) != 0 && errno != ENOENT) {
      std::fprintf(stderr, "receiver_emulator: cannot remove the file %s\n", file.c_str());
      return 1;
    }
  }
  Emulator emulator(options);
  if (!emulator.Open()) {
    std::fprintf(stderr, "receiver_emulator: cannot open a pseudo-terminal\n");
    return 1;
  }
  CatchEndSignals();
  ostrel::desktop::ReceiverPortMapping mapping("receiver_emulator");
  if (!options.root.empty() && !mapping.Map(options.root, emulator.Name())) {
    std::fprintf(stderr, "receiver_emulator: cannot write the registry of %s\n", options.root.c_str());
    return 1;
  }
  std::printf("%s\n", emulator.Name().c_str());
  std::fflush(stdout);
  emulator.Run();
  mapping.Restore();
  // Ended by the signal, as its sender expects.
  ostrel::desktop::EndByTheSignal();
  return 0;
}
