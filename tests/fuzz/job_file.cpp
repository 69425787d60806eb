// A job or library file as found on the data storage root: loaded as the
// job engine opens a job, every logged feature's attribute values read back
// from its value offset, then the unloadable tail cut as before appending,
// after which the file must load into the same model again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "gis/job/job_document.h"
#include "gis/job/job_record_io.h"
#include "gis/job/job_state.h"
#include "gis/job/record_memory.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

constexpr const char* kName = "FUZZ.QVJ";

// Reads the value records from an entry's offset, as the job engine reads a
// finished feature's values back (each a new record).
void ReadValuesBack(const FeatureEntry& entry) {
  if (entry.valueOffset == 0) return;
  JobFileStream stream;
  if (!stream.Open(kName, kJobFileRead) || !stream.Seek(entry.valueOffset)) return;
  for (int i = 0; i < 64; ++i) {
    JobRecordPtr record = ReadJobRecord(stream, nullptr);
    if (!record || record->TypeCode() < kJobRecordMenuValue || record->TypeCode() > kJobRecordTextValue) return;
  }
}

void CheckModel(const JobDocument& document, size_t size) {
  fuzz::Check(document.loadedLength <= size, "the loaded length lies inside the file");
  fuzz::Check(document.entries.Count() <= document.entries.Capacity(), "entries fit their array");
  for (const FeatureEntry& entry : document.entries) {
    fuzz::Check(entry.TypeIndex() < document.featureTypes.Count(), "every entry has a feature type");
    fuzz::Check(entry.valueOffset < size, "value offsets lie inside the file");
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
  JobDocument& document = GetJobDocument();
  if (!document.LoadFile(kName)) return 0;
  CheckModel(document, size);
  for (const FeatureEntry& entry : document.entries) ReadValuesBack(entry);

  size_t shape = Shape(document);
  uint32_t loaded = document.loadedLength;
  fuzz::Check(CutJobFileTail(kName, loaded), "the tail can be cut at the loaded length");
  document.Clear();
  fuzz::Check(document.LoadFile(kName), "the cut file loads again");
  fuzz::Check(document.loadedLength == loaded && Shape(document) == shape,
              "the cut file loads into the same model");
  std::filesystem::remove(fuzz::World().Internal() / "FUZZ.CUT");
  ResetJobState();
  return 0;
}
