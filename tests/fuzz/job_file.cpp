// A job or library file as found on the data storage root: opened by the job
// engine as the job list opens it, every logged feature's attribute values
// read back from its value offset, then reopened for appending (its
// unloadable tail cut first), after which the file must load into the same
// model again, with the job-kind record of the reopening behind it.
#include <cstdint>
#include <filesystem>
#include <string>

#include "gis/job/feature_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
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

size_t Shape(const JobDocument& document) {
  size_t shape = document.featureTypes.Count() * 65537u + document.entries.Count();
  for (const FeatureEntry& entry : document.entries) {
    shape = shape * 31 + entry.typeField + (entry.geometry ? entry.geometry->Kind() + 1 : 0);
  }
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, std::string(fuzz::AsText(data, size)));
  ResetJobState();
  if (!OpenJob(kName)) return 0;
  JobModelGuard lock;
  JobDocument& document = GetJobDocument();
  CheckModel(document, size);
  ReadValuesBack(document);

  size_t shape = Shape(document);
  uint32_t loaded = document.loadedLength;
  fuzz::Check(ReopenJobFile(), "the job file reopens for appending at the loaded length");
  CloseJob(true);
  fuzz::Check(OpenJob(kName), "the reopened file loads again");
  fuzz::Check(document.loadedLength == loaded + kJobKindRecordBytes && Shape(document) == shape,
              "the reopened file loads into the same model");
  CloseJob(true);
  std::filesystem::remove(fuzz::World().Internal() / "FUZZ.CUT");
  ResetJobState();
  return 0;
}
