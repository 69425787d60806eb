// job_export: a job with every feature and attribute kind, nested features,
// offsets, a reopened grid point, a deleted feature and a line kept in two
// parts, exported to each format and read back through GDAL: every feature,
// value and coordinate (within a millimetre) is what the program's own job
// reader gives, with the offsets applied and the positions' time and
// quality beside it. Damaged jobs give an error and leave no output.
#include <gtest/gtest.h>
#include <gdal_priv.h>
#include <ogrsf_frmts.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "frame/base/gps_time.h"
#include "gis/job/attribute_values.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/job/vertex_conversion.h"
#include "platform/storage/device_root.h"
#include "tests/build_paths.h"
#include "tests/support/child_process.h"
#include "tests/support/test_root.h"

namespace ostrel::job_export_tool {

namespace fs = std::filesystem;
using testing::ChildProcess;
using jobwrite::JobFileWriter;
using testing::TestRoot;

const std::string kJobExport = std::string(OSTREL_BINARY_DIR) + "/job_export";

constexpr uint16_t kWeek = 2300;

// A position record: GPS time, satellites and fix bits, PDOP x 100.
void Position(JobFileWriter& w, double seconds, int satellitesAndFlags, int pdop100) {
  w.Record(10, {int64_t(kWeek), seconds, 4000000.0, 500000.0, 4900000.0, 0.5, 0.1, int64_t(0),
                int64_t(satellitesAndFlags), int64_t(pdop100), int64_t(2000), int64_t(3000)});
}
void Timing(JobFileWriter& w, double start) {
  w.Record(11, {int64_t(kWeek), start, 5.0, int64_t(0), int64_t(0), int64_t(1), int64_t(0)});
}

// The fixture job: the tutorial library's types (a point, a line, an area
// and a grid type with menu, numeric and text attributes), then features
// as the job engine writes their records.
struct Fixture {
  std::string bytes;
  std::vector<size_t> boundaries;  // after each record
};
Fixture FixtureJob() {
  const std::string types = jobwrite::TutorialJobFile("FIELD");
  JobFileWriter w;
  // 0: a point with an offset 5 m east and a text in the device's code page.
  w.Entry(0, 0);
  Position(w, 100.0, 0x2009, 150);
  Position(w, 101.0, 0x0007, 210);
  Timing(w, 100.0);
  w.Record(15, {90.0, 5.0, 1.5});
  w.Record(12, {int64_t(1)}).Record(13, {3.0}).Record(14, {std::string("Caf\xe9")}).Block();
  w.Vertex(800000, -4700000);
  // 1: a road logged north, offset 10 m to its right, kept in two parts, with
  // 2: a point nested in it.
  w.Entry(1, 1);
  Position(w, 200.0, 0x400A, 120);
  w.Entry(2, 0);
  Position(w, 210.0, 0x4008, 130);
  Timing(w, 210.0);
  w.Record(12, {int64_t(0)}).Record(13, {2.0}).Record(14, {std::string("Shop")}).Block();
  w.Vertex(800100, -4700050);
  w.Entry(1, 1);
  Position(w, 220.0, 0x400A, 110);
  Timing(w, 200.0);
  w.Record(16, {int64_t(1), 10.0, 0.0});
  w.Record(14, {std::string("Main St")}).Record(12, {int64_t(1)}).Record(13, {4.0}).Block();
  w.Line(100.0, {{800100, -4700000}, {800100, -4700100}});
  w.Line(200.0, {{800100, -4700100}, {800100, -4700200}});
  // 3: an area without a menu choice and without its third value.
  w.Entry(3, 2);
  Position(w, 300.0, 0x0005, 250);
  Timing(w, 300.0);
  w.Record(14, {std::string("Central")}).Record(12, {int64_t(0xFFFF)}).Block();
  // Walked counter-clockwise: the device's measure keeps the area negative,
  // and the logging screen shows its size.
  w.Area(190.0, {{800200, -4700000}, {800200, -4700050}, {800250, -4700050}, {800250, -4700000}, {800200, -4700000}},
         -1500.0);
  // A point deleted while logged: its records follow the delete.
  w.Entry(4, 0);
  Position(w, 400.0, 0x0005, 250);
  w.Entry(0xFFFF, 0);
  w.Record(12, {int64_t(0)}).Record(13, {1.0}).Record(14, {std::string("gone")}).Block();
  w.Vertex(1, 1);
  // The job opened again; 4, 5: a grid of two points, the first visited and
  // offset 2 m north.
  w.JobKind(1);
  w.Entry(4, 3).Record(13, {0.0}).Block().Vertex(800300, -4700000);
  w.Entry(5, 3).Record(13, {0.0}).Block().Vertex(800314, -4700014);
  w.Entry(4, 0x8003);
  Position(w, 500.0, 0x0006, 300);
  Timing(w, 500.0);
  w.Record(15, {0.0, 2.0, 0.0});
  w.Record(13, {12.5}).Block().Vertex(800300, -4700000);
  Fixture fixture{types + w.Bytes(), {}};
  for (size_t boundary : w.Boundaries()) fixture.boundaries.push_back(types.size() + boundary);
  return fixture;
}

// What the fixture's records say beyond the program's model, by entry.
struct Beyond {
  std::optional<int> parent;
  int positions;
  double firstSeconds;  // of the first position, or the logging start; < 0 none
  std::optional<double> pdop;
  std::optional<int> satellites;
  std::optional<std::string> fix;
  double east, north;  // the offset applied, metres
  std::optional<double> length, area;
};
const std::map<int, Beyond> kBeyond = {
    {0, {{}, 2, 100.0, 2.10, 7, "autonomous", 5.0, 0.0, {}, {}}},
    {1, {{}, 2, 200.0, 1.20, 10, "differential", 10.0, 0.0, 200.0, {}}},
    {2, {1, 1, 210.0, 1.30, 8, "differential", 0.0, 0.0, {}, {}}},
    {3, {{}, 1, 300.0, 2.50, 5, "autonomous", 0.0, 0.0, 190.0, 1500.0}},  // the area's size
    {4, {{}, 1, 500.0, 3.00, 6, "autonomous", 0.0, 2.0, {}, {}}},
    {5, {{}, 0, -1.0, {}, {}, {}, 0.0, 0.0, {}, {}}},
};

using Value = std::optional<std::variant<std::string, double>>;
struct Coordinate {
  double lon, lat;
};

// A feature as the program's job reader gives it, the offset applied with
// WGS 84's radii of curvature.
struct ExpectedFeature {
  int entry;
  int type;
  bool revisited;
  std::vector<Coordinate> coordinates;
  std::vector<Value> values;
};

Coordinate Shifted(double lon, double lat, double east, double north) {
  const double a = 6378137.0, f = 1 / 298.257223563, e2 = f * (2 - f);
  double phi = lat * M_PI / 180, w = 1 - e2 * std::sin(phi) * std::sin(phi);
  double n = a / std::sqrt(w), m = a * (1 - e2) / (w * std::sqrt(w));
  return {lon + east / (n * std::cos(phi)) * 180 / M_PI, lat + north / m * 180 / M_PI};
}

std::string Utf8(const std::string& cp1252) {
  std::string out;
  for (unsigned char c : cp1252) {
    if (c < 0x80) {
      out += char(c);
    } else {  // Latin-1's part of Windows-1252, all the fixture uses
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// The program's reader: the job opened as the device opens it, each
// feature's values read back as the device reads them.
std::vector<ExpectedFeature> ReadWithTheProgram(const std::string& bytes) {
  TestRoot root;
  fs::path saved = storage::DeviceRoot();
  storage::SetDeviceRoot(root.Path());
  ResetJobState();
  root.WriteFile("DaVadero/T.QVJ", bytes);
  std::vector<ExpectedFeature> features;
  EXPECT_TRUE(OpenJob("T.QVJ"));
  const JobDocument& document = GetJobDocument();
  for (int i = 0; i < document.entries.Count(); ++i) {
    const FeatureEntry& entry = document.entries[size_t(i)];
    const FeatureTypeRecord& type = *document.TypeOf(entry);
    ExpectedFeature feature{i, entry.TypeIndex(), entry.IsRevisited(), {}, {}};
    const Beyond& beyond = kBeyond.at(i);
    std::vector<Vertex> vertices;
    const GeometryRecord& geometry = *entry.geometry;
    auto addPart = [&](const GeometryRecord& part) {
      for (const Vertex& v : static_cast<const LineGeometryRecord&>(part).vertices) {
        // A part starts with the last vertex of the part before it.
        if (vertices.empty() || !(vertices.back() == v)) vertices.push_back(v);
      }
    };
    if (geometry.Kind() == kGeometryPoint) {
      const auto& v = static_cast<const VertexRecord&>(geometry);
      vertices.push_back({v.x, v.y});
    } else if (geometry.Kind() == kGeometryMultiPart) {
      for (const auto& part : static_cast<const MultiPartGeometry&>(geometry).parts) addPart(*part);
    } else {
      addPart(geometry);
    }
    for (const Vertex& v : vertices) {
      feature.coordinates.push_back(Shifted(VertexLongitudeDegrees(v.x), VertexLatitudeDegrees(v.y),
                                            beyond.east, beyond.north));
    }
    AttributeValueList& values = GetFeatureAttributeValues(&entry);
    for (uint16_t d = 0; d < type.definitions.Count(); ++d) {
      const AttributeDefinition& definition = *type.definitions[d];
      const AttributeValue* value = d < values.Count() ? values[d].get() : nullptr;
      Value cell;
      if (value != nullptr && value->Kind() == kAttributeMenu) {
        std::string text(static_cast<const MenuAttributeValue*>(value)->GetText(
            static_cast<const MenuAttributeDefinition&>(definition)));
        if (!text.empty()) cell = Utf8(text);
      } else if (value != nullptr && value->Kind() == kAttributeNumeric) {
        cell = static_cast<const NumericAttributeValue*>(value)->value;
      } else if (value != nullptr) {
        cell = Utf8(static_cast<const TextAttributeValue*>(value)->text);
      }
      feature.values.push_back(cell);
    }
    features.push_back(std::move(feature));
  }
  CloseJob(true);
  ResetJobState();
  storage::SetDeviceRoot(saved);
  return features;
}

const char* const kLayers[] = {"Str_Light", "Road", "Park", "Soil_dpth"};
const char* const kAttributeNames[4][3] = {
    {"Condition", "# of bulbs", "Closest Ad"}, {"Name", "Pavement", "# of lanes"}, {"Name", "Type", "Str Addres"}, {"Depth"}};

struct Format {
  const char* out;     // the output's name; its extension names the format
  const char* option;  // --format, or null
  const char* fileExtension;  // of each layer's file in a folder format; null for one file
  bool textNullAsEmpty;       // the format keeps no null text apart from ""
  bool metadata;              // keeps the layers' metadata
};
const Format kFormats[] = {
    {"field.gpkg", nullptr, nullptr, false, true},
    {"field_geojson", "GeoJSON", ".geojson", false, false},
    {"field_shp", "ESRI Shapefile", ".shp", true, false},
    {"field_csv", "CSV", ".csv", true, false},
    {"field.kml", nullptr, nullptr, true, false},
};

// Runs a program (with `shell` before it: limits, traps) and returns its
// standard output; its standard error goes to `errors`.
std::string RunExport(const std::vector<std::string>& args, std::string& errors, int& code,
                      const std::string& shell = {}) {
  const fs::path base = fs::temp_directory_path() / ("job_export_run" + std::to_string(getpid()));
  const fs::path out = base.string() + ".out", err = base.string() + ".err";
  std::string command = shell + "exec";
  for (const std::string& arg : args) command += " '" + arg + "'";
  ChildProcess child({"/bin/bash", "-c", command + " >'" + out.string() + "' 2>'" + err.string() + "'"}, false);
  code = child.Wait();
  auto read = [](const fs::path& file) {
    std::ifstream in(file);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  };
  errors = read(err);
  std::string printed = read(out);
  fs::remove(out);
  fs::remove(err);
  return printed;
}

double Metres(const Coordinate& a, double lon, double lat) {
  double phi = a.lat * M_PI / 180;
  return std::hypot((lon - a.lon) * std::cos(phi), lat - a.lat) * M_PI / 180 * 6371000.0;
}

std::vector<Coordinate> CoordinatesOf(const OGRGeometry* geometry) {
  std::vector<Coordinate> out;
  if (geometry == nullptr) return out;
  const OGRLineString* line = nullptr;
  switch (wkbFlatten(geometry->getGeometryType())) {
    case wkbPoint:
      out.push_back({geometry->toPoint()->getX(), geometry->toPoint()->getY()});
      return out;
    case wkbLineString:
      line = geometry->toLineString();
      break;
    case wkbPolygon:
      line = geometry->toPolygon()->getExteriorRing();
      break;
    default:
      ADD_FAILURE() << "unexpected geometry " << geometry->getGeometryName();
      return out;
  }
  for (int i = 0; i < line->getNumPoints(); ++i) out.push_back({line->getX(i), line->getY(i)});
  return out;
}

// GPS time of a field, as seconds of the fixture's week.
std::optional<double> SecondsOfWeek(OGRFeature& row, int field) {
  if (!row.IsFieldSetAndNotNull(field)) return std::nullopt;
  int y, mo, d, h, mi, tz;
  float s;
  if (row.GetFieldDefnRef(field)->GetType() == OFTDateTime) {
    row.GetFieldAsDateTime(field, &y, &mo, &d, &h, &mi, &s, &tz);
  } else if (std::sscanf(row.GetFieldAsString(field), "%d-%d-%dT%d:%d:%f", &y, &mo, &d, &h, &mi, &s) != 6) {
    return std::nullopt;
  }
  int16_t week;
  double seconds;
  CalendarToGpsTime(y, mo, d, h, mi, s, week, seconds);
  return week == kWeek ? std::optional<double>(seconds) : std::nullopt;
}

class JobExport : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { GDALAllRegister(); }
  void SetUp() override {
    job_ = root_.Path() / "FIELD.QVJ";
    root_.WriteFile("FIELD.QVJ", FixtureJob().bytes);
  }
  TestRoot root_;
  fs::path job_;
};

TEST_F(JobExport, EveryFormatReadsBackAsTheProgramReadsTheJob) {
  const std::vector<ExpectedFeature> expected = ReadWithTheProgram(FixtureJob().bytes);
  ASSERT_EQ(expected.size(), 6u);
  for (const Format& format : kFormats) {
    SCOPED_TRACE(format.out);
    fs::path out = root_.Path() / format.out;
    std::vector<std::string> args = {kJobExport, job_.string(), out.string()};
    if (format.option) args.insert(args.end(), {"--format", format.option});
    std::string errors;
    int code = 0;
    std::string printed = RunExport(args, errors, code);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(printed.find("Str_Light: 2 points ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("Road: 1 line ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("Park: 1 area ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("Soil_dpth: 2 grid points ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("  6 features in 4 layers\n"), std::string::npos) << printed;
    for (const auto& entry : fs::directory_iterator(root_.Path())) {
      EXPECT_EQ(entry.path().filename().string().rfind(".", 0), std::string::npos)
          << "left behind: " << entry.path();
    }

    int seen = 0;
    for (int t = 0; t < 4; ++t) {
      SCOPED_TRACE(kLayers[t]);
      fs::path file = format.fileExtension ? out / (std::string(kLayers[t]) + format.fileExtension) : out;
      GDALDatasetUniquePtr dataset(GDALDataset::Open(file.c_str(), GDAL_OF_VECTOR));
      ASSERT_TRUE(dataset) << file;
      OGRLayer* layer = format.fileExtension ? dataset->GetLayer(0) : dataset->GetLayerByName(kLayers[t]);
      ASSERT_NE(layer, nullptr);
      if (const OGRSpatialReference* srs = layer->GetSpatialRef()) {
        EXPECT_TRUE(srs->IsGeographic());
        EXPECT_NEAR(srs->GetSemiMajor(), 6378137.0, 1e-6);
      } else {
        EXPECT_FALSE(format.metadata) << "no coordinate system";
      }
      if (format.metadata) {
        const char* authority = layer->GetSpatialRef()->GetAuthorityCode(nullptr);
        EXPECT_STREQ(authority, "4326");
        const char* note = layer->GetMetadataItem("OSTREL_JOB_COORDINATES");
        ASSERT_NE(note, nullptr);
        EXPECT_NE(std::string(note).find("WGS 84"), std::string::npos);
        EXPECT_STREQ(layer->GetMetadataItem("OSTREL_JOB"), "FIELD");
      }
      std::map<int, std::unique_ptr<OGRFeature>> rows;
      for (auto& row : *layer) {
        int entry = row->GetFieldAsInteger("entry");
        rows[entry].reset(row.release());
      }
      for (const ExpectedFeature& want : expected) {
        if (want.type != t) continue;
        SCOPED_TRACE("entry " + std::to_string(want.entry));
        ++seen;
        ASSERT_EQ(rows.count(want.entry), 1u);
        OGRFeature& row = *rows[want.entry];
        const Beyond& beyond = kBeyond.at(want.entry);
        int parent = row.GetFieldIndex("parent");
        EXPECT_EQ(row.IsFieldSetAndNotNull(parent) ? std::optional<int>(row.GetFieldAsInteger(parent)) : std::nullopt,
                  beyond.parent);
        EXPECT_EQ(row.GetFieldAsInteger("revisited"), want.revisited ? 1 : 0);
        EXPECT_EQ(row.GetFieldAsInteger("positions"), beyond.positions);
        std::optional<double> time = SecondsOfWeek(row, row.GetFieldIndex("gps_time"));
        if (beyond.firstSeconds < 0) {
          EXPECT_FALSE(time.has_value());
        } else {
          ASSERT_TRUE(time.has_value());
          EXPECT_NEAR(*time, beyond.firstSeconds, 0.001);
        }
        int pdop = row.GetFieldIndex("pdop"), sats = row.GetFieldIndex("sats"), fix = row.GetFieldIndex("fix");
        if (beyond.pdop) {
          EXPECT_NEAR(row.GetFieldAsDouble(pdop), *beyond.pdop, 1e-9);
          EXPECT_EQ(row.GetFieldAsInteger(sats), *beyond.satellites);
          EXPECT_EQ(std::string(row.GetFieldAsString(fix)), *beyond.fix);
        } else {
          EXPECT_FALSE(row.IsFieldSetAndNotNull(pdop));
          EXPECT_FALSE(row.IsFieldSetAndNotNull(sats));
        }
        if (beyond.length) {
          EXPECT_NEAR(row.GetFieldAsDouble("length_m"), *beyond.length, 1e-9);
        }
        if (beyond.area) {
          EXPECT_NEAR(row.GetFieldAsDouble("area_m2"), *beyond.area, 1e-9);
        }
        for (size_t d = 0; d < want.values.size(); ++d) {
          SCOPED_TRACE(kAttributeNames[t][d]);
          int field = row.GetFieldIndex(kAttributeNames[t][d]);
          ASSERT_GE(field, 0);
          const Value& value = want.values[d];
          if (!value) {
            bool empty = format.textNullAsEmpty && std::string(row.GetFieldAsString(field)).empty();
            EXPECT_TRUE(!row.IsFieldSetAndNotNull(field) || empty);
          } else if (const double* number = std::get_if<double>(&*value)) {
            EXPECT_EQ(row.GetFieldDefnRef(field)->GetType() == OFTReal ||
                          row.GetFieldDefnRef(field)->GetType() == OFTString,
                      true);
            EXPECT_NEAR(row.GetFieldAsDouble(field), *number, 1e-9);
          } else {
            EXPECT_EQ(std::string(row.GetFieldAsString(field)), std::get<std::string>(*value));
          }
        }
        std::vector<Coordinate> got = CoordinatesOf(row.GetGeometryRef());
        ASSERT_EQ(got.size(), want.coordinates.size());
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_LT(Metres(want.coordinates[i], got[i].lon, got[i].lat), 0.001) << "vertex " << i;
        }
      }
      EXPECT_EQ(rows.size(), size_t(std::count_if(expected.begin(), expected.end(),
                                                  [&](const ExpectedFeature& f) { return f.type == t; })));
    }
    EXPECT_EQ(seen, 6);
  }
}

// GDAL's own GeoPackage validation, where the installed GDAL ships it.
TEST_F(JobExport, GeoPackagePassesGdalsValidation) {
  fs::path script;
  for (const char* candidate : {"/usr/lib/python3/dist-packages/osgeo_utils/samples/validate_gpkg.py",
                                "/usr/share/doc/python3-gdal/examples/validate_gpkg.py"}) {
    if (fs::exists(candidate)) script = candidate;
  }
  if (script.empty()) GTEST_SKIP() << "no validate_gpkg.py";
  fs::path out = root_.Path() / "field.gpkg";
  std::string errors;
  int code = 0;
  RunExport({kJobExport, job_.string(), out.string()}, errors, code);
  ASSERT_EQ(code, 0) << errors;
  std::string output = RunExport({OSTREL_PYTHON, script.string(), out.string()}, errors, code);
  EXPECT_EQ(code, 0) << output << errors;
}

// A damaged job: the program's "Cannot open" with the reason, nothing written
// and an older output left as it was.
TEST_F(JobExport, ADamagedJobGivesAnErrorAndNoOutput) {
  const Fixture fixture = FixtureJob();
  const std::string& good = fixture.bytes;
  // Behind the tenth record, a line record whose vertex count runs past the file.
  JobFileWriter longLine;
  std::string payload = JobFileWriter::Payload(21, {100.0, jobwrite::JobVertices{{1, 2}, {3, 4}}});
  payload[0] = char(0x03);  // 0x03xx vertices: far more than follow
  longLine.RawRecord(21, payload);
  // A job the program's reader refuses cannot be opened; one it reads only
  // up to a damaged record is incomplete.
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
    const char* reason;
  } cases[] = {
      {"cut inside a record", good.substr(0, good.size() - 7), "is incomplete, nothing written", "damaged record"},
      {"a wrong record length",
       good.substr(0, fixture.boundaries[10]) + longLine.Bytes() + good.substr(fixture.boundaries[10]),
       "is incomplete, nothing written", "damaged record"},
      {"a wrong header", "PGX" + good.substr(3), "Cannot open file", "header"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.WriteFile("BAD.QVJ", c.bytes);
    root_.WriteFile("old.gpkg", "older output");
    for (const char* out : {"old.gpkg", "new.gpkg", "new_csv"}) {
      std::vector<std::string> args = {kJobExport, (root_.Path() / "BAD.QVJ").string(),
                                       (root_.Path() / out).string()};
      if (std::string(out) == "new_csv") args.insert(args.end(), {"--format", "CSV"});
      std::string errors;
      int code = 0;
      RunExport(args, errors, code);
      EXPECT_EQ(code, 1);
      EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
      EXPECT_NE(errors.find(c.reason), std::string::npos) << errors;
    }
    EXPECT_EQ(root_.ReadFile("old.gpkg"), "older output");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(root_.Path())) left.push_back(entry.path().filename());
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"BAD.QVJ", "DaVadero", "FIELD.QVJ", "old.gpkg"}));
  }
}

// Everything under a folder: each path (folders with a trailing '/') and
// each file's bytes.
std::map<std::string, std::string> Contents(const fs::path& folder) {
  std::map<std::string, std::string> contents;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    std::string name = fs::relative(entry.path(), folder).string();
    if (entry.is_directory()) {
      contents[name + "/"] = "";
    } else {
      std::ifstream in(entry.path(), std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      contents[name] = bytes.str();
    }
  }
  return contents;
}

std::vector<std::string> Names(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// A job of one feature type (a point with a name) and one feature.
std::string OneTypeJob() {
  JobFileWriter w;
  w.Header("TREES", 1).JobKind(1).FeatureType("Tree", 0).TextDefinition("Name");
  w.Entry(0, 0);
  Position(w, 100.0, 0x0007, 150);
  w.Record(14, {std::string("Oak")}).Block().Vertex(800000, -4700000);
  return w.Bytes();
}

struct FolderFormat {
  const char* option;
  const char* extension;  // of each layer's file
};
const FolderFormat kFolderFormats[] = {{"CSV", ".csv"}, {"GeoJSON", ".geojson"}, {"ESRI Shapefile", ".shp"}};

// A per-layer format into a folder that holds what the export did not
// write (the job itself, notes, a folder of photos) refuses and leaves it
// as it was; a new folder, an empty one and the export's own earlier
// output (known by its manifest) take the export.
TEST_F(JobExport, AFolderOutputNeverRemovesWhatItDidNotWrite) {
  root_.WriteFile("proj/FIELD.QVJ", FixtureJob().bytes);
  root_.WriteFile("proj/notes.txt", "where the photos were taken");
  root_.WriteFile("proj/photos/p1.jpg", "JPEG");
  const fs::path proj = root_.Path() / "proj";
  const auto before = Contents(proj);
  for (const FolderFormat& format : kFolderFormats) {
    SCOPED_TRACE(format.option);
    std::string errors;
    int code = 0;
    RunExport({kJobExport, (proj / "FIELD.QVJ").string(), proj.string(), "--format", format.option}, errors, code);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(Contents(proj), before);
    for (const char* named : {"FIELD.QVJ", "notes.txt", "photos/"}) {
      EXPECT_NE(errors.find(named), std::string::npos) << errors;
    }
    EXPECT_NE(errors.find(proj.string()), std::string::npos) << errors;
  }
  // A new folder, then the same again; then the export's own files with one
  // of the user's beside them; then an empty folder. Shapefiles: a layer is
  // five files.
  {
    const FolderFormat& format = kFolderFormats[2];
    std::string errors;
    int code = 0;
    const fs::path out = root_.Path() / "out";
    std::vector<std::string> layerFiles;
    for (const char* layer : kLayers) layerFiles.push_back(std::string(layer) + format.extension);
    for (int run = 0; run < 2; ++run) {
      RunExport({kJobExport, job_.string(), out.string(), "--format", format.option}, errors, code);
      ASSERT_EQ(code, 0) << errors;
      std::vector<std::string> names = Names(out);
      for (const std::string& file : layerFiles) {
        EXPECT_NE(std::find(names.begin(), names.end(), file), names.end()) << file;
      }
      EXPECT_NE(std::find(names.begin(), names.end(), "job_export_files.txt"), names.end());
    }
    // A file of the user's in it: refused, nothing touched.
    root_.WriteFile("out/mine.txt", "mine");
    const auto withMine = Contents(out);
    RunExport({kJobExport, job_.string(), out.string(), "--format", format.option}, errors, code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("mine.txt"), std::string::npos) << errors;
    EXPECT_EQ(Contents(out), withMine);
    fs::remove_all(out);
    // An empty folder takes it.
    fs::create_directory(out);
    RunExport({kJobExport, job_.string(), out.string(), "--format", format.option}, errors, code);
    EXPECT_EQ(code, 0) << errors;
    fs::remove_all(out);
  }
  // Nor is the job itself ever an output.
  std::string errors;
  int code = 0;
  RunExport({kJobExport, job_.string(), job_.string(), "--format", "GPKG"}, errors, code);
  EXPECT_EQ(code, 1);
  EXPECT_NE(errors.find("the job file itself"), std::string::npos) << errors;
  EXPECT_EQ(root_.ReadFile("FIELD.QVJ"), FixtureJob().bytes);
  for (const auto& entry : fs::directory_iterator(root_.Path())) {
    EXPECT_NE(entry.path().filename().string().rfind(".", 0), 0u) << "left behind: " << entry.path();
  }
}

// An output named as one file of a per-layer format is that file for a job
// of one feature type, and refused (nothing made) for a job of more.
TEST_F(JobExport, AFileNameOfAPerLayerFormatIsOneFile) {
  root_.WriteFile("TREES.QVJ", OneTypeJob());
  struct Case {
    const char* out;
    std::vector<std::string> files;  // written beside it
  } cases[] = {
      {"trees.geojson", {"trees.geojson"}},
      {"trees.json", {"trees.json"}},
      {"trees.csv", {"trees.csv", "trees.csvt"}},
      {"trees.shp", {"trees.shp", "trees.shx", "trees.dbf"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const fs::path out = root_.Path() / c.out;
    std::string errors;
    int code = 0;
    std::string printed = RunExport({kJobExport, (root_.Path() / "TREES.QVJ").string(), out.string()}, errors, code);
    ASSERT_EQ(code, 0) << errors;
    EXPECT_NE(printed.find("Tree: 1 point ("), std::string::npos) << printed;
    EXPECT_NE(printed.find("  1 feature in 1 layer\n"), std::string::npos) << printed;
    for (const std::string& file : c.files) EXPECT_TRUE(fs::is_regular_file(root_.Path() / file)) << file;
    GDALDatasetUniquePtr dataset(GDALDataset::Open(out.c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(dataset);
    ASSERT_EQ(dataset->GetLayerCount(), 1);
    OGRLayer* layer = dataset->GetLayer(0);
    EXPECT_EQ(layer->GetFeatureCount(), 1);
    layer->ResetReading();
    std::unique_ptr<OGRFeature> row(layer->GetNextFeature());
    ASSERT_TRUE(row);
    EXPECT_STREQ(row->GetFieldAsString("Name"), "Oak");
  }
  // Four feature types do not go into one file.
  for (const char* out : {"field.geojson", "field.csv", "field.shp"}) {
    SCOPED_TRACE(out);
    std::string errors;
    int code = 0;
    RunExport({kJobExport, job_.string(), (root_.Path() / out).string()}, errors, code);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("give a folder"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(root_.Path() / out));
  }
}

// A job cut short where the records leave it looking whole to the loader:
// what its header and records promise and it does not hold is said, nothing
// is written; --partial writes what it holds, says what is missing, and
// exits 3.
TEST_F(JobExport, ACutJobIsToldAndPartialWritesWhatItHolds) {
  const Fixture fixture = FixtureJob();
  const jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(fixture.bytes);
  // The second feature type's record: a cut there leaves one of four.
  size_t secondType = 0;
  int types = 0;
  for (const auto& record : dump.records) {
    if ((record.type == 1 || record.type == 23) && ++types == 2) secondType = record.offset;
  }
  ASSERT_GT(secondType, 0u);
  const std::vector<size_t>& at = fixture.boundaries;  // after each feature record
  struct Case {
    const char* name;
    size_t cut;
    const char* says;  // in the message; null: the job is whole
    int features;      // written with --partial
  } cases[] = {
      {"after the first feature type", secondType, "names 4 feature types and it holds 1", 0},
      {"after the nested point, before its line is selected again", at[19], "entry 1 (\"Road\") is not finished", 3},
      {"between two features", at[9], nullptr, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    root_.WriteFile("CUT.QVJ", fixture.bytes.substr(0, c.cut));
    const fs::path out = root_.Path() / "cut.gpkg";
    fs::remove(out);
    std::string errors;
    int code = 0;
    RunExport({kJobExport, (root_.Path() / "CUT.QVJ").string(), out.string()}, errors, code);
    if (c.says == nullptr) {
      EXPECT_EQ(code, 0) << errors;
      continue;
    }
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find("is incomplete, nothing written"), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_NE(errors.find("--partial"), std::string::npos) << errors;
    EXPECT_FALSE(fs::exists(out));

    std::string printed = RunExport({kJobExport, (root_.Path() / "CUT.QVJ").string(), out.string(), "--partial"},
                                    errors, code);
    EXPECT_EQ(code, 3) << errors;
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    GDALDatasetUniquePtr dataset(GDALDataset::Open(out.c_str(), GDAL_OF_VECTOR));
    ASSERT_TRUE(dataset);
    GIntBig written = 0;
    for (OGRLayer* layer : dataset->GetLayers()) written += layer->GetFeatureCount();
    EXPECT_EQ(written, c.features) << printed;
  }
}

// --help says what the tool reads and writes, and exits 0.
TEST_F(JobExport, HelpSaysWhatItReadsAndWrites) {
  std::string errors;
  int code = 0;
  std::string printed = RunExport({kJobExport, "--help"}, errors, code);
  EXPECT_EQ(code, 0);
  for (const char* said : {"JOB.QVJ", "OUT", "GeoPackage", "--format", "--partial", "job_export_files.txt",
                           "Exit status"}) {
    EXPECT_NE(printed.find(said), std::string::npos) << said << "\n" << printed;
  }
  RunExport({kJobExport, job_.string()}, errors, code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(errors.find("usage:"), std::string::npos) << errors;
}

// Messages name the user's paths, never a temporary name or an SQL
// statement: a missing output folder, a disk that fills (here a file size
// limit), a folder given as the job.
TEST_F(JobExport, MessagesNameTheUsersPaths) {
  fs::create_directory(root_.Path() / "a_folder");
  struct Case {
    const char* name;
    std::string job, out, shell;
    std::string says;
  } cases[] = {
      {"no output folder", job_.string(), (root_.Path() / "nofolder" / "a.gpkg").string(), "",
       "there is no folder " + (root_.Path() / "nofolder").string()},
      {"a full disk", job_.string(), (root_.Path() / "full.gpkg").string(), "ulimit -f 24; trap '' XFSZ; ",
       "cannot write " + (root_.Path() / "full.gpkg").string()},
      {"a folder as the job", (root_.Path() / "a_folder").string(), (root_.Path() / "x.gpkg").string(), "",
       "is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string errors;
    int code = 0;
    RunExport({kJobExport, c.job, c.out}, errors, code, c.shell);
    EXPECT_EQ(code, 1);
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    for (const char* never : {".part", "sqlite3", "CREATE", "INSERT", "SELECT"}) {
      EXPECT_EQ(errors.find(never), std::string::npos) << never << " in " << errors;
    }
  }
  EXPECT_EQ(Names(root_.Path()), (std::vector<std::string>{"DaVadero", "FIELD.QVJ", "a_folder"}));
}

// What a killed run left beside its output under the export's hidden
// temporary names is removed by the next run for the same output; another
// output's, and names of any other pattern, stay.
TEST_F(JobExport, APartLeftByAKilledRunIsRemovedByTheNextRun) {
  // A process number no system gives (above the largest pid_max).
  const std::string gone = "99999999";
  root_.WriteFile(".field.gpkg.part" + gone + ".gpkg", "half");
  root_.WriteFile(".field.gpkg.part" + gone + ".gpkg-journal", "half");
  root_.WriteFile(".field_csv.part" + gone + "/Road.csv", "half");
  root_.WriteFile(".other.gpkg.part" + gone + ".gpkg", "another output's");
  root_.WriteFile(".field.gpkg.partial", "not of the pattern");
  for (const char* out : {"field.gpkg", "field_csv"}) {
    std::string errors;
    int code = 0;
    RunExport({kJobExport, job_.string(), (root_.Path() / out).string(), "--format",
               std::string(out) == "field.gpkg" ? "GPKG" : "CSV"},
              errors, code);
    EXPECT_EQ(code, 0) << errors;
  }
  EXPECT_EQ(Names(root_.Path()),
            (std::vector<std::string>{".field.gpkg.partial", ".other.gpkg.part" + gone + ".gpkg", "DaVadero",
                                      "FIELD.QVJ", "field.gpkg", "field_csv"}));
}

}  // namespace ostrel::job_export_tool
