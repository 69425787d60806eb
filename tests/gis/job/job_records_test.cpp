// Every record type written by our code and taken apart by the fixture's
// dump parser, and written by the fixture writer and read by our code, from
// one table.
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <functional>
#include <memory>
#include <string>

#include "gis/job/attribute_values.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"
#include "tests/gis/job_fixture.h"

namespace ostrel::testing {
namespace {

// Checks the job record reader and writer against a second, independent implementation in the
// fixture, so that an error made alike in our reading and writing still shows. Cases supplies each
// record both as plain field values and as a function that builds the object. One test sends the
// built objects through WriteOne and DumpOne; another sends the field values through the fixture
// writer, ReadOne, and then WriteOne and DumpOne again. The remaining tests cover defaults,
// bounds, the grid layout and the memory counter on single records.
struct RecordCase {
  const char* what;
  uint8_t type;
  jobwrite::JobFields fields;                             // as the file holds them
  std::function<std::unique_ptr<JobRecord>()> make;  // ours, with the same values
  // Empty means that the fields come back unchanged. Both table tests use it: in one the setter
  // has shortened a text, in the other our reader has.
  jobwrite::JobFields readBack = {};                      // rewritten after reading, when it differs
};

// Wraps a fill function into a factory. Each call fills a newly constructed R, so a case sets only
// what differs from the defaults, and the rest of its expected fields checks those defaults.
template <typename R, typename F>
std::function<std::unique_ptr<JobRecord>()> Make(F fill) {
  // Captured by copy, because the returned function is stored in the table and runs long after
  // Make's argument is gone.
  return [fill] {
    auto record = std::make_unique<R>();
    fill(*record);
    return std::unique_ptr<JobRecord>(std::move(record));
  };
}

std::vector<RecordCase> Cases() {
  using S = std::string;
  using I = int64_t;
  return {
      {"feature type", 1, {S("Str Light"), I(0), I(19), I(2), I(3), I(2), I(11)},
       Make<FeatureTypeRecord>([](FeatureTypeRecord& r) {
         r.SetName("Str Light");
         // In the file labelFont comes before colour, hence 2 and then 11 at the end of the
         // expected fields, whatever the order of the assignments here.
         r.pointSymbol = 19;
         r.linePattern = 2;
         r.lineWidth = 3;
         r.labelFont = 2;
         r.colour = 11;
       })},
      {"feature type name cut to 20", 1, {S("A name of thirty characters..."), I(1), I(0), I(0), I(1), I(1), I(3)},
       Make<FeatureTypeRecord>([](FeatureTypeRecord& r) {
         // Thirty characters go in and the first twenty are kept, ending within the last word: "A
         // name of thirty cha". The fields after the name must not shift because of the cut.
         r.SetName("A name of thirty characters...");
         r.geometryKind = 1;
       }),
       {S("A name of thirty cha"), I(1), I(0), I(0), I(1), I(1), I(3)}},
      {"menu definition without default", 2,
       {S("Condition"), I(0x0101), std::vector<S>{"Good", "Needs repair"}, I(0xFFFF)},
       Make<MenuAttributeDefinition>([](MenuAttributeDefinition& r) {
         r.SetName("Condition");
         // Both flags share one 16-bit field: bit 0 adds 0x0001 and bit 8 adds 0x0100, which gives
         // the expected 0x0101. The default is left unset and is stored as 0xFFFF.
         r.flagBit0 = r.flagBit8 = 1;
         r.AddItem("Good");
         r.AddItem("Needs repair");
       })},
      {"menu definition, name cut to 10", 2, {S("Pavement type"), I(1), std::vector<S>{}, I(0)},
       Make<MenuAttributeDefinition>([](MenuAttributeDefinition& r) {
         r.SetName("Pavement type");
         r.flagBit0 = 1;
         // Has to be set, as an untouched default would be written as 0xFFFF. The item list is
         // empty, and index 0 is stored all the same.
         r.defaultIndex = 0;
       }),
       {S("Pavement t"), I(1), std::vector<S>{}, I(0)}},
      {"numeric definition", 4, {S("# of bulbs"), I(0x0100), I(2), -1.5, 4.25, 1.0},
       Make<NumericAttributeDefinition>([](NumericAttributeDefinition& r) {
         r.SetName("# of bulbs");
         // Only bit 8 this time, so 0x0100: together with the menu cases this tells the two flags
         // apart.
         r.flagBit8 = 1;
         r.decimals = 2;
         // Like the other fractions in the table, -1.5 and 4.25 are exact in binary, so they can
         // be compared for equality without a tolerance.
         r.minimum = -1.5;
         r.maximum = 4.25;
         r.defaultValue = 1.0;
       })},
      {"text definition without default", 5, {S("Comment"), I(0), I(20), S()},
       Make<TextAttributeDefinition>([](TextAttributeDefinition& r) { r.SetName("Comment"); })},
      {"text definition with default", 5, {S("Name"), I(0), I(119), S("Unknown")},
       Make<TextAttributeDefinition>([](TextAttributeDefinition& r) {
         r.SetName("Name");
         r.maxLength = 119;
         r.defaultText = "Unknown";
       })},
      {"feature entry", 6, {I(2), I(0x8001)}, Make<FeatureEntryRecord>([](FeatureEntryRecord& r) {
         r.entryId = 2;
         // The top bit is set on purpose: 0x8001 must come back as 32769, where a signed 16-bit
         // reading would give -32767.
         r.typeField = 0x8001;
       })},
      {"point coordinate", 7, {1.5, -2.5, 100.0}, Make<PointCoordinateRecord>([](PointCoordinateRecord& r) {
         r.a = 1.5;
         r.b = -2.5;
         r.c = 100.0;
       })},
      {"line summary", 8, {I(12), 250.5}, Make<LineSummaryRecord>([](LineSummaryRecord& r) {
         r.vertexCount = 12;
         r.length = 250.5;
       })},
      {"area summary", 9, {I(5), 40.0, 100.0}, Make<AreaSummaryRecord>([](AreaSummaryRecord& r) {
         r.vertexCount = 5;
         r.length = 40.0;
         r.area = 100.0;
       })},
      {"position", 10,
       {I(2250), 345600.5, -2694000.25, -4293000.5, 3857000.75, 1.5, 0.25, I(3), I(0x6008), I(180),
        I(2500), I(4100)},
       Make<PositionRecord>([](PositionRecord& r) {
         r.week = 2250;
         r.secondsOfWeek = 345600.5;
         r.x = -2694000.25;
         r.y = -4293000.5;
         r.z = 3857000.75;
         // The expected values are doubles. 1.5 and 0.25 are exact as float too, so widening them
         // changes nothing; a value such as 0.1 would not compare equal.
         r.speed = 1.5f;
         r.course = 0.25f;
         r.averagingSeconds = 3;
         r.satellitesAndFlags = 0x6008;
         r.pdop100 = 180;
         r.horizontalError1000 = 2500;
         r.verticalError1000 = 4100;
       })},
      {"feature timing", 11, {I(2250), 345600.5, 61.25, I(0), I(1), I(10), I(0)},
       Make<FeatureTimingRecord>([](FeatureTimingRecord& r) {
         r.startWeek = 2250;
         // Needs 20 significant bits, within the 24 of a float, so the half second survives.
         r.startSeconds = 345600.5f;
         r.elapsedSeconds = 61.25;
         r.intervalType = 1;
         r.intervalValue = 10;
       })},
      {"menu value", 12, {I(2)}, Make<MenuAttributeValue>([](MenuAttributeValue& r) { r.index = 2; })},
      {"menu value none", 12, {I(0xFFFF)}, Make<MenuAttributeValue>([](MenuAttributeValue&) {})},
      {"numeric value", 13, {-7.125},
       Make<NumericAttributeValue>([](NumericAttributeValue& r) { r.value = -7.125; })},
      {"text value", 14, {S("Needs paint")},
       Make<TextAttributeValue>([](TextAttributeValue& r) { r.text = "Needs paint"; })},
      {"point offset", 15, {90.0, 12.5, -1.0}, Make<PointOffsetRecord>([](PointOffsetRecord& r) {
         r.direction = 90.0;
         r.horizontal = 12.5;
         r.vertical = -1.0;
       })},
      {"line offset, not set", 16, {I(0xFFFF), 3.0, 0.5}, Make<LineOffsetRecord>([](LineOffsetRecord& r) {
         // The side is left alone: its initial -1 goes into the 16-bit field as 0xFFFF.
         r.horizontal = 3.0;
         r.vertical = 0.5;
       })},
      {"line offset left", 16, {I(0), 3.0, 0.0}, Make<LineOffsetRecord>([](LineOffsetRecord& r) {
         // Left is stored as 0, so zero is a real choice here and must not be taken for "not set".
         r.side = LineOffsetRecord::kLeft;
         r.horizontal = 3.0;
       })},
      {"tagged value", 17, {S("tag"), I(0xDEADBEEF)}, Make<TaggedValueRecord>([](TaggedValueRecord& r) {
         r.text = "tag";
         // The top bit is set, so the value must come back as the unsigned 3735928559 and not as a
         // negative number.
         r.value = 0xDEADBEEF;
       })},
      {"slot select", 18, {I(1)}, Make<SlotSelectRecord>([](SlotSelectRecord& r) { r.slot = 1; })},
      {"job info, texts cut to 21", 19, {I(7), S("Site description text x"), S(""), I(9)},
       Make<JobInfoRecord>([](JobInfoRecord& r) {
         r.firstNumber = 7;
         // The text has 23 characters and loses its last two, the space and the x. The second text
         // stays empty and still takes its place between the two numbers.
         CopyBoundedText(r.firstText, JobInfoRecord::kTextLength, "Site description text x");
         r.secondNumber = 9;
       }),
       {I(7), S("Site description text"), S(""), I(9)}},
      {"vertex", 20, {I(INT32_MIN), I(INT32_MAX)}, Make<VertexRecord>([](VertexRecord& r) {
         // The two ends of the signed 32-bit range, to catch any narrowing or loss of sign.
         r.x = INT32_MIN;
         r.y = INT32_MAX;
       })},
      {"line", 21, {12.5, jobwrite::JobVertices{{1, 2}, {-3, 4}, {5, -6}}}, Make<LineGeometryRecord>([](LineGeometryRecord& r) {
         // The length is a field of its own and is not worked out from the vertices: the path
         // through these three is about 17.3 long, yet 12.5 is expected back.
         r.length = 12.5;
         r.AppendVertex(1, 2);
         r.AppendVertex(-3, 4);
         r.AppendVertex(5, -6);
       })},
      {"line without vertices", 21, {0.0, jobwrite::JobVertices{}}, Make<LineGeometryRecord>([](LineGeometryRecord&) {})},
      {"area", 22, {30.0, jobwrite::JobVertices{{0, 0}, {10, 0}, {10, 10}, {0, 0}}, 50.0},
       Make<AreaGeometryRecord>([](AreaGeometryRecord& r) {
         r.length = 30.0;
         // Only the first element names std::pair; the list takes its element type from it. The
         // first vertex is repeated at the end because the ring is stored as given, with four
         // vertices.
         for (auto [x, y] : {std::pair{0, 0}, {10, 0}, {10, 10}, {0, 0}}) r.AppendVertex(x, y);
         r.area = 50.0;
       })},
      {"grid feature type", 23,
       {S("Soil dpth"), I(4), I(0), I(0), I(1), I(1), I(3), I(8), I(12), 20.0, 45.0},
       Make<GridFeatureTypeRecord>([](GridFeatureTypeRecord& r) {
         // The geometry kind is not set here; the 4 in the expected fields is the grid record's
         // own default.
         r.SetName("Soil dpth");
         r.columns = 8;
         r.rows = 12;
         r.spacing = 20.0;
         r.rotation = 45.0;
       })},
      {"block", 24, {std::string(512, '\0')}, Make<BlockRecord>([](BlockRecord&) {})},
      {"job kind", 25, {I(2)}, Make<JobKindRecord>([](JobKindRecord& r) { r.kind = 2; })},
  };
}

class JobRecordsTest : public JobFileTest {
 protected:
  // Returns the bytes of the record alone, with the type code at index 0, since no job header is
  // written. The stream is closed before the file is fetched.
  std::string WriteOne(const JobRecord& record) {
    JobFileStream stream;
    EXPECT_TRUE(stream.Open("W.QVJ", kJobFileCreate));
    EXPECT_TRUE(WriteJobRecord(record, stream));
    stream.Close();
    return Get("W.QVJ");
  }
  // Reads one record of the bytes; records read into the scratch set stay
  // valid while the fixture lives.
  JobRecordPtr ReadOne(const std::string& bytes) {
    Put("R.QVJ", bytes);
    JobFileStream stream;
    EXPECT_TRUE(stream.Open("R.QVJ", kJobFileRead));
    return ReadJobRecord(stream, &scratch_);
  }
  jobwrite::DumpedRecord DumpOne(const std::string& bytes) {
    // The parser expects a whole job file, so a 28-byte header goes in front: zeros, with the
    // first four bytes replaced by the signature. The explicit length 4 is needed because the
    // signature ends in a zero byte.
    jobwrite::JobFileDump dump = jobwrite::JobFileDump::Parse(std::string(28, '\0').replace(0, 4, "PGJ\0", 4) + bytes);
    EXPECT_TRUE(dump.complete);
    EXPECT_EQ(dump.records.size(), 1u);
    // EXPECT lets the test go on after a failure, so an empty dump must not be indexed.
    return dump.records.empty() ? jobwrite::DumpedRecord{} : dump.records[0];
  }

  // A member rather than a local of ReadOne, because a returned record may live in here.
  JobRecordScratch scratch_;
};

TEST_F(JobRecordsTest, OurRecordsWriteWhatTheFormatSays) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<JobRecord> record = c.make();
    std::string bytes = WriteOne(*record);
    // The type code is followed by three zero bytes.
    EXPECT_EQ(bytes.substr(1, 3), std::string(3, '\0'));
    jobwrite::DumpedRecord dumped = DumpOne(bytes);
    EXPECT_EQ(dumped.type, c.type);
    EXPECT_EQ(dumped.fields, c.readBack.empty() ? c.fields : c.readBack);
  }
}

TEST_F(JobRecordsTest, FixtureRecordsReadBackIntoTheSameFields) {
  for (const RecordCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    jobwrite::JobFileWriter w;
    // The uncut fields are written, so any shortening found below was done by our reader.
    w.Record(c.type, c.fields);
    JobRecordPtr record = ReadOne(w.Bytes());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->TypeCode(), c.type);
    // Writing the record out again lets one comparison serve all types, without a check per class.
    // It relies on the writer, which the test above covers by itself.
    jobwrite::DumpedRecord dumped = DumpOne(WriteOne(*record));
    EXPECT_EQ(dumped.fields, c.readBack.empty() ? c.fields : c.readBack);
  }
}

TEST_F(JobRecordsTest, MenuDefaultNoneComesBackAs65535) {
  jobwrite::JobFileWriter w;
  w.MenuDefinition("Type", {"City", "County"});
  JobRecordPtr record = ReadOne(w.Bytes());
  ASSERT_NE(record, nullptr);
  auto& menu = static_cast<MenuAttributeDefinition&>(*record);
  EXPECT_EQ(menu.defaultIndex, 65535);
  // The value takes over 65535 as its index. That lies beyond the two items, so the text is empty;
  // -1 below must give the same.
  MenuAttributeValue value(menu);
  EXPECT_EQ(value.GetText(menu), "");
  value.index = 1;
  EXPECT_EQ(value.GetText(menu), "County");
  value.index = -1;
  EXPECT_EQ(value.GetText(menu), "");
}

TEST_F(JobRecordsTest, ValuesMadeFromADefinitionTakeItsDefault) {
  MenuAttributeDefinition menu;
  // This menu has no items, and 2 is still expected in the value: the default is copied without a
  // look at the list.
  menu.defaultIndex = 2;
  NumericAttributeDefinition number;
  number.defaultValue = 4.5;
  TextAttributeDefinition text;
  text.defaultText = "Unknown";
  auto m = MakeAttributeValue(menu);
  auto n = MakeAttributeValue(number);
  auto t = MakeAttributeValue(text);
  ASSERT_TRUE(m && n && t);
  EXPECT_EQ(static_cast<MenuAttributeValue&>(*m).index, 2);
  EXPECT_EQ(static_cast<NumericAttributeValue&>(*n).value, 4.5);
  EXPECT_EQ(static_cast<TextAttributeValue&>(*t).text, "Unknown");
  EXPECT_EQ(MakeAttributeValue(TextAttributeDefinition{})->Kind(), kAttributeText);
  EXPECT_EQ(static_cast<TextAttributeValue&>(*MakeAttributeValue(TextAttributeDefinition{})).text, "");
}

TEST_F(JobRecordsTest, NewRecordsHaveTheirDefaults) {
  FeatureTypeRecord type;
  // The extra parentheses keep the macro from splitting its arguments at the commas inside the
  // braces.
  EXPECT_EQ((std::array{type.pointSymbol, type.linePattern, type.lineWidth, type.colour, type.labelFont}),
            (std::array<uint16_t, 5>{0, 0, 1, 3, 1}));
  NumericAttributeDefinition number;
  EXPECT_EQ(number.minimum, -999999999.0);
  EXPECT_EQ(number.maximum, 999999999.0);
  EXPECT_EQ(TextAttributeDefinition{}.maxLength, 20);
  EXPECT_EQ(GridFeatureTypeRecord{}.geometryKind, kFeatureGrid);
  EXPECT_EQ(LineOffsetRecord{}.side, -1);
  LineGeometryRecord line;
  // The bounds start inverted, minimum at the top of the range and maximum at the bottom, so the
  // first vertex replaces both.
  EXPECT_EQ(line.MinX(), double(INT32_MAX));
  EXPECT_EQ(line.MaxY(), double(INT32_MIN));
  MultiPartGeometry parts;
  EXPECT_EQ(parts.MinX(), DBL_MAX);
  EXPECT_EQ(parts.MaxX(), -DBL_MAX);
}

TEST_F(JobRecordsTest, ALineWithoutVerticesKeepsItsStartingBounds) {
  jobwrite::JobFileWriter w;
  w.Line(7.0, {});
  JobRecordPtr record = ReadOne(w.Bytes());
  ASSERT_NE(record, nullptr);
  auto& line = static_cast<LineGeometryRecord&>(*record);
  // The bounds must stay inverted when nothing is read, while the length still comes from the
  // file.
  EXPECT_EQ(line.vertices.Count(), 0);
  EXPECT_EQ(line.minX, INT32_MAX);
  EXPECT_EQ(line.minY, INT32_MAX);
  EXPECT_EQ(line.maxX, INT32_MIN);
  EXPECT_EQ(line.maxY, INT32_MIN);
  EXPECT_EQ(line.length, 7.0);
}

TEST_F(JobRecordsTest, LineBoundsGrowWithAppendedAndReplacedVertices) {
  LineGeometryRecord line;
  // An empty line has no last vertex to replace, so the call reports false.
  EXPECT_FALSE(line.ReplaceLastVertex(1, 1));
  line.AppendVertex(10, -20);
  line.AppendVertex(30, 5);
  // Two vertices already have room for a full step: storage grows by steps, not by single
  // vertices.
  EXPECT_EQ(line.vertices.Capacity(), kVertexGrowthStep);
  EXPECT_TRUE(line.ReplaceLastVertex(-40, 60));
  EXPECT_EQ(line.vertices.Back(), (Vertex{-40, 60}));
  // Bounds only grow: the replaced (30, 5) still counts.
  EXPECT_EQ((std::array{line.MinX(), line.MinY(), line.MaxX(), line.MaxY()}),
            (std::array{-40.0, -20.0, 30.0, 60.0}));
  MultiPartGeometry parts;
  // A single vertex counts as a part. It supplies the lowest y and the highest x, the line below
  // the lowest x and the highest y, so each part must be consulted for every bound.
  parts.parts.Append(std::make_unique<VertexRecord>(100, -100));
  auto second = std::make_unique<LineGeometryRecord>();
  second->AppendVertex(-5, 7);
  parts.parts.Append(std::move(second));
  EXPECT_EQ((std::array{parts.MinX(), parts.MinY(), parts.MaxX(), parts.MaxY()}),
            (std::array{-5.0, -100.0, 100.0, 7.0}));
}

TEST_F(JobRecordsTest, AGridTypeCarriesTheWholeFeatureTypePayloadFirst) {
  GridFeatureTypeRecord grid;
  grid.SetName("G");
  grid.columns = 3;
  std::string bytes = WriteOne(grid);
  FeatureTypeRecord plain;
  plain.SetName("G");
  // The grid record has this kind from the start; the plain one needs it set for the payloads to
  // match.
  plain.geometryKind = kFeatureGrid;
  std::string plainBytes = WriteOne(plain);
  // Type code, then the type-1 payload, then columns, rows, spacing, rotation.
  EXPECT_EQ(bytes[0], char(23));
  // Starting at 1 with a count of size - 3 leaves out the type code and the last two bytes of the
  // plain record: of 60 bytes, 1 to 57 would be compared.
  EXPECT_EQ(bytes.substr(1, plainBytes.size() - 3), plainBytes.substr(1, plainBytes.size() - 3));
  EXPECT_EQ(bytes.size(), plainBytes.size() + 2 + 2 + 8 + 8);
}

TEST_F(JobRecordsTest, ReadingChargesTheDeviceSizesOfNewRecords) {
  // Pairs of type code and the bytes that reading one such record adds to the counter, lists not
  // included. Zero means that the read must add nothing.
  const std::pair<uint8_t, int32_t> charged[] = {
      {1, 64}, {2, 36}, {4, 48}, {5, 28}, {18, 0}, {19, 0}, {20, 12}, {21, 40}, {22, 48}, {23, 88},
      {6, 0}, {10, 0}, {14, 0}, {24, 0}, {25, 0}};
  std::vector<RecordCase> cases = Cases();
  for (auto [type, bytes] : charged) {
    SCOPED_TRACE(int(type));
    // A structured binding is captured by its copy (clang 14 captures none).
    const uint8_t wanted = type;
    // Takes the first case of the type, so the order of the table matters: the list sizes added
    // below are those of the menu with two items, the line with three vertices and the area with
    // four.
    auto c = std::find_if(cases.begin(), cases.end(), [&](const RecordCase& r) { return r.type == wanted; });
    ASSERT_NE(c, cases.end());
    jobwrite::JobFileWriter w;
    w.Record(type, c->fields);
    // Reuse the scratch objects once first, so their texts have room.
    ReadOne(w.Bytes());
    // Reset after the warm-up read, so only the second read is counted.
    ResetRecordMemoryCounter();
    JobRecordPtr record = ReadOne(w.Bytes());
    ASSERT_NE(record, nullptr);
    // A list read with the record is charged as the array it is.
    int32_t lists = type == 2 ? 2 * 4 : type == 21 ? 3 * 8 : type == 22 ? 4 * 8 : 0;
    EXPECT_EQ(RecordMemoryCounter(), bytes + lists);
  }
}

}  // namespace
}  // namespace ostrel::testing
