// A job or library file as found on the data storage root: opened by the job
// engine as the job list opens it, every logged feature's attribute values
// read back from its value offset, then reopened for appending (its
// unloadable tail cut first), after which the file must load into the same
// model again, with the job-kind record of the reopening behind it.
//
// The first load must have taken every record the target's own reading of
// the format finds whole (fuzz_job.h), whatever its kind (the records the
// model keeps nothing of, such as the 512-byte blocks, included), with the
// values of the feature types, definitions, job-level and job-kind records:
// a load that stops early, or a loaded length that slips, would lose records
// at the cut. The model compared before and after the reopening includes
// the job-level record.
#include <cstdint>
#include <filesystem>
#include <string>

#include "gis/job/feature_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "tests/fuzz/support/fuzz_job.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr const char* kName = "FUZZ.QVJ";
constexpr uint32_t kJobKindRecordBytes = 8;  // framing, u16 kind, u16 check sum

void CheckModel(const JobDocument& document, size_t size) {
  fuzz::Check(document.loadedLength <= size, "the loaded length lies inside the file");
  fuzz::Check(document.entries.Count() <= document.entries.Capacity(), "entries fit their array");
  for (const FeatureEntry& entry : document.entries) {
    fuzz::Check(entry.TypeIndex() < document.featureTypes.Count(), "every entry has a feature type");
    fuzz::Check(entry.valueOffset < size, "value offsets lie inside the file");
  }
}

void ReadValuesBack(const JobDocument& document) {
  AttributeValueList values(16);
  for (const FeatureEntry& entry : document.entries) {
    LoadFeatureAttributeValues(&entry, values);
    fuzz::Check(values.Count() <= document.TypeOf(entry)->definitions.Count(),
                "no more values than definitions are read back");
  }
}

// The model as text: type count, job kind, job-level record, and per entry
// its type field and geometry kind.
std::string Shape(const JobDocument& document) {
  std::string shape = std::to_string(document.featureTypes.Count()) + " kind " + std::to_string(document.jobKind) +
                      " info " + fuzz::JobInfoText(document) + ":";
  for (const FeatureEntry& entry : document.entries) {
    shape += " " + std::to_string(entry.typeField) + "/" + std::to_string(entry.geometry ? entry.geometry->Kind() + 1 : 0);
  }
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string file(fuzz::AsText(data, size));
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, file);
  ResetJobState();
  if (!OpenJob(kName)) return 0;
  JobModelGuard lock;
  JobDocument& document = GetJobDocument();
  CheckModel(document, size);
  fuzz::CheckLoadTookEveryRecord(file, document);
  ReadValuesBack(document);

  const std::string shape = Shape(document);
  uint32_t loaded = document.loadedLength;
  fuzz::Check(ReopenJobFile(), "the job file reopens for appending at the loaded length");
  CloseJob(true);
  fuzz::Check(OpenJob(kName), "the reopened file loads again");
  fuzz::CheckLoadTookEveryRecord(fuzz::World().ReadFile(std::string("DaVadero/") + kName), document);
  fuzz::Check(document.loadedLength == loaded + kJobKindRecordBytes && Shape(document) == shape,
              "the reopened file loads into the same model");
  CloseJob(true);
  std::filesystem::remove(fuzz::World().Internal() / "FUZZ.CUT");
  ResetJobState();
  return 0;
}
