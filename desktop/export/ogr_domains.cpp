/*
 * Rebuilds a source field's domain in an output dataset and words what is lost when that cannot be
 * done. AddFieldDomain chooses between a range, a glob and a coded list, with Bound turning the
 * stored range texts into OGR values. It reports no result: the layer writer calls it before
 * creating the field, then looks the domain up by name, and on finding none adds FieldDomainWhat's
 * text to its note.
 */
#include "desktop/export/ogr_domains.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <cpl_conv.h>
#include <gdal_priv.h>
#include <ogr_feature.h>

namespace ostrel::desktop {
namespace {

// A range domain's bound from the job's text; unset when open (or not
// of the kind: the domain is then left open there).
OGRField Bound(const std::string& text, OGRFieldType type) {
  // OGRField is a union with no initial value; marked unset, it is an open bound, and each failed
  // parse below leaves it so.
  OGRField bound;
  OGR_RawField_SetUnset(&bound);
  if (text.empty()) return bound;
  char* end = nullptr;
  if (type == OFTInteger || type == OFTInteger64) {
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (*end != '\0') return bound;
    // Clamped because a plain cast could turn a large bound into an unrelated number: 3000000000
    // becomes 2147483647.
    if (type == OFTInteger) bound.Integer = int(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
    else bound.Integer64 = value;
  } else if (type == OFTReal) {
    // CPLStrtod expects a decimal point whatever the locale, unlike strtod.
    const double value = CPLStrtod(text.c_str(), &end);
    if (*end == '\0') bound.Real = value;
  } else if (type == OFTDateTime || type == OFTDate) {
    OGRField parsed;
    // Parsed into a separate field so that a failed date cannot leave `bound` half filled.
    if (OGRParseDate(text.c_str(), &parsed, 0)) bound = parsed;
  }
  return bound;
}

// The range or glob domain of a field, where the format keeps domains.
void AddRangeOrGlob(GDALDataset& dataset, const OriginField& field) {
  const auto type = OGRFieldType(field.ogrType);
  const auto subType = OGRFieldSubType(field.ogrSubType);
  std::unique_ptr<OGRFieldDomain> domain;
  // The caller lets in only range and glob kinds, so the else branch is a glob.
  if (field.domainKind == kRangeDomain) {
    domain = std::make_unique<OGRRangeFieldDomain>(field.domainName, field.domainDescription, type, subType,
                                                   Bound(field.rangeMinimum, type), field.minimumIncluded,
                                                   Bound(field.rangeMaximum, type), field.maximumIncluded);
  } else {
    domain = std::make_unique<OGRGlobFieldDomain>(field.domainName, field.domainDescription, type, subType,
                                                  field.glob);
  }
  std::string failure;
  dataset.AddFieldDomain(std::move(domain), failure);
}

}  // namespace

void AddFieldDomain(GDALDriver& driver, GDALDataset& dataset, const OriginField& field) {
  // Fields may share a domain name: the first one adds it, and later ones find it present and use
  // it as it stands.
  if (field.domainName.empty() || dataset.GetFieldDomain(field.domainName) != nullptr ||
      driver.GetMetadataItem(GDAL_DCAP_FIELD_DOMAINS) == nullptr) {
    return;
  }
  if (field.domainKind == kRangeDomain || field.domainKind == kGlobDomain) {
    AddRangeOrGlob(dataset, field);
    return;
  }
  // A named domain without codes, range or glob has nothing to write.
  if (field.codes.empty()) return;
  // The domain takes its texts over and frees them with CPLFree.
  std::vector<OGRCodedValue> values;
  for (size_t c = 0; c < field.codes.size(); ++c) {
    values.push_back({CPLStrdup(field.codes[c].c_str()), CPLStrdup(field.descriptions[c].c_str())});
  }
  auto domain = std::make_unique<OGRCodedFieldDomain>(field.domainName, field.domainDescription,
                                                      OGRFieldType(field.ogrType), OGRFieldSubType(field.ogrSubType),
                                                      std::move(values));
  std::string failure;
  dataset.AddFieldDomain(std::move(domain), failure);
}

// Starts with a comma because it is appended to the quoted domain name. An open bound shows as
// "-": a minimum of 1 with no maximum gives ", the range 1 to -".
std::string FieldDomainWhat(const OriginField& field) {
  if (field.domainKind == kGlobDomain) return ", the glob \"" + field.glob + "\"";
  if (field.domainKind == kRangeDomain) {
    return ", the range " + (field.rangeMinimum.empty() ? std::string("-") : field.rangeMinimum) + " to " +
           (field.rangeMaximum.empty() ? std::string("-") : field.rangeMaximum);
  }
  return field.codes.empty() ? std::string() : ", its codes written as the values";
}

}  // namespace ostrel::desktop
