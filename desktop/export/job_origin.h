// What a job made by job_import carries about the GIS layers it came from,
// so that job_export writes the crew's work back in the layers' own shape:
// the source's layers with their names, geometry types, coordinate systems
// and fields (name, kind, width, precision, domain with its codes, range or
// glob), and per
// carried feature its source identity (fid), which values were null, the
// values of fields the device has no attribute for, texts the device's
// code page could not hold, its geometry as the source held it, and every
// non-null value as the source held it (OGR's text of it: the base a merge
// tells the office's changes from the crew's by, whatever the crew edits
// later). A job made so names its import with a key of its own (a random
// 128-bit number in hex) that job_merge keys the crew's new features by;
// a job made before carries neither.
//
// They are tagged-value records (type 17) of the job file, which the
// device's loader reads past: the layer facts after the feature types, a
// feature's facts right after its entry record (before its values, which
// the device reads back from their first record on). The device never
// writes such records, so what a session appends leaves them as they were.
// Each text starts with kOriginTag and holds tab-separated fields, each
// with '%', tab, new line and carriage return written as %25, %09, %0A and
// %0D.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::desktop {

inline constexpr std::string_view kOriginTag = "ostrel-import";
// The most bytes a record's text holds (a longer one is written as its
// length alone and read as nothing).
inline constexpr size_t kMostTagTextBytes = 32767;
// The most bytes of WKB (as hexadecimal text) in one geometry record.
inline constexpr size_t kWkbHexChunk = 30000;

// How a source field is held in the job.
enum class OriginCarried : char {
  kText = 't',    // a text attribute (texts, dates and times in OGR's text form)
  kNumber = 'n',  // a numeric attribute
  kMenu = 'm',    // a menu attribute of the coded-value domain's descriptions
  kHidden = 'h',  // beside the feature, unseen on the device (binary, lists)
  // A field the source's driver adds of its own (LIBKML's tessellate,
  // visibility...) at its empty default in every feature: neither on the
  // device nor written back, so that a round trip adds nothing.
  kDriverDefault = 'x',
};

struct OriginField {
  std::string name;  // the source field's (UTF-8)
  int ogrType = 0;   // OGRFieldType
  int ogrSubType = 0;
  int width = 0;
  int precision = 0;
  bool nullable = true;
  std::string defaultValue;  // OGR's default expression, empty none
  std::string domainName;    // empty none
  std::string domainDescription;
  OriginCarried carried = OriginCarried::kText;
  int definition = -1;  // the attribute definition's index, -1 hidden
  // A menu's codes by item index, with each code's whole description.
  std::vector<std::string> codes;
  std::vector<std::string> descriptions;
  // A range or glob domain (a coded-value one is its codes above): its
  // kind, a range's bounds as OGR's text of the field's kind (empty: open)
  // and whether each is included, a glob's pattern.
  char domainKind = 0;  // kRangeDomain, kGlobDomain, or 0
  std::string rangeMinimum, rangeMaximum;
  bool minimumIncluded = true, maximumIncluded = true;
  std::string glob;
};
inline constexpr char kRangeDomain = 'r';
inline constexpr char kGlobDomain = 'g';

struct OriginLayer {
  int typeIndex = -1;
  std::string name;  // the source layer's (UTF-8)
  int geometryType = 0;  // OGRwkbGeometryType
  std::string fidColumn;
  std::string srsWkt;  // empty: WGS 84 longitude and latitude
  std::vector<OriginField> fields;
};

struct JobOrigin {
  std::string driver;  // GDAL's driver of the source
  std::string source;  // the source as given
  // The import's own key (32 hex digits); empty for a job imported before
  // jobs carried their source's values.
  std::string importKey;
  std::vector<OriginLayer> layers;
  const OriginLayer* LayerOfType(int typeIndex) const;
};

// What a carried feature brings from its source.
struct FeatureOrigin {
  std::optional<int64_t> fid;
  std::vector<int> nullFields;                   // source field indices
  std::map<int, std::string> hiddenValues;       // by source field index
  std::map<int, std::string> originalTexts;      // UTF-8, by source field index
  std::string wkbHex;                            // empty: no geometry
  // The source's non-null values as OGR's texts of them, by source field
  // index (a null one is in nullFields).
  std::map<int, std::string> baseValues;
  bool carried = false;                          // it came from the source
};

// A source field's value as the import (or the last refresh) read it:
// OGR's text of it, none for a null (or a job made before jobs carried
// their source's values).
std::optional<std::string> BaseValueOf(const FeatureOrigin& feature, int field);

// The texts of the records, in the order they are written.
std::vector<std::string> OriginLayerTexts(const JobOrigin& origin);
std::vector<std::string> FeatureOriginTexts(const FeatureOrigin& feature);

// Reading back: each record's text as read, in file order (the job's own,
// then each feature's). Texts without the tag are not the import's and are
// passed over; a damaged text of the import's makes the origin unusable
// (false, with the reason).
class OriginReader {
 public:
  bool AddJobText(std::string_view text);
  bool AddFeatureText(std::string_view text, FeatureOrigin& feature);
  bool HasOrigin() const { return !origin_.layers.empty(); }
  const JobOrigin& Origin() const { return origin_; }
  const std::string& Error() const { return error_; }

 private:
  OriginLayer* Layer(int typeIndex);
  // The fields of a text; nothing for a text that is not the import's
  // (`taken` true: passed over) or a damaged one (`taken` false, the error
  // set). `whose` names the record in the error ("", " of a feature").
  std::optional<std::vector<std::string>> Open(std::string_view text, const char* whose, bool& taken);
  // Sets the error: a damaged record of `whose`, and what is wrong; false.
  bool Damaged(const char* whose, const char* what);
  JobOrigin origin_;
  std::string error_;
};

// The escaping of the records' fields, and its inverse (nothing for a
// damaged escape).
std::string EscapeOriginField(std::string_view text);
std::optional<std::string> UnescapeOriginField(std::string_view text);

}  // namespace ostrel::desktop
