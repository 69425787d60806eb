/*
 * Keeps the control points in one static table, which is read from a text file on first access and
 * written back only by SaveControlPoints. Used records stand together at the front and the first
 * empty ID ends the list, so counting, saving, adding and reordering depend on there being no gap.
 */
#include "gis/survey/control_points.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "gis/survey/survey_text_file.h"

namespace ostrel {
namespace {

constexpr std::string_view kControlPointsFileName = "ctrlpnt.dat";
constexpr std::string_view kControlPointsTemporaryName = "ctrlpnt.tmp";
constexpr size_t kIdReadChars = 6;
constexpr size_t kDescriptionReadChars = 22;
// The most a full read can take: per record an ID with its blank, a
// description and CR LF.
constexpr size_t kMostControlPointsBytes = kControlPoints * (kIdReadChars + 1 + kDescriptionReadChars + 2);

struct ControlPointTable {
  std::array<ControlPointRecord, kControlPoints> records{};
  bool loaded = false;
};

ControlPointTable& Table() {
  static ControlPointTable table;
  return table;
}

void CopyField(char* field, size_t size, std::string_view text, size_t most) {
  std::memset(field, 0, size);
  // Cuts at the first NUL, the limit or one byte short of the field, whichever comes first, so the
  // stored text is always terminated.
  text = text.substr(0, std::min(text.find('\0'), std::min(most, size - 1)));
  if (!text.empty()) std::memcpy(field, text.data(), text.size());
}

void Load(ControlPointTable& table) {
  // Set before the read, so a file that can't be read leaves an empty table and isn't tried again
  // until a reset.
  table.loaded = true;
  std::optional<std::string> bytes = ReadSurveyFile(kControlPointsFileName, kMostControlPointsBytes);
  if (!bytes) return;
  SurveyTextCursor cursor(*bytes);
  size_t used = 0;
  for (int record = 0; record < kControlPoints && !cursor.AtEnd(); ++record) {
    const SurveyTextCursor::Field id = cursor.Take(kIdReadChars, true);
    std::string_view description;
    // After any other ending the description stays empty and nothing more is taken for this
    // record.
    if (id.end == SurveyTextCursor::End::kBlank || id.end == SurveyTextCursor::End::kFull)
      description = cursor.Take(kDescriptionReadChars, false).text;
    ControlPointRecord& r = table.records[used];
    CopyField(r.siteId, sizeof r.siteId, id.text, kControlPointIdChars);
    CopyField(r.description, sizeof r.description, description, kControlPointDescriptionChars);
    // A record without an ID keeps its slot free for the next one to overwrite, which leaves no
    // gap in the list.
    if (r.siteId[0] != '\0') ++used;
  }
  // A last record whose ID came out empty is no record.
  if (used < table.records.size()) table.records[used] = ControlPointRecord{};
}

ControlPointTable& LoadedTable() {
  ControlPointTable& table = Table();
  if (!table.loaded) Load(table);
  return table;
}

std::string_view IdOf(const ControlPointRecord& r) { return {r.siteId, strnlen(r.siteId, sizeof r.siteId)}; }

bool IsAlphanumeric(unsigned char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z'); }

unsigned char Upper(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 'a' && u <= 'z' ? static_cast<unsigned char>(u - 'a' + 'A') : u;
}

}  // namespace

// An index out of range gives the nearest end, so -1 returns the first record. The reference
// points into the table: clearing its ID ends the list there.
ControlPointRecord& GetControlPoint(int i) {
  return LoadedTable().records[size_t(std::clamp(i, 0, kControlPoints - 1))];
}

int CountControlPoints() {
  const ControlPointTable& table = LoadedTable();
  int count = 0;
  while (count < kControlPoints && table.records[size_t(count)].siteId[0] != '\0') ++count;
  return count;
}

StorageError SaveControlPoints() {
  // Counting also loads the table, which is why Table() can be used directly below.
  const int count = CountControlPoints();
  std::vector<std::string> lines;
  for (int i = 0; i < count; ++i) {
    const ControlPointRecord& r = Table().records[size_t(i)];
    std::string line(IdOf(r));
    const size_t described = strnlen(r.description, sizeof r.description);
    if (described > 0) line.append(" ").append(r.description, described);
    lines.push_back(std::move(line));
  }
  return WriteSurveyFile(kControlPointsFileName, kControlPointsTemporaryName, lines);
}

bool AddControlPoint(std::string_view siteId, std::string_view description) {
  // Shortened before the comparison, so an overlong ID is matched in the form it would be stored
  // in. The match is case-sensitive, unlike CompareSiteIds.
  siteId = siteId.substr(0, std::min(siteId.find('\0'), kControlPointIdChars));
  if (siteId.empty()) return false;
  const int count = CountControlPoints();
  for (int i = 0; i < count; ++i) {
    if (IdOf(Table().records[size_t(i)]) == siteId) return false;
  }
  if (count == kControlPoints) return false;
  ControlPointRecord& added = Table().records[size_t(count)];
  CopyField(added.siteId, sizeof added.siteId, siteId, kControlPointIdChars);
  CopyField(added.description, sizeof added.description, description, kControlPointDescriptionChars);
  return true;
}

// Invalid and repeated indices are skipped, and records not named follow in their old order: with
// 4 records, the order 2, 0, 2, 7 gives 2, 0, 1, 3. Working on a copy keeps records from being
// overwritten before they are moved.
void ReorderControlPoints(std::span<const int> order) {
  const int count = CountControlPoints();
  std::array<ControlPointRecord, kControlPoints>& records = Table().records;
  std::vector<bool> placed(size_t(count), false);
  std::vector<ControlPointRecord> reordered;
  for (int index : order) {
    if (index < 0 || index >= count || placed[size_t(index)]) continue;
    placed[size_t(index)] = true;
    reordered.push_back(records[size_t(index)]);
  }
  for (int i = 0; i < count; ++i) {
    if (!placed[size_t(i)]) reordered.push_back(records[size_t(i)]);
  }
  std::copy(reordered.begin(), reordered.end(), records.begin());
}

// Ignores ASCII case, puts a shorter ID before its extensions and other characters before letters
// and digits, so "A_1" precedes "A11". Digits compare one by one, which puts "A10" before "A2".
int CompareSiteIds(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (*a == '\0' || *b == '\0') return *a == '\0' ? (*b == '\0' ? 0 : -1) : 1;
    const unsigned char ca = Upper(*a);
    const unsigned char cb = Upper(*b);
    const bool alphaA = IsAlphanumeric(ca);
    const bool alphaB = IsAlphanumeric(cb);
    if (alphaA != alphaB) return alphaA ? 1 : -1;
    if (ca != cb) return ca < cb ? -1 : 1;
  }
}

// Drops unsaved changes and clears the loaded flag, so the next access reads the file again.
void ResetControlPoints() { Table() = ControlPointTable{}; }

}  // namespace ostrel
