// raw_to_rinex beside RTKLIB's convbin on an hour of observations, as a
// reference station records it: 3,600 epochs a second apart of ten GPS
// satellites and two SBAS GEOs, each satellite's ephemeris every 15
// minutes, the ionosphere parameters every 15 minutes and two site
// comments.
//  - BM_RawToRinexBesideConvbin: process against process. The raw-data file
//    goes to the raw_to_rinex tool (`raw_to_rinex FILE --out DIR`) and the
//    same session, written as the u-blox log a LEA-6T would have recorded
//    (tests/support/ubx_log.h: RXM-RAW epochs of the same measurements,
//    RXM-SFRB subframes 1-3 of the same ephemerides and subframe 4 page 18
//    of the same ionosphere parameters), to `convbin -r ubx -f 1 -od -os -oi`, each
//    writing a RINEX 3.04 observation file (C1C L1C D1C S1C of G and S) and
//    a GPS navigation file (the ten ephemerides, the ionosphere in its
//    header) into a folder of its own. Each iteration runs both, one after
//    the other; the time is the child's processor time (user + system,
//    wait4's), and the counters give each side's median and the ratio of
//    each pair (min, median, max). What differs is printed at the end.
//  - BM_ConvertHourOfEpochs: the conversion alone in this process
//    (ConvertRawToRinex: read, checked, converted to both texts).
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/program_runs.h"
#include "bench/quick_run.h"
#include "bench/ratio_reporter.h"
#include "desktop/export/raw_rinex.h"
#include "frame/base/time_units.h"
#include "tests/support/raw_file_bytes.h"
#include "tests/support/test_root.h"
#include "tests/support/ubx_log.h"

namespace {

namespace fs = std::filesystem;
using ostrel::testing::RawFileBytes;
using ostrel::testing::RawMeasurement;
using ostrel::testing::UbxLog;

constexpr uint32_t kWeek = 2300;
constexpr uint32_t kStartMs = 302400000;  // 2024-02-07 12:00
constexpr int kHourEpochs = ostrel::kSecondsPerHour;  // one epoch a second
constexpr int kGpsSatellites[] = {2, 5, 6, 9, 12, 15, 17, 19, 24, 28};
constexpr int kGeoSatellites[] = {1, 3};  // S20, S22: ranges beyond any GPS satellite's
constexpr int kSbasFirstPrn = 119;        // raw satellite n of a GEO is PRN 119 + n
constexpr int kEphemerisEverySeconds = 900;
constexpr char kConvbin[] = "/usr/bin/convbin";  // RTKLIB's, as Debian's rtklib installs it
const double kIonosphere[8] = {1.1176e-8, 7.4506e-9, -5.9605e-8, -5.9605e-8, 90112.0, 0.0, -196608.0, -65536.0};

std::vector<RawMeasurement> Measured(int second) {
  std::vector<RawMeasurement> measured;
  int n = 0;
  for (int prn : kGpsSatellites) {
    const double code = 2.05e7 + 7.3e5 * n + 612.371 * second + 0.0137 * n * second;
    measured.push_back({prn, code, code / 0.19029367279836487 + 0.25 * n, (-3.1e6 + 6.7e5 * n) + 13.0 * second,
                        36 + n});
    ++n;
  }
  for (int prn : kGeoSatellites) {
    const double code = 3.7e7 + 1.1e5 * prn + 0.021 * second;
    measured.push_back({prn, code, code / 0.19029367279836487, 1250.0 * prn, 40 + prn});
  }
  return measured;
}

std::string HourFile() {
  RawFileBytes file(kWeek, "STATION", "2.14");
  file.Comment(302399.5, "%FTR=0,BASE,the roof of the depot\r\n%ANT=1.5320,0,1.4870,,\r\n");
  for (int second = 0; second < kHourEpochs; ++second) {
    if (second % kEphemerisEverySeconds == 0) {
      for (int prn : kGpsSatellites) file.Ephemeris(ostrel::testing::SampleEphemeris(prn, 23 + second / 7200));
      file.Ionosphere(kIonosphere);
    }
    if (second == kHourEpochs / 2) file.Comment(304200.25, "%FTR=1,ROVER,walking the fence\r\n");
    file.Epoch(kStartMs + uint32_t(second) * 1000u, kWeek & 0x7FF, Measured(second));
  }
  return file.Bytes();
}

// The same hour as a u-blox log: the same measurements (the Doppler in Hz,
// as the raw file's millihertz word stores it), ephemerides and ionosphere.
std::string HourUbxLog() {
  UbxLog log;
  for (int second = 0; second < kHourEpochs; ++second) {
    const uint32_t secondsOfWeek = kStartMs / 1000 + uint32_t(second);
    if (second % kEphemerisEverySeconds == 0) {
      for (int prn : kGpsSatellites) log.Ephemeris(ostrel::testing::SampleEphemeris(prn, 23 + second / 7200), secondsOfWeek);
      log.Ionosphere(kGpsSatellites[0], kIonosphere, secondsOfWeek);
    }
    std::vector<UbxLog::Measurement> epoch;
    for (const RawMeasurement& m : Measured(second)) {
      const bool geo = m.code > 3.0e7;
      epoch.push_back({m.carrier, m.code, double(int64_t(m.doppler * 0.1)) * 0.01,
                       geo ? m.satellite + kSbasFirstPrn : m.satellite, m.signal});
    }
    log.RawEpoch(kStartMs + uint32_t(second) * 1000u, int(kWeek), epoch);
  }
  return log.Bytes();
}

double CpuSeconds(const struct rusage& u) {
  return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

// The processor time of one run of the command; negative when it failed.
double RunOnce(const std::vector<std::string>& command) {
  struct rusage usage {};
  if (ostrel::bench::WaitFor(ostrel::bench::Spawn(command), &usage) != 0) return -1.0;
  return CpuSeconds(usage);
}

void BM_RawToRinexBesideConvbin(benchmark::State& state) {
  if (access(kConvbin, X_OK) != 0) return state.SkipWithError("no convbin (scripts/deps installs rtklib)");
  static ostrel::testing::TestRoot root;
  const fs::path raw = root.Path() / "STATION.R00", ubx = root.Path() / "station.ubx";
  const fs::path ours = root.Path() / "ours", theirs = root.Path() / "convbin";
  fs::create_directories(ours);
  fs::create_directories(theirs);
  std::ofstream(raw, std::ios::binary) << HourFile();
  std::ofstream(ubx, std::ios::binary) << HourUbxLog();
  const std::vector<std::string> ourRun = {OSTREL_RAW_TO_RINEX, raw.string(), "--out", ours.string()};
  const std::vector<std::string> theirRun = {kConvbin, "-r", "ubx", "-f", "1", "-od", "-os", "-oi",
                                             "-o", (theirs / "station.obs").string(),
                                             "-n", (theirs / "station.nav").string(), ubx.string()};
  std::vector<double> ourTimes, theirTimes, ratios;
  for (auto _ : state) {
    const double a = RunOnce(ourRun), b = RunOnce(theirRun);
    if (a < 0 || b < 0) return state.SkipWithError(a < 0 ? "raw_to_rinex failed" : "convbin failed");
    ourTimes.push_back(a);
    theirTimes.push_back(b);
    if (b > 0) ratios.push_back(a / b);
    state.SetIterationTime(a);
  }
  // convbin must have written what the tool writes: the four types, the
  // epochs, the ephemerides and the ionosphere.
  std::ifstream obs(theirs / "station.obs"), nav(theirs / "station.nav");
  std::string line;
  int epochs = 0, types = 0, ephemerides = 0, ionosphere = 0;
  while (std::getline(obs, line)) {
    epochs += line.rfind("> ", 0) == 0 ? 1 : 0;
    types += line.find("4 C1C L1C D1C S1C") != std::string::npos ? 1 : 0;
  }
  while (std::getline(nav, line)) {
    const bool record = line.size() > 4 && line[0] == 'G' && std::isdigit(static_cast<unsigned char>(line[1])) &&
                        std::isdigit(static_cast<unsigned char>(line[2])) && line[3] == ' ';
    ephemerides += record ? 1 : 0;
    ionosphere += line.find("IONOSPHERIC CORR") != std::string::npos ? 1 : 0;
  }
  if (epochs != kHourEpochs || types != 2 || ephemerides != int(std::size(kGpsSatellites)) || ionosphere != 2)
    return state.SkipWithError("convbin did not convert the hour's epochs, types, ephemerides and ionosphere");
  std::sort(ratios.begin(), ratios.end());
  state.counters["ours_cpu_ms"] = Median(ourTimes) * 1e3;
  state.counters["convbin_cpu_ms"] = Median(theirTimes) * 1e3;
  state.counters["raw_bytes"] = double(fs::file_size(raw));
  state.counters["ubx_bytes"] = double(fs::file_size(ubx));
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = Median(ratios);
  state.counters["ratio_max"] = ratios.back();
  ostrel::bench::PairedRatios().push_back(
      {"raw_to_rinex / convbin (processor time, paired)", ratios.front(), Median(ratios), ratios.back()});
}
BENCHMARK(BM_RawToRinexBesideConvbin)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(ostrel::bench::Iterations(7));

void BM_ConvertHourOfEpochs(benchmark::State& state) {
  const std::string bytes = HourFile();
  size_t written = 0;
  for (auto _ : state) {
    const ostrel::desktop::RinexConversion r = ostrel::desktop::ConvertRawToRinex(bytes, "20240207 120000 UTC");
    if (!r.ok || r.epochs != kHourEpochs) {
      state.SkipWithError(("the hour's file did not convert: " + r.error).c_str());
      return;
    }
    written = r.observation.size() + r.navigation.size();
    benchmark::DoNotOptimize(r.observation.data());
  }
  state.counters["epochs/s"] = benchmark::Counter(double(kHourEpochs), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["raw_bytes"] = double(bytes.size());
  state.counters["rinex_bytes"] = double(written);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}
BENCHMARK(BM_ConvertHourOfEpochs)->Unit(benchmark::kMillisecond)->Iterations(ostrel::bench::Iterations(20));

}  // namespace

int main(int argc, char** argv) {
  return ostrel::bench::RunWithRatios(
      argc, argv, ostrel::bench::TimeKind::kReal, {},
      {"Same work: the hour's 3,600 epochs of 12 satellites to RINEX 3.04 C1C L1C D1C S1C, ten ephemerides "
       "and the ionosphere parameters to the navigation file.",
       "What differs: the input format (the raw-data file against the u-blox log of RXM-RAW and RXM-SFRB "
       "messages; raw_bytes and ubx_bytes give their sizes); raw_to_rinex also checks each record, takes the ephemeris most of its 4 copies "
       "hold, writes the file's site comments as events and writes through a temporary name. Both read their "
       "input twice (a scan for the headers, then the epochs)."});
}
