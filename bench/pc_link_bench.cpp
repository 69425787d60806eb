// Bulk waypoint upload from a PC: 1000 WPL sentences read into an empty
// store (name lookup, store, name index, message), and the reverse, the
// 1000 sentences of a full store built for sending. Every sentence must be
// taken; a refused one fails the run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_sentence.h"
#include "comm/pclink/pc_link_waypoints.h"
#include "navigation/stores/waypoint_message_store.h"
#include "navigation/stores/waypoint_store.h"

namespace {

constexpr int kWaypoints = 1000;

std::vector<std::string> UploadFields() {
  std::vector<std::string> fields;
  for (int i = 0; i < kWaypoints; ++i) {
    char text[128];
    std::snprintf(text, sizeof text, "%02d%02d.%03d,N,%03d%02d.%03d,E,%07d,M,WP%04d,%s,%c*00", i % 80, i % 60,
                  i % 1000, i % 170, (i * 7) % 60, (i * 13) % 1000, i, i, i % 5 == 0 ? "note" : "",
                  'a' + i % 26);
    fields.push_back(text);
  }
  return fields;
}

void ResetStores() {
  ostrel::WaypointStore::Validate(2);
  ostrel::WaypointMessageStore::Validate(2);
}

void BM_UploadWaypoints(benchmark::State& state) {
  const std::vector<std::string> fields = UploadFields();
  for (auto _ : state) {
    state.PauseTiming();
    ResetStores();
    state.ResumeTiming();
    for (const std::string& f : fields) {
      if (ostrel::ParseWplSentence(f.c_str()) != ostrel::kPcLinkAck) {
        state.SkipWithError("a waypoint sentence was refused");
        return;
      }
    }
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
}
BENCHMARK(BM_UploadWaypoints)->Unit(benchmark::kMillisecond);

void BM_FormatWaypoints(benchmark::State& state) {
  ResetStores();
  for (const std::string& f : UploadFields()) ostrel::ParseWplSentence(f.c_str());
  char sentence[ostrel::kPcLinkSentenceBytes + 1];
  for (auto _ : state) {
    for (int i = 0; i < kWaypoints; ++i) {
      size_t length = 0;
      if (ostrel::FormatWaypointSentence(i, sentence, length) == 0) {
        state.SkipWithError("a stored waypoint has no sentence");
        return;
      }
      benchmark::DoNotOptimize(length);
    }
  }
  state.SetItemsProcessed(state.iterations() * kWaypoints);
}
BENCHMARK(BM_FormatWaypoints)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
