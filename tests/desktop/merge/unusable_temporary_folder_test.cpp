// The field round trip's tools need no temporary folder: with TMPDIR (and
// GDAL's CPL_TMPDIR, SQLite's SQLITE_TMPDIR, and the working folder) on a
// folder that is full, read-only or not there, job_import (an import and a
// refresh), job_export (GeoPackage, Shapefile, KML) and job_merge (a
// GeoPackage with its conflicts file, a Shapefile) do their work, never
// say that a file "cannot be read", and leave nothing in that folder. (The
// export once copied the job into a temporary root, and a full temporary
// folder was reported as a job file that cannot be read.)
//
// A full or read-only folder is a small tmpfs mounted in a user and mount
// namespace of the tool's own (`unshare`, no root needed); where the system
// gives no such namespace, a folder without write permission stands for
// both when the tests do not run as root.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/field_session.h"
#include "tests/support/hydrant_shapefile.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace unusable_temporary_folder_test {

namespace fs = std::filesystem;
using testing::TestRoot;

const std::string kTools = std::string(OSTREL_BINARY_DIR);

std::string Read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// How the temporary folder is made unusable.
enum class Unusable { kFull, kReadOnly, kMissing, kNoWritePermission };

// Runs the tool with every temporary folder setting on `folder`, made
// unusable as `how` says, inside a user and mount namespace for a tmpfs.
// Exit 97: the folder could not be made so; 98: a probe could still write
// there (the run would test nothing). `left` gets what the folder holds
// after the run, one name a line ("(none)" when there is no folder).
const char* const kScript = R"script(
how=$1 t=$2 out=$3 left=$4; shift 4
case $how in
  full) mount -t tmpfs -o size=64k tmpfs "$t" || exit 97
        head -c 1048576 /dev/zero >"$t/filler" 2>/dev/null ;;
  readonly) mount -t tmpfs -o ro,size=64k tmpfs "$t" || exit 97 ;;
esac
if (echo probe >"$t/probe") 2>/dev/null; then exit 98; fi
rm -f "$t/probe" 2>/dev/null
[ -d "$t" ] && cd "$t"
TMPDIR=$t CPL_TMPDIR=$t SQLITE_TMPDIR=$t "$@" >"$out" 2>&1
status=$?
if [ -d "$t" ]; then ls -A "$t" >"$left"; else echo "(none)" >"$left"; fi
exit $status
)script";

struct ToolRun {
  int status;
  std::string output;
  std::string left;  // what the temporary folder held after the run
};

class UnusableTemporaryFolder : public ::testing::Test {
 protected:
  static bool NamespacesWork() {
    static const bool work = testing::ChildProcess({"/usr/bin/unshare", "-Urm", "/bin/true"}, false).Wait() == 0;
    return work;
  }

  ToolRun Run(Unusable how, const std::vector<std::string>& args) {
    const fs::path out = scratch_.Path() / "printed.txt", left = scratch_.Path() / "left.txt";
    const fs::path folder = scratch_.Path() / "tmp";
    std::vector<std::string> command;
    std::string mode = "other";
    if (how == Unusable::kFull || how == Unusable::kReadOnly) {
      command = {"/usr/bin/unshare", "-Urm"};
      mode = how == Unusable::kFull ? "full" : "readonly";
      fs::create_directories(folder);
    } else if (how == Unusable::kNoWritePermission) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    }
    for (const char* word : {"/bin/bash", "-c", kScript, "bash"}) command.push_back(word);
    for (const std::string& word : {mode, folder.string(), out.string(), left.string()}) command.push_back(word);
    command.push_back(kTools + "/" + args[0]);
    command.insert(command.end(), args.begin() + 1, args.end());
    ToolRun run{testing::ChildProcess(command, false).Wait(), Read(out), Read(left)};
    fs::remove(out);
    fs::remove(left);
    if (how == Unusable::kNoWritePermission) fs::permissions(folder, fs::perms::owner_all);
    return run;
  }

  TestRoot scratch_;
};

// The office's hydrants as a GeoPackage: fids 1-3, a name and a pressure.
fs::path WriteHydrantGeoPackage(const fs::path& folder) {
  const fs::path path = folder / "hydrants.gpkg";
  GDALAllRegister();
  GDALDatasetUniquePtr ds(
      GetGDALDriverManager()->GetDriverByName("GPKG")->Create(path.c_str(), 0, 0, 0, GDT_Unknown, nullptr));
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRLayer* layer = ds->CreateLayer("hydrants", &wgs84, wkbPoint, nullptr);
  OGRFieldDefn name("name", OFTString), pressure("pressure", OFTReal);
  EXPECT_EQ(layer->CreateField(&name), OGRERR_NONE);
  EXPECT_EQ(layer->CreateField(&pressure), OGRERR_NONE);
  for (int i = 1; i <= 3; ++i) {
    OGRFeature f(layer->GetLayerDefn());
    f.SetField("name", ("H-" + std::to_string(i)).c_str());
    f.SetField("pressure", 2.0 + i);
    f.SetGeometryDirectly(new OGRPoint(16.0 + i * 0.001, 45.0));
    EXPECT_EQ(layer->CreateFeature(&f), OGRERR_NONE);
  }
  return path;
}

// A source's field of a feature as GDAL reads it.
std::string SourceField(const fs::path& source, GIntBig fid, const char* field) {
  GDALDatasetUniquePtr ds(GDALDataset::Open(source.c_str(), GDAL_OF_VECTOR));
  if (!ds) return "(not opened)";
  std::unique_ptr<OGRFeature> f(ds->GetLayer(0)->GetFeature(fid));
  return f ? f->GetFieldAsString(field) : "(no feature)";
}
double SourceNumber(const fs::path& source, GIntBig fid, const char* field) {
  GDALDatasetUniquePtr ds(GDALDataset::Open(source.c_str(), GDAL_OF_VECTOR));
  std::unique_ptr<OGRFeature> f(ds ? ds->GetLayer(0)->GetFeature(fid) : nullptr);
  return f ? f->GetFieldAsDouble(field) : -1;
}

TEST_F(UnusableTemporaryFolder, TheRoundTripsToolsNeedNoneAndNeverSayTheJobCannotBeRead) {
  struct Case {
    const char* name;
    Unusable how;
    const char* left;  // what the temporary folder holds after each run
    // The whole round trip (a Shapefile too, a refresh, the formats that
    // write through SQLite, LIBKML and shapelib), else a GeoPackage's: each
    // tool's start is costly, and what differs is the tool, not the folder.
    bool whole;
  };
  std::vector<Case> cases = {{"a TMPDIR that is not there", Unusable::kMissing, "(none)\n", false}};
  if (NamespacesWork()) {
    cases.push_back({"a full TMPDIR", Unusable::kFull, "filler\n", true});
    cases.push_back({"a read-only TMPDIR", Unusable::kReadOnly, "", false});
  } else if (geteuid() != 0) {
    cases.push_back({"a TMPDIR without write permission", Unusable::kNoWritePermission, "", true});
  } else {
    std::printf("No user namespaces and run as root: a full or unwritable folder cannot be made here.\n");
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestRoot root;
    const fs::path office = root.Path() / "office", out = root.Path() / "out";
    fs::create_directories(office);
    fs::create_directories(out);
    const fs::path gpkg = WriteHydrantGeoPackage(office), shp = office / "hydrants.shp";
    std::string written;
    if (c.whole) {
      ASSERT_TRUE(testing::WriteHydrantShapefile(shp, written)) << written;
    }
    const std::string job = (root.Internal() / "HYD.QVJ").string(), shpJob = (root.Internal() / "SHP.QVJ").string();
    auto expectDone = [&](const std::vector<std::string>& args, int status = 0) {
      std::string command;
      for (const std::string& arg : args) command += arg + " ";
      SCOPED_TRACE(command);
      const ToolRun run = Run(c.how, args);
      ASSERT_NE(run.status, 97) << "the temporary folder could not be made unusable";
      ASSERT_NE(run.status, 98) << "the temporary folder took a file";
      EXPECT_EQ(run.status, status) << run.output;
      EXPECT_EQ(run.output.find("cannot be read"), std::string::npos) << run.output;
      EXPECT_EQ(run.left, c.left);
    };
    expectDone({"job_import", gpkg.string(), root.Path().string(), "--job", "HYD"});
    if (c.whole) expectDone({"job_import", shp.string(), root.Path().string(), "--job", "SHP"});
    {
      testing::FieldSession crew(root.Path(), "HYD.QVJ");
      ASSERT_TRUE(crew.Ok());
      ASSERT_TRUE(crew.Edit(0, [](AttributeValueList& v) {
        static_cast<TextAttributeValue&>(*v[0]).text = "H-1 crew";
      }));
      ASSERT_TRUE(crew.LogPoint(0, 45.001, 16.009, [](AttributeValueList& v) {
        static_cast<TextAttributeValue&>(*v[0]).text = "H-new";
      }));
    }
    if (c.whole) {
      testing::FieldSession crew(root.Path(), "SHP.QVJ");
      ASSERT_TRUE(crew.Ok());
      ASSERT_TRUE(crew.Edit(0, [](AttributeValueList& v) { static_cast<NumericAttributeValue&>(*v[1]).value = 10; }));
    }
    if (c.whole) {
      // The office renames H-3; the refresh brings it into the crew's job.
      GDALDatasetUniquePtr ds(GDALDataset::Open(gpkg.c_str(), GDAL_OF_VECTOR | GDAL_OF_UPDATE));
      ASSERT_TRUE(ds);
      std::unique_ptr<OGRFeature> f(ds->GetLayer(0)->GetFeature(3));
      f->SetField("name", "H-3 office");
      ASSERT_EQ(ds->GetLayer(0)->SetFeature(f.get()), OGRERR_NONE);
    }
    if (c.whole) expectDone({"job_import", "--refresh", gpkg.string(), root.Path().string(), "--job", "HYD"});
    for (const char* name : {"hyd.gpkg", "hyd.shp", "hyd.kml"}) {
      if (!c.whole && std::string(name) != "hyd.gpkg") continue;
      expectDone({"job_export", job, (out / name).string()});
      EXPECT_TRUE(fs::exists(out / name)) << name;
    }
    expectDone({"job_merge", gpkg.string(), job, "--conflicts", (out / "conflicts.gpkg").string()});
    EXPECT_EQ(SourceField(gpkg, 1, "name"), "H-1 crew");
    EXPECT_EQ(SourceField(gpkg, 3, "name"), c.whole ? "H-3 office" : "H-3");
    EXPECT_EQ(SourceField(gpkg, 4, "name"), "H-new");
    EXPECT_TRUE(fs::exists(out / "conflicts.gpkg"));
    if (c.whole) {
      expectDone({"job_merge", shp.string(), shpJob});
      EXPECT_EQ(SourceNumber(shp, 0, "pressure"), 10.0);
      EXPECT_EQ(SourceNumber(shp, 1, "pressure"), testing::HydrantPressure(1));
    }
  }
}

}  // namespace unusable_temporary_folder_test
}  // namespace ostrel::desktop
