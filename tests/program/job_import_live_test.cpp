// End to end, the crew's loop: a GeoPackage of hydrants (a name, a status
// of a coded-value domain, a pressure) comes to the demonstration root with
// job_import --open; the real program, headless, with the receiver emulator
// standing at the town's centre where the first hydrant is, shows it on the
// map; the cursor tapped onto it and ENTER open it, Edit reopens it, its
// status is changed to "Retired" and Done finishes it; opened again it
// reads "Updated"; then a new hydrant is logged at the receiver. job_export
// writes the job back and ogr2ogr merges it into a copy of the source with
// the documented commands: compared with the source field by field, the
// first hydrant's status is the one change, the second is as it was, and
// the new one is added. The screens are judged by their texts.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/text/builtin_fonts.h"
#include "tests/program/live_program.h"
#include "tests/support/child_process.h"
#include "tests/support/memory_dat_layout.h"
#include "tests/support/memory_dat_settings.h"

namespace ostrel::testing {
namespace job_import_live {

namespace fs = std::filesystem;
using gui::BuiltInFontId;

const std::string kJobImport = std::string(OSTREL_BINARY_DIR) + "/job_import";
const std::string kJobExport = std::string(OSTREL_BINARY_DIR) + "/job_export";
constexpr int32_t kMapPage = 1;

struct Closer {
  void operator()(GDALDataset* dataset) const { GDALClose(dataset); }
};
using Dataset = std::unique_ptr<GDALDataset, Closer>;

// Two hydrants: H-1 at the town's centre (45 N, 16 E), H-2 2.4 km east.
void WritePlan(const fs::path& path) {
  GDALAllRegister();
  Dataset ds(GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  ASSERT_TRUE(ds);
  std::vector<OGRCodedValue> codes = {{CPLStrdup("A"), CPLStrdup("Active")}, {CPLStrdup("R"), CPLStrdup("Retired")}};
  std::string failure;
  ASSERT_TRUE(ds->AddFieldDomain(
      std::make_unique<OGRCodedFieldDomain>("status", "", OFTString, OFSTNone, std::move(codes)), failure));
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  OGRLayer* layer = ds->CreateLayer("hydrants", &wgs84, wkbPoint, nullptr);
  OGRFieldDefn name("name", OFTString), status("status", OFTString), pressure("pressure", OFTReal);
  name.SetWidth(16);
  status.SetDomainName("status");
  status.SetDefault("'A'");
  for (OGRFieldDefn* field : {&name, &status, &pressure}) ASSERT_EQ(layer->CreateField(field), OGRERR_NONE);
  const struct {
    const char* name;
    double lon, pressure;
  } rows[] = {{"H-1", 16.0, 3.5}, {"H-2", 16.03, 4.25}};
  for (const auto& row : rows) {
    OGRFeature feature(layer->GetLayerDefn());
    feature.SetField("name", row.name);
    feature.SetField("status", "A");
    feature.SetField("pressure", row.pressure);
    feature.SetGeometryDirectly(new OGRPoint(row.lon, 45.0));
    ASSERT_EQ(layer->CreateFeature(&feature), OGRERR_NONE);
  }
}

// The later start onto the map page with a fix; the cursor tapped onto the
// marker (H-1) names its type; ENTER opens it, Edit reopens it, Down to
// "status", ENTER, Down to "Retired", ENTER; Done. Tapped and opened again
// it reads "Updated"; ESC. The data key's New Feature list, ENTER: a new
// hydrant logged until its second on the point, Done. Every step waits for
// what it needs.
const std::string kSession =
    kLaterStart + "until 60000 fix\nuntil 20000 map-drawn\n"
    "tap 120 132\nuntil 20000 text hydrants\nkey 13\nuntil 20000 text Edit\nshot view\n"
    "tap 175 298\nuntil 20000 text Done\nkey 0x28\nkey 13\nuntil 20000 text Retired\nkey 0x28\nkey 13\n"
    "until 20000 text status Retired\nshot edited\ntap 178 294\nuntil 20000 map-drawn\n"
    "tap 120 132\nuntil 20000 text hydrants\nkey 13\nuntil 20000 text Updated\nshot updated\nkey 27\n"
    "until 20000 map-drawn\nkey 0x6F\nuntil 20000 text New Feature\nkey 13\nuntil 20000 text Logging...\n"
    "until 30000 text Time on Point: 00:00:02\nshot logging\ntap 178 294\nuntil 20000 text New Feature\nquit\n";

class JobImportLive : public LiveProgram {
 protected:
  void SetUp() override {
    ASSERT_EQ(ChildProcess({kMakeDemoRoot, Dir()}, false).Wait(), 0);
    ASSERT_EQ(Run(kTownCentreFirstStart + "quit\n"), 0);
  }
};

TEST_F(JobImportLive, AGeoPackageGoesToTheFieldAndComesBackMergedWithNothingLost) {
  const fs::path plan = root_.Path() / "plan.gpkg";
  WritePlan(plan);
  ASSERT_EQ(ChildProcess({kJobImport, plan.string(), Dir(), "--job", "PLAN", "--open"}, false).Wait(), 0);
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kLogTimeInterval, int16_t{1}));
  ASSERT_TRUE(PatchMemoryDatSetting(MemoryDat(), kNavPageIndex, kMapPage));
  {
    ChildProcess emulator({kEmulator, "--root", Dir(), "--baud", "57600", "--lat", "45", "--lon", "16", "--speed",
                           "0", "--sats", "8", "--epoch-ms", "1000"});
    ASSERT_FALSE(emulator.ReadLine(kEmulatorStartMs).empty()) << "the emulator maps GPS2: to its pty";
    std::string errors;
    ASSERT_EQ(RunWithErrors(kSession, errors), 0) << errors;
  }
  const gui::GuiRect kType(0, 18, 239, 42), kValues(0, 38, 239, 150), kStatus(0, 151, 239, 174);
  const std::vector<uint32_t> view = Shot("view");
  EXPECT_TRUE(Shows(view, kType, "hydrants", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(view, kValues, "name H-1", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(view, kValues, "status Active", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("edited"), kValues, "status Retired", BuiltInFontId::kArial15));
  const std::vector<uint32_t> updated = Shot("updated");
  EXPECT_TRUE(Shows(updated, kStatus, "Updated", BuiltInFontId::kBArial16));
  EXPECT_TRUE(Shows(updated, kValues, "status Retired", BuiltInFontId::kArial15));
  EXPECT_TRUE(Shows(Shot("logging"), kStatus, "Logging...", BuiltInFontId::kBArial16));

  const fs::path back = root_.Path() / "back.gpkg", merged = root_.Path() / "merged.gpkg";
  ASSERT_EQ(ChildProcess({kJobExport, (root_.Internal() / "PLAN.QVJ").string(), back.string()}, false).Wait(), 0);
  fs::copy_file(plan, merged);
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"/usr/bin/ogr2ogr", "-update", "-upsert", "-preserve_fid", merged.string(),
                                 back.string(), "hydrants", "-where", "changed = 1 AND src_fid IS NOT NULL"},
        std::vector<std::string>{"/usr/bin/ogr2ogr", "-update", "-append", merged.string(), back.string(),
                                 "hydrants", "-where", "src_fid IS NULL"}}) {
    ASSERT_EQ(ChildProcess(command, false).Wait(), 0);
  }
  Dataset source(static_cast<GDALDataset*>(GDALOpenEx(plan.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
  Dataset result(static_cast<GDALDataset*>(GDALOpenEx(merged.c_str(), GDAL_OF_VECTOR, nullptr, nullptr, nullptr)));
  OGRLayer& s = *source->GetLayerByName("hydrants");
  OGRLayer& m = *result->GetLayerByName("hydrants");
  ASSERT_EQ(m.GetFeatureCount(), 3);
  for (GIntBig fid : {1, 2}) {
    SCOPED_TRACE(fid);
    std::unique_ptr<OGRFeature> was(s.GetFeature(fid)), now(m.GetFeature(fid));
    ASSERT_TRUE(was && now);
    for (int i = 0; i < was->GetFieldCount(); ++i) {
      const std::string field = was->GetFieldDefnRef(i)->GetNameRef();
      const std::string expected = fid == 1 && field == "status" ? "R" : was->GetFieldAsString(i);
      EXPECT_EQ(now->GetFieldAsString(i), expected) << field;
    }
    EXPECT_TRUE(now->GetGeometryRef()->Equals(was->GetGeometryRef()));
  }
  std::unique_ptr<OGRFeature> added(m.GetFeature(3));
  ASSERT_TRUE(added);
  EXPECT_STREQ(added->GetFieldAsString("status"), "A") << "the domain's default";
  EXPECT_NEAR(added->GetGeometryRef()->toPoint()->getX(), 16.0, 0.0002);
  EXPECT_NEAR(added->GetGeometryRef()->toPoint()->getY(), 45.0, 0.0002);
}

}  // namespace job_import_live
}  // namespace ostrel::testing
