/*
 * Turns one imported feature into a run of job records on a stream and, as a separate step, loads
 * a finished job file back to judge it. WriteFeature drives the first part: it calls WriteTagged,
 * ValueRecord and WriteGeometry in turn on one stream, so the order of the calls is the order of
 * the records. The first failed write ends the run with false and leaves the earlier records in
 * the stream, so the caller has to discard the output. LoadsOnTheDevice needs only the path of the
 * written file and the feature count expected in it.
 */
#include "desktop/import/imported_records.h"

#include <variant>

#include "desktop/export/job_origin.h"
#include "gis/job/geometry_records.h"
#include "gis/job/job_record_io.h"
#include "gis/job/record_memory.h"
#include "session/job_files.h"

namespace ostrel::desktop {
namespace {

// The record memory a job may take when it is opened: the device stops
// logging at 5,000,000 bytes, and a session needs room for its features.
constexpr int32_t kMostLoadedRecordMemory = 4000000;

}  // namespace

bool WriteTagged(const std::string& text, JobFileStream& stream) {
  TaggedValueRecord record;
  record.text = text;
  // The length is tested first, so a text too long puts nothing in the stream.
  return text.size() <= kMostTagTextBytes && WriteJobRecord(record, stream);
}

std::unique_ptr<AttributeValue> ValueRecord(const ImportValue& value, const AttributeDefinition& definition) {
  std::unique_ptr<AttributeValue> record = MakeAttributeValue(definition);
  if (auto* menu = dynamic_cast<MenuAttributeValue*>(record.get()); menu && std::holds_alternative<int32_t>(value)) {
    menu->index = std::get<int32_t>(value);
  } else if (menu) {
    menu->index = -1;
  } else if (auto* number = dynamic_cast<NumericAttributeValue*>(record.get())) {
    // A value that is not a double, null included, leaves the number as MakeAttributeValue set it.
    if (const double* v = std::get_if<double>(&value)) number->value = *v;
  } else if (auto* text = dynamic_cast<TextAttributeValue*>(record.get())) {
    text->text = std::holds_alternative<std::string>(value) ? std::get<std::string>(value) : std::string();
  }
  return record;
}

bool WriteGeometry(FeatureGeometryKind kind, const std::vector<std::vector<Vertex>>& parts, JobFileStream& stream) {
  if (parts.empty()) return true;
  if (kind == kFeaturePoint) {
    // Needs a vertex in the first part; further vertices and parts of a point are not written.
    const Vertex& v = parts.front().front();
    return WriteJobRecord(VertexRecord(v.x, v.y), stream);
  }
  for (const std::vector<Vertex>& part : parts) {
    std::unique_ptr<LineGeometryRecord> record =
        kind == kFeatureArea ? std::make_unique<AreaGeometryRecord>() : std::make_unique<LineGeometryRecord>();
    for (const Vertex& v : part) record->AppendVertex(v.x, v.y);
    if (!WriteJobRecord(*record, stream)) return false;
  }
  return true;
}

bool WriteFeature(const JobDocument& document, const ImportLayer& layer, uint16_t typeIndex, uint16_t id,
                  const ImportFeature& feature, JobFileStream& stream) {
  FeatureEntryRecord entry;
  entry.entryId = id;
  entry.typeField = typeIndex;
  if (!WriteJobRecord(entry, stream)) return false;
  for (const std::string& text : FeatureOriginTexts(feature.origin)) {
    if (!WriteTagged(text, stream)) return false;
  }
  // typeIndex must be the layer's place in featureTypes, whose definitions were built from these
  // same fields.
  const FeatureTypeRecord& type = *document.featureTypes[typeIndex];
  for (size_t f = 0; f < layer.fields.size(); ++f) {
    const ImportField& field = layer.fields[f];
    // Hidden fields have a value but no definition, so the two indexes drift apart: with
    // definitions 0, -1, 1, values[1] is passed over and values[2] goes with definitions[1].
    if (field.origin.definition < 0) continue;
    const AttributeDefinition& definition = *type.definitions[uint16_t(field.origin.definition)];
    if (!WriteJobRecord(*ValueRecord(feature.values[f], definition), stream)) return false;
  }
  // The block record closes the values even when no geometry follows.
  return WriteJobRecord(BlockRecord(), stream) && WriteGeometry(layer.kind, feature.parts, stream);
}

bool LoadsOnTheDevice(const std::filesystem::path& file, size_t features, std::string& reason) {
  JobDocument loaded;
  session::JobFileFacts facts;
  const bool ok = session::ReadJobFile(file, loaded, facts) == session::JobFileRead::kRead;
  // Memory and entry count are taken before Clear, while the document still holds the loaded job.
  const int32_t memory = RecordMemoryCounter();
  const size_t entries = loaded.entries.Count();
  loaded.Clear();
  // A file that reads without error but yields, say, 9 entries for 10 features is refused too.
  if (!ok || entries != features) {
    reason = "the device's loader does not take the job it makes (" + std::to_string(entries) + " of " +
             std::to_string(features) + " features)";
    return false;
  }
  // Exactly 4000000 bytes still passes.
  if (memory > kMostLoadedRecordMemory) {
    reason = "the layers' geometry takes " + std::to_string(memory) + " bytes of the device's job memory when the "
             "job is opened; at most " + std::to_string(kMostLoadedRecordMemory) +
             " leave room to log (fewer features or simpler lines)";
    return false;
  }
  return true;
}

}  // namespace ostrel::desktop
