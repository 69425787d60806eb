// gpsd's reports as libgps hands them to a client (the gps_data_t after each
// gps_read: a SKY, a RAW or a TPV report), gathered into the one report of
// an epoch that gpsd_report_frames.h turns into the receiver's messages: the
// gpsd bridge's reading of gpsd (tools/receiver_bridge.cpp), kept apart from
// its I/O so that a test or a fuzz target can hand it any gps_data_t.
//
// - A SKY report gives the satellites in view (PRN, elevation, azimuth,
//   signal, used: each as gpsd gives it, NaN included), gpsd's count of
//   satellites used and the DOPs; it stands until the next one.
// - A RAW report gives the code, carrier phase and Doppler of the GPS and
//   SBAS satellites (gpsd's gnssid 0 and 1); it stands until the next one.
// - A TPV report with a time is an epoch: gpsd's mode, differential or not,
//   the time, leap seconds, position, speed and course, and the height
//   above the ellipsoid. A fix without a height (a 2D fix, or gpsd's first
//   3D epochs after the receiver's altitude went) holds the height of the
//   last 3D fix that had one, as a receiver holds its altitude; before any,
//   it has none. A connection whose first three TPV reports came without a
//   SKY report has no satellite view to give (a receiver of GGA and RMC
//   only).
// - A TPV without a time has nothing to stamp an epoch with; it says only
//   whether gpsd has a fix (2D or 3D).
#pragma once
#include <gps.h>

#include "desktop/gnss/gpsd_report_frames.h"

namespace ostrel::desktop {

class GpsdReportGatherer {
 public:
  enum class Taken {
    kNothing,     // a report that is not an epoch (SKY, RAW, others)
    kEpoch,       // a TPV with a time: Report() is the epoch
    kUntimedFix,  // a TPV without a time, of a 2D or 3D fix
    kUntimedNone  // a TPV without a time and without a fix
  };

  // Takes what libgps read last (data.set names what it holds).
  Taken Take(const gps_data_t& data);
  // The epoch of the last TPV with a time, with the sky and raw reports
  // standing then.
  const GpsdReport& Report() const { return report_; }
  // Forgets everything: gpsd's connection closed or dropped.
  void Forget();

 private:
  void TakeSky(const gps_data_t& data);
  void TakeRaw(const gps_data_t& data);
  void TakeTpv(const gps_data_t& data);

  GpsdReport report_;
  double heldHeightM_ = NAN;
  bool skySeen_ = false;  // a SKY report on this connection
  int tpvs_ = 0;          // TPV reports on this connection (counted to the third)
};

}  // namespace ostrel::desktop
