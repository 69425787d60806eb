// The job_import tool's front door: --help says what it reads and writes,
// a wrong command line is told with exit status 2 and writes nothing, a
// refused source exits 1 with its message, and an import prints what it
// made and what it shortened.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::desktop {
namespace job_import_tool_test {

namespace fs = std::filesystem;
const std::string kJobImport = std::string(OSTREL_BINARY_DIR) + "/job_import";
const std::string kJobExport = std::string(OSTREL_BINARY_DIR) + "/job_export";

struct ToolRun {
  int status;
  std::string output;
};
// The tool's exit status and what it printed on both outputs (through a
// file: its help has empty lines, which end a line reader); `shell` goes
// before it (a ulimit).
ToolRun RunTool(const std::vector<std::string>& args, const std::string& shell = "",
                const std::string& tool = kJobImport) {
  testing::TestRoot scratch;
  const fs::path out = scratch.Path() / "printed.txt";
  std::string command = shell + "exec '" + tool + "'";
  for (const std::string& arg : args) command += " '" + arg + "'";
  testing::ChildProcess child({"/bin/bash", "-c", command + " >'" + out.string() + "' 2>&1"}, false);
  const int status = child.Wait();
  std::ifstream in(out);
  std::stringstream printed;
  printed << in.rdbuf();
  return {status, printed.str()};
}

TEST(JobImportTool, HelpSaysWhatItReadsAndWrites) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* text : {"usage: job_import SOURCE ROOT [--job NAME] [--layers A,B,...] [--open]",
                           "Reads:  SOURCE, read through GDAL/OGR", "NAME.QVF  a feature library", "NAME.QVJ  a job",
                           "src_fid", "changed", "--open", "never replaced", "Exit status"}) {
    EXPECT_NE(help.output.find(text), std::string::npos) << text;
  }
}

TEST(JobImportTool, AWrongCommandLineOrARefusedSourceWritesNothing) {
  testing::TestRoot root;
  EXPECT_EQ(RunTool({"only-one"}).status, 2);
  EXPECT_EQ(RunTool({"a.gpkg", root.Path().string(), "--bogus"}).status, 2);
  const ToolRun badName = RunTool({"a.gpkg", root.Path().string(), "--job", "TOO-LONG-NAME"});
  EXPECT_EQ(badName.status, 1);
  EXPECT_NE(badName.output.find("is not one to eight letters and digits"), std::string::npos) << badName.output;
  const ToolRun missing = RunTool({(root.Path() / "none.gpkg").string(), root.Path().string()});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("no such file"), std::string::npos) << missing.output;
  EXPECT_FALSE(fs::exists(root.Internal() / "NONE.QVJ"));
}

TEST(JobImportTool, AnImportTellsWhatItMadeAndShortened) {
  testing::TestRoot root;
  const fs::path source = root.Path() / "Water Mains 2024.geojson";
  std::ofstream(source) << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                           R"({"material_of_the_pipe":"iron"},"geometry":{"type":"LineString","coordinates":)"
                           R"([[16,45],[16.01,45]]}}]})";
  const ToolRun run = RunTool({source.string(), root.Path().string()});
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("(job WATERMAI)"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Water Mains 2024: 1 line from layer \"Water Mains 2024\", 1 attributes"),
            std::string::npos) << run.output;
  EXPECT_NE(run.output.find("field \"material_of_the_pipe\" of layer \"Water Mains 2024\" -> attribute \"material_o\""),
            std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(root.Internal() / "WATERMAI.QVJ"));
  EXPECT_TRUE(fs::exists(root.Internal() / "WATERMAI.QVF"));
}

// Past the file size limit (ulimit -f, as on a full disk) the tool is not
// killed by SIGXFSZ: it says the disk is full and leaves nothing, its
// temporary job included.
// 1000 named points as GeoJSON.
fs::path WritePoints(const fs::path& source) {
  std::ofstream out(source);
  out << R"({"type":"FeatureCollection","features":[)";
  for (int i = 0; i < 1000; ++i) {
    out << (i ? "," : "") << R"({"type":"Feature","properties":{"name":"P-)" << i
        << R"("},"geometry":{"type":"Point","coordinates":[16.)" << i << ",45]}}";
  }
  out << "]}";
  return source;
}

TEST(JobImportTool, PastTheFileSizeLimitItSaysTheDiskIsFullAndLeavesNothing) {
  testing::TestRoot root;
  const fs::path source = WritePoints(root.Path() / "points.geojson");
  fs::create_directories(root.Internal());
  const ToolRun run = RunTool({source.string(), root.Path().string(), "--job", "FULL"}, "ulimit -f 16; ");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("job_import: cannot write " + (root.Internal() / "FULL.QVJ").string() +
                            ": the disk is full"),
            std::string::npos) << run.output;
  for (const char* file : {"FULL.QVJ", "FULL.QVF", "FULL.QVJ.TMP", "MEMORY.DAT"}) {
    EXPECT_FALSE(fs::exists(root.Internal() / file)) << file;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(root.Internal())) {
    EXPECT_EQ(entry.path().filename().string().find("FULL"), std::string::npos) << entry.path();
  }
}

// With room for the job but not for MEMORY.DAT (135,030 bytes past a
// 100 KiB limit), --open writes both or neither: the job and its library
// this run put in place go again, a MEMORY.DAT begun goes, one there before
// stays as it was, and the message says what happened.
TEST(JobImportTool, AJobToOpenWithoutRoomForMemoryDatLeavesNeitherBehind) {
  for (bool before : {false, true}) {
    SCOPED_TRACE(before ? "MEMORY.DAT there before" : "no MEMORY.DAT before");
    testing::TestRoot root;
    const fs::path source = root.Path() / "few.geojson";
    std::ofstream(source) << R"({"type":"FeatureCollection","features":[{"type":"Feature","properties":)"
                             R"({"name":"H-1"},"geometry":{"type":"Point","coordinates":[16,45]}}]})";
    fs::create_directories(root.Internal());
    std::string old;
    if (before) {
      ASSERT_EQ(RunTool({source.string(), root.Path().string(), "--job", "FIRST", "--open"}).status, 0);
      old = root.ReadFile("DaVadero/MEMORY.DAT");
    }
    const ToolRun run = RunTool({source.string(), root.Path().string(), "--job", "FEW", "--open"}, "ulimit -f 100; ");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("job_import: cannot name FEW.QVJ in MEMORY.DAT to open it at the next start: "
                              "the disk is full; "),
              std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the job and its library are removed again: nothing written"), std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("The program opens"), std::string::npos) << run.output;
    for (const char* file : {"FEW.QVJ", "FEW.QVF", "FEW.QVJ.TMP"}) {
      EXPECT_FALSE(fs::exists(root.Internal() / file)) << file;
    }
    if (before) {
      EXPECT_EQ(root.ReadFile("DaVadero/MEMORY.DAT"), old);
    } else {
      EXPECT_FALSE(fs::exists(root.Internal() / "MEMORY.DAT"));
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(root.Internal())) {
      EXPECT_EQ(entry.path().filename().string().find("FEW"), std::string::npos) << entry.path();
    }
  }
}

// job_export alike, in every format: the GeoJSON, CSV and KML drivers do
// not tell a failed write, and a cut file was once put in place with exit
// 0; what the export wrote is read back and counted.
TEST(JobImportTool, JobExportPastTheFileSizeLimitSaysTheDiskIsFullAndLeavesNothing) {
  testing::TestRoot root;
  const fs::path source = WritePoints(root.Path() / "points.geojson");
  fs::create_directories(root.Internal());
  ASSERT_EQ(RunTool({source.string(), root.Path().string(), "--job", "PTS"}).status, 0);
  const fs::path job = root.Internal() / "PTS.QVJ", folder = root.Path() / "out";
  fs::create_directories(folder);
  for (const char* name : {"back.gpkg", "back.geojson", "back.csv", "back.kml", "back.shp", "layers"}) {
    SCOPED_TRACE(name);
    const fs::path out = folder / name;
    std::vector<std::string> args = {job.string(), out.string()};
    if (out.extension().empty()) args.insert(args.end(), {"--format", "GeoJSON"});
    const ToolRun run = RunTool(args, "ulimit -f 16; ", kJobExport);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("job_export: cannot write " + out.string()), std::string::npos) << run.output;
    EXPECT_NE(run.output.find(": the disk is full"), std::string::npos) << run.output;
    EXPECT_TRUE(fs::is_empty(folder)) << fs::directory_iterator(folder)->path();
  }
}

}  // namespace job_import_tool_test
}  // namespace ostrel::desktop
