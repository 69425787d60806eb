// Raw-data recording on the receiver thread.
//  - BM_RecordingStep: one full recording step as the decoders run it after a
//    position: under the receiver data lock, an epoch of 14 satellites
//    recorded (copied, ephemerides checked, packed, appended) and one
//    ephemeris packed and appended. The file is the stdio-buffered raw file
//    of a job; the decoders' commit every 120th epoch is not part of it.
//    Reports the time and heap allocations per step.
//  - BM_PackEpoch: BuildVfilEpoch of 14 satellites alone.
//  - BM_PutBits: PutBits over fields of 1 to 32 bits; bytes packed per second.
#include <benchmark/benchmark.h>

#include <bit>
#include <cstring>
#include <filesystem>
#include <string>

#include "bench/job_bench_support.h"
#include "comm/receiver/decode/receiver_decode_ephemeris.h"
#include "comm/receiver/state/receiver_measurement_epoch.h"
#include "desktop/gnss/receiver_frames_data.h"
#include "frame/base/critical_section.h"
#include "frame/base/gps_time.h"
#include "frame/time/gps_clock.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/raw/raw_recording.h"
#include "platform/storage/device_root.h"

namespace {

using namespace ostrel;
namespace rf = ostrel::receiver_frames;

constexpr int kSatellites = 14;
constexpr int kStepsPerFile = 20000;  // then a new file, so the disk is not filled

void FillEpoch(ReceiverMeasurementEpoch& e, int32_t seconds) {
  e.count = kSatellites;
  e.week = 2300;
  e.seconds = seconds;
  for (int i = 0; i < kSatellites; ++i) {
    e.satellite[i] = uint8_t(i + 1);
    e.channel[i] = uint8_t(i + 1);
    e.signal[i] = uint8_t(35 + i);
    e.code[i] = 2.1e7 + 977.25 * i + seconds;
    e.range[i] = -12345.0 * i;
    e.carrier[i] = -1.1e8 + 0.37 * i * seconds;
    e.doppler[i] = 0.25f * float(i);
    e.dopplerHigh[i] = uint16_t(i);
  }
  e.position.milliseconds = uint32_t(seconds) * 1000u;
  std::memcpy(e.position.tag, "GPS ", 4);
  e.position.x = 4165469.2;
  e.position.y = 847894.5;
  e.position.z = -4728372.7;
}

bool PrepareRecording() {
  if (!bench::MountTemporaryRoot("ostrel-raw-bench")) return false;
  ResetJobState();
  SetJobName("BENCH");
  SetGpsClock(kHalfWeek, 2300);
  for (int prn = 1; prn <= kSatellites; ++prn) {
    rf::EphemerisFields e;
    e.prn = prn;
    const std::string frame = rf::Snv(e);
    DecodeEphemeris(ReceiverFrame{frame.data(), frame.size()});
  }
  return true;
}

void RestartFile() {
  StopRawRecording();
  std::filesystem::remove(storage::DeviceRoot() / "DaVadero" / "BENCH.R00");
  StartRawRecording();
  ClearAllEphemeridesRequest();
}

void BM_RecordingStep(benchmark::State& state) {
  if (!PrepareRecording()) return state.SkipWithError("no temporary device root");
  RestartFile();
  int32_t seconds = kHalfWeek;
  int step = 0;
  int64_t before = bench::allocations.load();
  for (auto _ : state) {
    if (++step % kStepsPerFile == 0) {
      state.PauseTiming();
      RestartFile();
      state.ResumeTiming();
    }
    CriticalSectionGuard lock(ReceiverDataLock());
    ReceiverMeasurementEpoch& e = GetReceiverEpochRecord().epoch;
    FillEpoch(e, seconds++);
    e.newData = 1;
    RecordObservationEpoch();
    RecordEphemeris(step % kSatellites + 1);
  }
  if (!IsRawDataFileOpen()) state.SkipWithError("recording stopped");
  state.counters["allocs/step"] =
      benchmark::Counter(double(bench::allocations.load() - before), benchmark::Counter::kAvgIterations);
  StopRawRecording();
}

void BM_PackEpoch(benchmark::State& state) {
  ReceiverMeasurementEpoch e{};
  FillEpoch(e, kHalfWeek);
  uint8_t record[kMostEpochRecordBytes];
  for (auto _ : state) {
    benchmark::DoNotOptimize(BuildVfilEpoch(e, record));
    benchmark::ClobberMemory();
  }
}

void BM_PutBits(benchmark::State& state) {
  uint8_t buffer[4096 + 8] = {};
  uint32_t value = 0x9E3779B9u;
  int64_t bits = 0;
  for (auto _ : state) {
    uint32_t at = 0;
    for (int width = 1; at + 32 <= 8 * 4096; width = width % 32 + 1) {
      value = value * 1664525u + 1013904223u;
      AppendBits(buffer, at, value, width);
    }
    bits += at;
    benchmark::DoNotOptimize(buffer);
  }
  state.SetBytesProcessed(bits / 8);
}

BENCHMARK(BM_RecordingStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PackEpoch);
BENCHMARK(BM_PutBits);

}  // namespace

BENCHMARK_MAIN();
