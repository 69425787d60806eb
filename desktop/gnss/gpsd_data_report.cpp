#include "desktop/gnss/gpsd_data_report.h"

#include <algorithm>
#include <cmath>

namespace ostrel::desktop {
namespace {

// The TPV reports on a connection without a SKY report after which gpsd is
// taken to have no satellite view to give.
constexpr int kTpvsBeforeNoSky = 3;

double Seconds(const timespec_t& t) { return double(t.tv_sec) + double(t.tv_nsec) * 1e-9; }

}  // namespace

GpsdReportGatherer::Taken GpsdReportGatherer::Take(const gps_data_t& data) {
  // Each read is one report: SKY, RAW, or a TPV (the only other with a
  // mode).
  if ((data.set & SATELLITE_SET) != 0) {
    TakeSky(data);
    return Taken::kNothing;
  }
  if ((data.set & RAW_SET) != 0) {
    TakeRaw(data);
    return Taken::kNothing;
  }
  if ((data.set & MODE_SET) == 0) return Taken::kNothing;
  if ((data.set & TIME_SET) == 0)
    return data.fix.mode == MODE_2D || data.fix.mode == MODE_3D ? Taken::kUntimedFix : Taken::kUntimedNone;
  TakeTpv(data);
  return Taken::kEpoch;
}

void GpsdReportGatherer::Forget() {
  report_ = GpsdReport{};
  heldHeightM_ = NAN;
  skySeen_ = false;
  tpvs_ = 0;
}

void GpsdReportGatherer::TakeSky(const gps_data_t& data) {
  report_.sky.clear();
  report_.skyReported = true;
  skySeen_ = true;
  const int n = std::min(std::max(data.satellites_visible, 0), MAXCHANNELS);
  for (int i = 0; i < n; ++i) {
    const satellite_t& s = data.skyview[i];
    report_.sky.push_back({s.PRN, s.elevation, s.azimuth, s.ss, s.used});
  }
  report_.satellitesUsed = data.satellites_used;
  report_.pdop = data.dop.pdop;
  report_.hdop = data.dop.hdop;
  report_.vdop = data.dop.vdop;
}

void GpsdReportGatherer::TakeRaw(const gps_data_t& data) {
  report_.raw.clear();
  for (const auto& m : data.raw.meas) {
    // GPS (1..32) and SBAS (120..158) satellites keep their numbers here;
    // the others have none in the receiver's protocol.
    if (m.svid != 0 && (m.gnssid == 0 || m.gnssid == 1))
      report_.raw.push_back({m.svid, m.pseudorange, m.carrierphase, m.doppler});
  }
}

void GpsdReportGatherer::TakeTpv(const gps_data_t& data) {
  const gps_fix_t& f = data.fix;
  report_.mode = f.mode;
  report_.differential = data.fix.status == STATUS_DGPS_FIX;
  report_.utcSeconds = Seconds(f.time);
  report_.leapSeconds = data.leap_seconds;
  report_.latitudeDeg = f.latitude;
  report_.longitudeDeg = f.longitude;
  if (f.mode == MODE_3D && std::isfinite(f.altHAE)) heldHeightM_ = f.altHAE;
  report_.heightM = std::isfinite(f.altHAE) ? f.altHAE : heldHeightM_;
  report_.speedMps = f.speed;
  report_.courseDeg = f.track;
  // A gpsd that gave no SKY report with its first TPVs has no satellite
  // view to give (a receiver of GGA and RMC only).
  report_.skyReported = skySeen_ || tpvs_ < kTpvsBeforeNoSky;
  if (tpvs_ < kTpvsBeforeNoSky) ++tpvs_;
}

}  // namespace ostrel::desktop
