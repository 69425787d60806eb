// A u-blox receiver log (the UBX binary protocol of the LEA-4T/5T/6T
// receivers) put together message by message, for a peer that reads such
// logs (RTKLIB's convbin) to be given the same observations, ephemerides
// and ionosphere parameters as a raw-data file of the same session:
//  - RXM-RAW (class 0x02, id 0x10): an epoch's carrier phase (cycles), code
//    range (m), Doppler (Hz), satellite number, quality, C/N0 (dB-Hz) and
//    loss-of-lock flag of each measurement;
//  - RXM-SFRB (0x02, 0x11): one navigation-message subframe of a GPS
//    satellite as ten 24-bit words (the parity bits left out): subframes 1
//    to 3 carry an ephemeris, subframe 4 page 18 the Klobuchar parameters.
// Each message is framed as the protocol has it: the sync bytes B5 62, its
// class, id, little-endian length, payload, and the two Fletcher check
// bytes over class to payload. The subframe fields are packed at the bit
// positions and scales of the GPS interface specification (IS-GPS-200).
#pragma once
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gis/raw/raw_records.h"

namespace ostrel::testing {

class UbxLog {
 public:
  struct Measurement {
    double carrier = 0.0;  // cycles
    double code = 0.0;     // metres
    double doppler = 0.0;  // Hz
    int satellite = 1;     // GPS 1..32, SBAS 120..158
    int signal = 0;        // dB-Hz
  };

  // One epoch at milliseconds of the full GPS week.
  void RawEpoch(uint32_t milliseconds, int week, const std::vector<Measurement>& measured) {
    std::string p;
    PutLe(p, milliseconds, 4);
    PutLe(p, uint32_t(week), 2);
    p += char(measured.size());
    p += '\0';
    for (const Measurement& m : measured) {
      PutDouble(p, m.carrier);
      PutDouble(p, m.code);
      PutFloat(p, float(m.doppler));
      p += char(m.satellite);
      p += char(7);  // quality: code and carrier locked
      p += char(m.signal);
      p += '\0';     // no loss of lock
    }
    Message(kClassRxm, kIdRaw, p);
  }

  // Subframes 1, 2 and 3 of the ephemeris, sent at seconds of week (their
  // handover words count on from there). Angles in the fields are
  // semicircles, as the navigation message has them.
  void Ephemeris(const EphemerisBlockFields& e, uint32_t secondsOfWeek) {
    Bits s1, s2, s3;
    s1.Put(48, 10, uint32_t(e.week) & 0x3FF);
    s1.Put(58, 2, 1);  // C/A code on L2
    s1.Put(60, 4, uint32_t(e.accuracy));
    s1.Put(64, 6, uint32_t(e.health));
    s1.Put(70, 2, uint32_t(e.clockIssue) >> 8);
    s1.Put(160, 8, Scaled(e.groupDelay, 31));
    s1.Put(168, 8, uint32_t(e.clockIssue) & 0xFF);
    s1.Put(176, 16, uint32_t(e.clockTime / 16));
    s1.Put(192, 8, Scaled(e.af2, 55));
    s1.Put(200, 16, Scaled(e.af1, 43));
    s1.Put(216, 22, Scaled(e.af0, 31));

    s2.Put(48, 8, uint32_t(e.ephemerisIssue) & 0xFF);
    s2.Put(56, 16, Scaled(e.crs, 5));
    s2.Put(72, 16, Scaled(e.deltaN, 43));
    s2.Put(88, 32, Scaled(e.m0, 31));
    s2.Put(120, 16, Scaled(e.cuc, 29));
    s2.Put(136, 32, Scaled(e.eccentricity, 33));
    s2.Put(168, 16, Scaled(e.cus, 29));
    s2.Put(184, 32, Scaled(e.rootA, 19));
    s2.Put(216, 16, uint32_t(e.ephemerisTime / 16));
    s2.Put(232, 1, e.fitInterval > 4 ? 1 : 0);

    s3.Put(48, 16, Scaled(e.cic, 29));
    s3.Put(64, 32, Scaled(e.omega0, 31));
    s3.Put(96, 16, Scaled(e.cis, 29));
    s3.Put(112, 32, Scaled(e.i0, 31));
    s3.Put(144, 16, Scaled(e.crc, 5));
    s3.Put(160, 32, Scaled(e.omega, 31));
    s3.Put(192, 24, Scaled(e.omegaDot, 43));
    s3.Put(216, 8, uint32_t(e.ephemerisIssue) & 0xFF);
    s3.Put(224, 14, Scaled(e.iDot, 43));
    int id = 1;
    for (Bits* s : {&s1, &s2, &s3}) Subframe(e.satellite, id++, secondsOfWeek, *s);
  }

  // Subframe 4, page 18 (satellite id 56): the Klobuchar alpha0..3 and
  // beta0..3 as the GPS message scales them; the UTC fields left 0.
  void Ionosphere(int satellite, const double (&values)[8], uint32_t secondsOfWeek) {
    static constexpr int kScale[8] = {30, 27, 24, 24, -11, -14, -16, -16};
    Bits s4;
    s4.Put(48, 2, 1);    // data id
    s4.Put(50, 6, 56);   // page 18
    for (int i = 0; i < 8; ++i) s4.Put(56 + 8 * i, 8, Scaled(values[i], kScale[i]));
    Subframe(satellite, 4, secondsOfWeek, s4);
  }

  const std::string& Bytes() const { return bytes_; }

 private:
  static constexpr uint8_t kClassRxm = 0x02, kIdRaw = 0x10, kIdSubframe = 0x11;
  static constexpr uint32_t kPreamble = 0x8B;

  // A subframe's 240 data bits (ten words of 24), most significant first.
  struct Bits {
    uint8_t bytes[30] = {};
    void Put(int at, int width, uint32_t value) {
      for (int i = 0; i < width; ++i) {
        const int bit = at + i;
        const uint32_t one = (value >> (width - 1 - i)) & 1u;
        bytes[bit / 8] = uint8_t((bytes[bit / 8] & ~(0x80 >> (bit % 8))) | (one << (7 - bit % 8)));
      }
    }
    uint32_t Word(int n) const {
      return uint32_t(bytes[3 * n]) << 16 | uint32_t(bytes[3 * n + 1]) << 8 | bytes[3 * n + 2];
    }
  };

  // value * 2^scale rounded, as the field's two's complement bits.
  static uint32_t Scaled(double value, int scale) {
    return uint32_t(int64_t(std::llround(std::ldexp(value, scale))));
  }

  void Subframe(int satellite, int id, uint32_t secondsOfWeek, Bits& s) {
    s.Put(0, 8, kPreamble);
    s.Put(24, 17, (secondsOfWeek / 6 + 1) & 0x1FFFF);  // the next subframe's time of week
    s.Put(43, 3, uint32_t(id));
    std::string p;
    p += char(satellite);  // channel
    p += char(satellite);
    for (int w = 0; w < 10; ++w) PutLe(p, s.Word(w), 4);
    Message(kClassRxm, kIdSubframe, p);
  }

  static void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char(value >> (8 * i));
  }
  static void PutDouble(std::string& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    PutLe(out, uint32_t(bits), 4);
    PutLe(out, uint32_t(bits >> 32), 4);
  }
  static void PutFloat(std::string& out, float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutLe(out, bits, 4);
  }

  void Message(uint8_t cls, uint8_t id, const std::string& payload) {
    std::string m = {char(cls), char(id)};
    PutLe(m, uint32_t(payload.size()), 2);
    m += payload;
    uint8_t a = 0, b = 0;
    for (char c : m) {
      a = uint8_t(a + uint8_t(c));
      b = uint8_t(b + a);
    }
    bytes_ += "\xB5\x62";
    bytes_ += m;
    bytes_ += char(a);
    bytes_ += char(b);
  }

  std::string bytes_;
};

}  // namespace ostrel::testing
