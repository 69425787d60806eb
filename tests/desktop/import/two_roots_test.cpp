// Two crews' device roots in one process: each gets a job of the same name
// made from its own source and named in its own MEMORY.DAT, both roots are
// held at once, both jobs read as values side by side and exported, and
// each export holds its own crew's features only. Nothing passes between
// them through the program's one device root or its one open job.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "desktop/export/exported_job.h"
#include "desktop/export/ogr_job_writer.h"
#include "desktop/import/job_import.h"
#include "frame/settings/settings_store.h"
#include "gis/job/job_state.h"
#include "session/device_session.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace two_roots_test {

namespace fs = std::filesystem;
using testing::TestRoot;

// A GeoJSON layer "hydrants" of points named by `names`.
fs::path WriteHydrants(const fs::path& path, const std::set<std::string>& names) {
  std::string features;
  double east = 16.0;
  for (const std::string& name : names) {
    if (!features.empty()) features += ",";
    features += R"({"type":"Feature","properties":{"name":")" + name + R"("},"geometry":{"type":"Point","coordinates":[)" +
                std::to_string(east += 0.001) + ",45.5]}}";
  }
  std::ofstream(path) << R"({"type":"FeatureCollection","name":"hydrants","features":[)" << features << "]}";
  return path;
}

// The names of the features of the export's one layer, read with GDAL.
std::set<std::string> ExportedNames(const fs::path& path) {
  GDALAllRegister();
  std::unique_ptr<GDALDataset> dataset(
      static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
  std::set<std::string> names;
  if (!dataset || dataset->GetLayerCount() != 1) return names;
  for (auto& feature : *dataset->GetLayer(0)) names.insert(feature->GetFieldAsString("name"));
  return names;
}

TEST(TwoRootsTest, TwoCrewsRootsAndJobsAreHeldAndWorkedOnInOneProcess) {
  const std::set<std::string> north = {"N1", "N2"}, south = {"S1", "S2", "S3"};
  TestRoot office, northRoot, southRoot;
  const fs::path northSource = WriteHydrants(office.Path() / "north.geojson", north);
  const fs::path southSource = WriteHydrants(office.Path() / "south.geojson", south);
  ImportReport northReport, southReport;
  std::string error;
  ASSERT_TRUE(ImportJob(northSource, northRoot.Path(), ImportOptions{"PLAN", {}, true}, northReport, error)) << error;
  ASSERT_TRUE(ImportJob(southSource, southRoot.Path(), ImportOptions{"PLAN", {}, true}, southReport, error)) << error;
  EXPECT_EQ(northReport.jobFile, northRoot.Internal() / "PLAN.QVJ");
  EXPECT_EQ(southReport.jobFile, southRoot.Internal() / "PLAN.QVJ");

  // Both roots held at once, each with its job named in its own MEMORY.DAT.
  session::DeviceSession northSession, southSession;
  ASSERT_TRUE(northSession.Open(northRoot.Path(), error)) << error;
  ASSERT_TRUE(southSession.Open(southRoot.Path(), error)) << error;
  for (session::DeviceSession* held : {&northSession, &southSession}) {
    ASSERT_TRUE(held->LoadStores(error)) << error;
    EXPECT_EQ(ReadSettingText(setting::PendingJobFile), "PLAN.QVJ") << held->Root().Folder();
  }

  // Both jobs read as values and held side by side, then both exported.
  const int openEntries = GetJobDocument().entries.Count();
  ExportedJob northJob, southJob;
  ASSERT_TRUE(northJob.Read(northReport.jobFile, error)) << error;
  ASSERT_TRUE(southJob.Read(southReport.jobFile, error)) << error;
  EXPECT_EQ(northJob.Features().size(), north.size());
  EXPECT_EQ(southJob.Features().size(), south.size());
  EXPECT_NE(&northJob.Document(), &southJob.Document());
  EXPECT_EQ(GetJobDocument().entries.Count(), openEntries) << "the program's open job is not touched";
  // Nothing of the export is written under a name of its own in the roots.
  for (const fs::path& internal : {northRoot.Internal(), southRoot.Internal()}) {
    for (const auto& entry : fs::directory_iterator(internal)) {
      const std::string name = entry.path().filename().string();
      EXPECT_TRUE(name == "PLAN.QVJ" || name == "PLAN.QVF" || name == "MEMORY.DAT") << name;
    }
  }
  ExportReport report;
  ASSERT_TRUE(WriteJobExport(southJob, office.Path() / "south.gpkg", ExportFormat::kGpkg, report, error)) << error;
  ASSERT_TRUE(WriteJobExport(northJob, office.Path() / "north.gpkg", ExportFormat::kGpkg, report, error)) << error;
  EXPECT_EQ(ExportedNames(office.Path() / "north.gpkg"), north);
  EXPECT_EQ(ExportedNames(office.Path() / "south.gpkg"), south);
}

}  // namespace two_roots_test
}  // namespace ostrel::desktop
