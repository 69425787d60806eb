/*
 * Compares a loaded job document with the records that the test side's parser finds in the same
 * bytes. CheckLoadTookEveryRecord first settles how far the load came, then hands one record list
 * to two walks: CheckTypes pairs type records and definitions with the document's feature types in
 * file order, and CheckJobRecords looks at the last job-level and job-kind records. Nothing is
 * kept between calls, and the first difference ends the process through Check.
 */
#include "tests/fuzz/support/fuzz_job.h"

#include <cstring>
#include <string_view>
#include <variant>
#include <vector>

#include "desktop/jobwrite/job_file_writer.h"
#include "gis/job/feature_type_records.h"
#include "gis/job/job_records.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace ostrel::fuzz {
namespace {

using jobwrite::DumpedRecord;
using jobwrite::JobFields;
using jobwrite::JobFileDump;

// Record types as the format numbers them.
constexpr uint8_t kFeatureType = 1, kMenuDefinition = 2, kNumericDefinition = 4, kTextDefinition = 5;
constexpr uint8_t kJobInfo = 19, kGridType = 23, kJobKind = 25;
// The longest text whose length reads the same with or without a sign.
constexpr size_t kLongestPlainText = 0x7FFF;

// Both at() and std::get throw when the record is too short or the field holds another kind, so a
// wrong index never reads a stray value.
int64_t Number(const JobFields& fields, size_t i) { return std::get<int64_t>(fields.at(i)); }
const std::string& Text(const JobFields& fields, size_t i) { return std::get<std::string>(fields.at(i)); }

// A text as the model keeps it in a buffer of n characters: cut at n and at
// its first NUL.
std::string Kept(const std::string& text, size_t n) {
  // With n = 4, the bytes "ab", NUL, "cde" are cut to "ab", NUL, "c" and then to "ab"; without a
  // NUL, find gives npos and the whole cut text stays.
  std::string kept = text.substr(0, n);
  return kept.substr(0, kept.find('\0'));
}

// Looks at single texts and at the items of text lists; a text of 32767 bytes still passes, one of
// 32768 is long.
bool HasLongText(const DumpedRecord& record) {
  for (const auto& field : record.fields) {
    if (const auto* text = std::get_if<std::string>(&field); text && text->size() > kLongestPlainText) return true;
    if (const auto* items = std::get_if<std::vector<std::string>>(&field)) {
      for (const std::string& item : *items)
        if (item.size() > kLongestPlainText) return true;
    }
  }
  return false;
}

bool IsTypeRecord(uint8_t type) { return type == kFeatureType || type == kGridType; }
bool IsDefinition(uint8_t type) {
  return type == kMenuDefinition || type == kNumericDefinition || type == kTextDefinition;
}

// Here t counts the feature types met and d the definitions of the current one. For the records
// type, menu, text, type, the second type record finds d = 2, compares it with the first type's
// count and starts again at 0; the end then expects t = 2. Records of other kinds in between do
// not close the current type.
void CheckTypes(const std::vector<DumpedRecord>& records, const JobDocument& document) {
  size_t t = 0;
  size_t d = 0;
  const FeatureTypeRecord* current = nullptr;
  for (const DumpedRecord& r : records) {
    if (IsTypeRecord(r.type)) {
      if (current != nullptr) Check(d == current->definitions.Count(), "a type holds the definitions behind it");
      Check(t < document.featureTypes.Count(), "every type record read is a feature type");
      current = document.featureTypes[t++].get();
      Check(current->TypeCode() == r.type && current->geometryKind == Number(r.fields, 1) &&
                std::string(current->name) == Kept(Text(r.fields, 0), kFeatureTypeNameLength),
            "a feature type has its record's kind, geometry and name");
      d = 0;
    } else if (IsDefinition(r.type) && current != nullptr) {
      // Has to come before the index below, which would otherwise run past the list. A definition
      // ahead of the first type record has no owner and is not judged.
      Check(d < current->definitions.Count(), "every definition behind a type belongs to it");
      const AttributeDefinition& definition = *current->definitions[d++];
      Check(definition.TypeCode() == r.type && std::string(definition.name) == Kept(Text(r.fields, 0), kAttributeNameLength),
            "a definition has its record's kind and name");
      if (r.type == kMenuDefinition) {
        const auto& items = std::get<std::vector<std::string>>(r.fields.at(2));
        // The cast rests on the TypeCode check above, which has already ended the run if the kinds
        // differ.
        const auto& menu = static_cast<const MenuAttributeDefinition&>(definition);
        Check(menu.items.Count() == items.size(), "a menu definition has its record's items");
        for (size_t i = 0; i < items.size(); ++i) Check(menu.items[i] == items[i], "a menu item reads as written");
      }
    }
  }
  // The last type has no type record behind it to trigger this comparison in the loop.
  if (current != nullptr) Check(d == current->definitions.Count(), "a type holds the definitions behind it");
  Check(t == document.featureTypes.Count(), "no feature type but the type records read");
}

// Later records overwrite earlier ones in the two pointers, which point into the caller's list and
// hold only while that list is unchanged.
void CheckJobRecords(const std::vector<DumpedRecord>& records, const JobDocument& document) {
  const DumpedRecord* info = nullptr;
  const DumpedRecord* kind = nullptr;
  for (const DumpedRecord& r : records) {
    if (r.type == kJobInfo) info = &r;
    if (r.type == kJobKind) kind = &r;
  }
  if (kind != nullptr) Check(document.jobKind == Number(kind->fields, 0), "the job kind is the last one read");
  // Presence has to agree both ways; this also lets the code below use document.jobInfo without a
  // null test of its own.
  Check((info != nullptr) == (document.jobInfo != nullptr), "a job-level record is kept exactly when one was read");
  if (info == nullptr) return;
  const JobInfoRecord& kept = *document.jobInfo;
  Check(kept.firstNumber == Number(info->fields, 0) && kept.secondNumber == Number(info->fields, 3) &&
            std::string(kept.firstText) == Kept(Text(info->fields, 1), JobInfoRecord::kTextLength) &&
            std::string(kept.secondText) == Kept(Text(info->fields, 2), JobInfoRecord::kTextLength),
        "the job-level record is the last one read, with its values");
}

}  // namespace

void CheckLoadTookEveryRecord(const std::string& file, const JobDocument& document) {
  const JobFileDump dump = JobFileDump::Parse(file);
  Check(dump.headerOk, "only a file with its header loads");
  std::vector<DumpedRecord> records;
  for (const DumpedRecord& r : dump.records) {
    if (HasLongText(r)) {
      // The load may stop at this record or go on to any point up to the file's end: with the
      // record at offset 500 in a file of 40000 bytes, 500 to 40000 passes. Types and job records
      // are not compared then, as the document may hold more than the list gathered so far.
      Check(document.loadedLength >= r.offset && document.loadedLength <= file.size(),
            "every record before an open reading is taken");
      return;
    }
    records.push_back(r);
  }
  Check(document.loadedLength == dump.end, "the load takes every whole record and ends where the records do");
  CheckTypes(records, document);
  CheckJobRecords(records, document);
}

std::string JobInfoText(const JobDocument& document) {
  if (!document.jobInfo) return "-";
  const JobInfoRecord& r = *document.jobInfo;
  return std::to_string(r.firstNumber) + "|" + r.firstText + "|" + r.secondText + "|" + std::to_string(r.secondNumber);
}

}  // namespace ostrel::fuzz
