// raw_to_rinex's conversion of an hour's raw-data file, as a reference
// station records it: 3,600 epochs a second apart of ten GPS satellites and
// two SBAS GEOs, each satellite's ephemeris every 15 minutes, the ionosphere
// block every 15 minutes and two site comments.
//  - BM_ConvertHourOfEpochs: ConvertRawToRinex over the whole file (read,
//    checked, converted to the observation and navigation texts); epochs a
//    second and the raw bytes a second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/quick_run.h"
#include "desktop/export/raw_rinex.h"
#include "frame/base/time_units.h"
#include "tests/support/raw_file_bytes.h"

namespace {

using ostrel::testing::RawFileBytes;
using ostrel::testing::RawMeasurement;

constexpr uint32_t kWeek = 2300;
constexpr uint32_t kStartMs = 302400000;  // 2024-02-07 12:00
constexpr int kHourEpochs = ostrel::kSecondsPerHour;  // one epoch a second
constexpr int kGpsSatellites[] = {2, 5, 6, 9, 12, 15, 17, 19, 24, 28};
constexpr int kGeoSatellites[] = {1, 3};  // S20, S22: ranges beyond any GPS satellite's
constexpr int kEphemerisEverySeconds = 900;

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
  const double ionosphere[8] = {1.1176e-8, 7.4506e-9, -5.9605e-8, -5.9605e-8, 90112.0, 0.0, -196608.0, -65536.0};
  for (int second = 0; second < kHourEpochs; ++second) {
    if (second % kEphemerisEverySeconds == 0) {
      for (int prn : kGpsSatellites) file.Ephemeris(ostrel::testing::SampleEphemeris(prn, 23 + second / 7200));
      file.Ionosphere(ionosphere);
    }
    if (second == kHourEpochs / 2) file.Comment(304200.25, "%FTR=1,ROVER,walking the fence\r\n");
    file.Epoch(kStartMs + uint32_t(second) * 1000u, kWeek & 0x7FF, Measured(second));
  }
  return file.Bytes();
}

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

BENCHMARK_MAIN();
