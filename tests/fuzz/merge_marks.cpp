// What job_merge reads as outside input beside the source's features: the
// ledger of new features merged (desktop/merge/merge_ledger.h) and the
// import's records a job carries (desktop/export/job_origin.h: the layers,
// the import's key, each feature's fid, nulls, base values and geometry).
// The first byte picks which; the rest is the text.
// - A ledger that reads holds only keys of the form a key has, fids of 0 or
//   more, and written out again reads back as the same entries.
// - Import records: the job's texts come first, then (after a byte 0x01)
//   one feature's, one a line. Whatever reads is written out again and
//   reads back the same: the layers' names and fields, the key, the
//   feature's fid, nulls, base values and geometry.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/common/split_fields.h"
#include "desktop/export/job_origin.h"
#include "desktop/merge/merge_ledger.h"

namespace {

using namespace ostrel::desktop;

void Fail() { __builtin_trap(); }

void Ledger(std::string_view text) {
  std::vector<LedgerEntry> entries;
  std::string error;
  if (!ReadLedgerText(text, entries, error)) {
    if (error.empty() || !entries.empty()) Fail();
    return;
  }
  for (const LedgerEntry& entry : entries) {
    if (!IsLedgerKey(entry.key) || entry.fid < 0) Fail();
  }
  std::vector<LedgerEntry> again;
  if (!ReadLedgerText(LedgerText(entries), again, error) || again.size() != entries.size()) Fail();
  for (size_t i = 0; i < entries.size(); ++i) {
    if (again[i].key != entries[i].key || again[i].layer != entries[i].layer || again[i].fid != entries[i].fid ||
        again[i].job != entries[i].job) {
      Fail();
    }
  }
}

void Records(std::string_view text) {
  const size_t split = text.find('\x01');
  const std::string_view jobPart = text.substr(0, split);
  const std::string_view featurePart = split == std::string_view::npos ? std::string_view() : text.substr(split + 1);
  OriginReader reader;
  for (std::string_view line : SplitFields(jobPart, '\n')) {
    if (!reader.AddJobText(line)) return;
  }
  FeatureOrigin feature;
  for (std::string_view line : SplitFields(featurePart, '\n')) {
    if (!reader.AddFeatureText(line, feature)) return;
  }
  if (!reader.Error().empty()) Fail();
  OriginReader again;
  for (const std::string& line : OriginLayerTexts(reader.Origin())) {
    if (!again.AddJobText(line)) Fail();
  }
  FeatureOrigin back;
  for (const std::string& line : FeatureOriginTexts(feature)) {
    if (!again.AddFeatureText(line, back)) Fail();
  }
  const JobOrigin& a = reader.Origin();
  const JobOrigin& b = again.Origin();
  if (a.importKey != b.importKey || a.layers.size() != b.layers.size()) Fail();
  for (size_t i = 0; i < a.layers.size(); ++i) {
    if (a.layers[i].name != b.layers[i].name || a.layers[i].fields.size() != b.layers[i].fields.size()) Fail();
  }
  if (feature.carried && (back.fid != feature.fid || back.nullFields != feature.nullFields ||
                          back.baseValues != feature.baseValues || back.wkbHex != feature.wkbHex)) {
    Fail();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] % 2 == 0) Ledger(text);
  else Records(text);
  return 0;
}
