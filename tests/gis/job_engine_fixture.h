// A fresh device root with the two built-in libraries, factory settings, a
// GPS clock and a current fix the tests move, for the job engine and the
// per-fix logging step. Fixes are stored through the navigation store and
// logged by LogFixToJob on a second thread, as the receiver thread does;
// job files are read back with the fixture dump parser.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "geodesy/datums/ecef.h"
#include "frame/base/status_flags.h"
#include "gis/job/feature_engine.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/job/logging_settings.h"
#include "gis/logging/gis_logging.h"
#include "gis/raw/raw_recording.h"
#include "navigation/fix/averaging_start_time.h"
#include "navigation/track/fix_pipeline.h"
#include "navigation/guidance/goto_target.h"
#include "navigation/stores/waypoint_store.h"
#include "frame/time/gps_clock.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "tests/gis/job_fixture.h"
#include "tests/support/test_fix.h"

namespace ostrel::testing {

inline constexpr int16_t kWeek = 2300;

// Feature types of "GENERIC.QVF".
enum GenericType : int { kPointType = 0, kLineType = 1, kAreaType = 2, kGridType = 3 };

template <typename Base>
class JobEngineFixture : public JobFileFixture<Base> {
 protected:
  JobEngineFixture() {
    this->Put("GENERIC.QVF", jobwrite::GenericLibraryFile());
    this->Put("TUTORIAL.QVF", jobwrite::TutorialLibraryFile());
    InitNavigationState(2);
    WaypointStore::Validate(2);
    ClearGoto();
    SetAveragingStartTime(kNotAveraging);
    StatusFlags().store(0);
    WriteSetting(setting::LogTimeInterval, int16_t(1));
  }
  ~JobEngineFixture() override {
    ResetJobState();
    StopRawRecording();
    ClearGoto();
    InitNavigationState(2);
  }

  // Stores a fix (degrees, GPS seconds of week) as the current fix and sets
  // the GPS clock to its time.
  void SetFix(double latitude, double longitude, double seconds, int16_t week = kWeek) {
    StoreTestFix(latitude, longitude, seconds, week);
  }

  // The per-fix step on a thread of its own, as the receiver runs it.
  static void LogOnReceiverThread() {
    std::thread receiver(LogFixToJob);
    receiver.join();
  }

  void LogFix(double latitude, double longitude, double seconds) {
    SetFix(latitude, longitude, seconds);
    LogOnReceiverThread();
  }

  bool NewJob(const std::string& name = "JOB1", const std::string& library = "GENERIC.QVF",
              bool postProcessing = false) {
    SetJobName(name);
    return CreateJob(library, postProcessing);
  }

  // The open job's file as it stands (flushed first).
  jobwrite::JobFileDump Dump() {
    {
      JobModelGuard lock;
      if (GetJobStream().IsOpen()) GetJobStream().Flush();
    }
    return jobwrite::JobFileDump::Parse(this->Get(GetJobFileName()));
  }

  static std::vector<jobwrite::DumpedRecord> OfType(const jobwrite::JobFileDump& dump, uint8_t type) {
    std::vector<jobwrite::DumpedRecord> found;
    for (const jobwrite::DumpedRecord& record : dump.records) {
      if (record.type == type) found.push_back(record);
    }
    return found;
  }

  static std::vector<uint8_t> Types(const jobwrite::JobFileDump& dump, size_t from = 0) {
    std::vector<uint8_t> types;
    for (size_t i = from; i < dump.records.size(); ++i) types.push_back(dump.records[i].type);
    return types;
  }

  static int64_t Int(const jobwrite::DumpedRecord& record, size_t field) { return std::get<int64_t>(record.fields.at(field)); }
  static double Real(const jobwrite::DumpedRecord& record, size_t field) { return std::get<double>(record.fields.at(field)); }
  static const jobwrite::JobVertices& Vertices(const jobwrite::DumpedRecord& record) {
    for (const jobwrite::JobField& field : record.fields) {
      if (const auto* vertices = std::get_if<jobwrite::JobVertices>(&field)) return *vertices;
    }
    static const jobwrite::JobVertices none;
    return none;
  }

  // The job file loaded into a document of its own, described.
  std::string Reloaded() {
    JobDocument reloaded;
    Dump();
    if (!reloaded.LoadFile(GetJobFileName())) return "load failed";
    return DescribeEntries(reloaded);
  }
  static std::string InMemory() {
    JobModelGuard lock;
    return DescribeEntries(GetJobDocument());
  }
};

using JobEngineTest = JobEngineFixture<::testing::Test>;

// x and y of a position in vertex units, as the engine rounds them.
inline std::array<int32_t, 2> VertexOf(double latitude, double longitude) {
  auto round = [](double units) { return int32_t(units >= 0 ? units + 0.5 : units - 0.5); };
  return {round(longitude / 0.00001), round(-latitude / 0.00001)};
}

}  // namespace ostrel::testing
