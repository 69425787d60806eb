// Raw-data files put together record by record with the program's record
// builders, for tests and fuzz targets that need a file of given contents
// (any header week, site text, measurement, ephemeris copy or comment)
// without recording a session.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "gis/raw/raw_records.h"

namespace ostrel::testing {

// One measurement of an epoch: the satellite as the epoch block keeps it,
// code (m), carrier (cycles), Doppler as the measurement message's range
// word (millihertz) and signal (dB-Hz); 0 is a measurement not made.
struct RawMeasurement {
  int satellite = 1;
  double code = 0.0, carrier = 0.0, doppler = 0.0;
  int signal = 0;
};

class RawFileBytes {
 public:
  explicit RawFileBytes(uint32_t week, std::string_view site = "AB", std::string_view version = "1.00") {
    VfilHeaderRecord header;
    BuildVfilHeader(week, version, site, header);
    Append(&header, sizeof header);
  }

  // An epoch at milliseconds of the week whose low 11 bits are week, at
  // ECEF x, y, z (m); the first 14 measurements.
  void Epoch(uint32_t milliseconds, int week, const std::vector<RawMeasurement>& measured, double x = 4165469.0,
             double y = 615620.0, double z = 4784345.0) {
    ReceiverMeasurementEpoch e{};
    e.count = int16_t(std::min<size_t>(measured.size(), kEpochMeasurements));
    e.week = int16_t(week);
    e.seconds = int32_t(milliseconds / 1000);
    for (int i = 0; i < e.count; ++i) {
      const RawMeasurement& m = measured[size_t(i)];
      e.satellite[i] = uint8_t(m.satellite);
      e.channel[i] = uint8_t(i + 1);
      e.signal[i] = uint8_t(m.signal);
      e.code[i] = m.code;
      e.carrier[i] = m.carrier;
      e.range[i] = m.doppler;
    }
    e.position.milliseconds = milliseconds;
    std::memcpy(e.position.tag, "GPS ", 4);
    e.position.x = x;
    e.position.y = y;
    e.position.z = z;
    uint8_t record[kMostEpochRecordBytes + 8] = {};
    Append(record, BuildVfilEpoch(e, record));
  }

  // An ephemeris record of satellite fields.satellite (its block's first
  // 128 bytes), with bit flipped when 0 <= flip < 1024.
  void Ephemeris(const EphemerisBlockFields& fields, int flip = -1) {
    EphemerisBlock block;
    EncodeEphemerisBlock(fields, block);
    auto* data = reinterpret_cast<uint8_t*>(&block);
    if (flip >= 0 && flip < int(kEfilDataBytes * 8)) data[flip / 8] ^= uint8_t(1u << (flip % 8));
    Efil(fields.satellite, data);
  }
  void Efil(int satellite, const uint8_t* data128) {
    EfilRecord record;
    BuildEfilRecord(satellite, data128, record);
    Append(&record, sizeof record);
  }

  // A comment ("%FTR=0,SITE,description\r\n" and the like) at seconds of week.
  void Comment(double time, std::string_view text) {
    uint8_t record[kMostDrcRecordBytes];
    Append(record, BuildDrcRecord(record, text, time, sizeof record));
  }

  // The receiver's "IREC" block: alpha0..3, beta0..3 as big-endian doubles.
  void Ionosphere(const double (&values)[8]) {
    uint8_t block[4 + 76] = {'I', 'R', 'E', 'C'};
    for (size_t i = 0; i < 8; ++i) {
      uint64_t bits;
      std::memcpy(&bits, &values[i], 8);
      for (size_t b = 0; b < 8; ++b) block[4 + 8 * i + b] = uint8_t(bits >> (56 - 8 * b));
    }
    Append(block, sizeof block);
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  void Append(const void* data, size_t n) { bytes_.append(static_cast<const char*>(data), n); }
  std::string bytes_;
};

// An ephemeris of satellite prn of week 2300 with plausible values.
inline EphemerisBlockFields SampleEphemeris(int prn, int issue = 23) {
  EphemerisBlockFields f;
  f.week = 2300;
  f.subframeTime = 302400 - 18;
  f.groupDelay = -1.1e-8f;
  f.clockIssue = issue;
  f.clockTime = 302400;
  f.af0 = 1.5e-4f;
  f.af1 = -2.3e-12f;
  f.ephemerisIssue = issue;
  f.deltaN = 1.4e-9f;
  f.m0 = 0.25 + 0.01 * prn;
  f.eccentricity = 0.0081;
  f.rootA = 5153.7;
  f.ephemerisTime = 302400;
  f.cic = 1.2e-7f;
  f.crc = 250.5f;
  f.crs = -30.1f;
  f.cuc = -1.6e-6f;
  f.cus = 7.9e-6f;
  f.omega0 = -0.45 + 0.05 * prn;
  f.omega = 0.31;
  f.i0 = 0.306;
  f.omegaDot = -2.6e-9f;
  f.iDot = 1.1e-10f;
  f.satellite = prn;
  return f;
}

}  // namespace ostrel::testing
