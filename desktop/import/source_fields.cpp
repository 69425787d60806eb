/*
 * Turns an OGR field definition and its domain into the import's own description of the field, and
 * settles how texts that are not UTF-8 are read. ReadSourceField first copies the source's own
 * facts into the origin, then decides how the device carries the field, then fills the range,
 * length and default that fit that choice. The choice depends on the domain, so the domain is
 * looked up before it. The functions keep no state between calls; results go to the caller's
 * field, notes and error. The encoding check may read whole layers and moves their reading
 * position.
 */
#include "desktop/import/source_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include <cpl_conv.h>
#include <cpl_string.h>
#include <ogrsf_frmts.h>
#include <gdal_priv.h>
#include <ogr_feature.h>

#include "desktop/import/source_geometry.h"
#include "platform/charset/charset.h"

namespace ostrel::desktop {

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }
std::string LayerPlace(const std::string& layer) { return "layer " + Quoted(layer); }
std::string FieldPlace(const std::string& layer, const std::string& field) {
  return "field " + Quoted(field) + " of " + LayerPlace(layer);
}

namespace {

// OGR's default of a field as the device's text: a quoted literal
// unquoted; nothing for an expression (CURRENT_TIMESTAMP ...).
std::optional<std::string> LiteralDefault(const OGRFieldDefn& field) {
  const char* text = field.GetDefault();
  if (text == nullptr || *text == '\0') return std::nullopt;
  std::string value = text;
  // Two characters are needed because a lone quote is both front and back of its text. The loop
  // skips the outer quotes and takes a doubled quote as one: 'it''s' becomes it's.
  if (value.size() >= 2 && value.front() == '\'' && value.back() == '\'') {
    std::string out;
    for (size_t i = 1; i + 1 < value.size(); ++i) {
      out += value[i];
      if (value[i] == '\'' && value[i + 1] == '\'') ++i;
    }
    return out;
  }
  // To OGR, CURRENT_TIMESTAMP and its kin are not driver specific, so they pass this test and are
  // turned away by the number parse below.
  if (field.IsDefaultDriverSpecific()) return std::nullopt;
  char* end = nullptr;
  CPLStrtod(value.c_str(), &end);
  // The parse must reach the end of the text: 12.5 is taken whole, while 12+1 stops at the plus
  // sign and gives nothing.
  if (end != nullptr && *end == '\0') return value;
  return std::nullopt;
}

// The domain is tested before the type, so an integer field with coded values becomes a menu, not
// a number. ReadSourceField relies on this for its cast: kMenu implies that the domain is there
// and coded.
OriginCarried CarriedOf(const OGRFieldDefn& field, const OGRFieldDomain* domain) {
  if (domain != nullptr && domain->GetDomainType() == OFDT_CODED) return OriginCarried::kMenu;
  switch (field.GetType()) {
    case OFTInteger:
    case OFTInteger64:
    case OFTReal: return OriginCarried::kNumber;
    case OFTString:
    case OFTDate:
    case OFTTime:
    case OFTDateTime: return OriginCarried::kText;
    default: return OriginCarried::kHidden;
  }
}

// The range a numeric field's kind allows, or its range domain's.
void NumericRange(const OGRFieldDefn& field, const OGRFieldDomain* domain, ImportField& out) {
  // The subtypes go first because they belong to OFTInteger fields, which the third branch would
  // otherwise give the full 32-bit range.
  if (field.GetSubType() == OFSTBoolean) {
    out.minimum = 0, out.maximum = 1;
  } else if (field.GetSubType() == OFSTInt16) {
    out.minimum = -32768, out.maximum = 32767;
  } else if (field.GetType() == OFTInteger) {
    out.minimum = -2147483648.0, out.maximum = 2147483647.0;
    // Width 0 means that none is set. Below 10 the width narrows the range, and the minus sign
    // takes one of its columns: width 4 gives -999 to 9999. Ten digits can already pass the 32-bit
    // maximum, so wider fields keep the type's limits.
    if (field.GetWidth() > 0 && field.GetWidth() < 10) out.maximum = std::pow(10.0, field.GetWidth()) - 1;
    if (field.GetWidth() > 0 && field.GetWidth() < 10) out.minimum = -(std::pow(10.0, field.GetWidth() - 1) - 1);
  } else if (field.GetType() == OFTInteger64) {
    // This is 2^53 - 1 either way, the range in which a double tells neighbouring integers apart.
    out.minimum = -9007199254740991.0, out.maximum = 9007199254740991.0;
  }
  // Comes after the type's range because a domain's bound replaces it. Each end stands alone: a
  // domain with a minimum of 5 and an open maximum keeps the type's maximum.
  if (domain != nullptr && domain->GetDomainType() == OFDT_RANGE) {
    const auto* range = static_cast<const OGRRangeFieldDomain*>(domain);
    bool inclusive = true;
    auto value = [&](const OGRField& f) {
      // OGRField is a union, so the member read has to match the field's type.
      return field.GetType() == OFTInteger ? double(f.Integer)
             : field.GetType() == OFTInteger64 ? double(f.Integer64) : f.Real;
    };
    const OGRField& low = range->GetMin(inclusive);
    if (!OGR_RawField_IsUnset(&low) && !OGR_RawField_IsNull(&low)) out.minimum = value(low);
    const OGRField& high = range->GetMax(inclusive);
    if (!OGR_RawField_IsUnset(&high) && !OGR_RawField_IsNull(&high)) out.maximum = value(high);
  }
}

// A range domain's bound as the job keeps it (OGR's text of the domain's
// kind); empty when open.
std::string BoundText(const OGRField& bound, OGRFieldType type) {
  if (OGR_RawField_IsUnset(&bound) || OGR_RawField_IsNull(&bound)) return {};
  char text[64];
  switch (type) {
    case OFTInteger: return std::to_string(bound.Integer);
    case OFTInteger64: return std::to_string(bound.Integer64);
    case OFTReal: return Number17(bound.Real);
    case OFTDateTime:
    case OFTDate:
      // 5 March 2024 at 7:08:09.5 becomes 2024-03-05T07:08:09.500.
      std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%06.3f", bound.Date.Year, bound.Date.Month,
                    bound.Date.Day, bound.Date.Hour, bound.Date.Minute, double(bound.Date.Second));
      return text;
    default: return {};
  }
}

// A range or glob domain kept for the export; the user is told what the
// device does not check.
void KeepDomain(const OGRFieldDomain& domain, const std::string& layer, OriginField& origin,
                std::vector<std::string>& notes) {
  if (domain.GetDomainType() == OFDT_RANGE) {
    const auto& range = static_cast<const OGRRangeFieldDomain&>(domain);
    origin.domainKind = kRangeDomain;
    origin.rangeMinimum = BoundText(range.GetMin(origin.minimumIncluded), domain.GetFieldType());
    origin.rangeMaximum = BoundText(range.GetMax(origin.maximumIncluded), domain.GetFieldType());
    // A number field gets these bounds from NumericRange as well, so it needs no note.
    if (origin.carried != OriginCarried::kNumber) {
      notes.push_back(FieldPlace(layer, origin.name) + " has the range domain " + Quoted(origin.domainName) +
                      ": the device does not check it; it is written back with the layer");
    }
  } else if (domain.GetDomainType() == OFDT_GLOB) {
    origin.domainKind = kGlobDomain;
    origin.glob = static_cast<const OGRGlobFieldDomain&>(domain).GetGlob();
    notes.push_back(FieldPlace(layer, origin.name) + " has the glob domain " + Quoted(origin.domainName) + " (" +
                    Quoted(origin.glob) + "): the device does not check it; it is written back with the layer");
  }
}

}  // namespace

bool ReadSourceField(const OGRFieldDefn& defn, GDALDataset& dataset, const std::string& layer, ImportField& out,
               std::vector<std::string>& notes, std::string& error) {
  OriginField& origin = out.origin;
  origin.name = defn.GetNameRef();
  origin.ogrType = defn.GetType();
  origin.ogrSubType = defn.GetSubType();
  origin.width = defn.GetWidth();
  origin.precision = defn.GetPrecision();
  origin.nullable = defn.IsNullable() != 0;
  if (defn.GetDefault() != nullptr) origin.defaultValue = defn.GetDefault();
  origin.domainName = defn.GetDomainName();
  const OGRFieldDomain* domain = origin.domainName.empty() ? nullptr : dataset.GetFieldDomain(origin.domainName);
  if (domain != nullptr) origin.domainDescription = domain->GetDescription();
  origin.carried = CarriedOf(defn, domain);
  // KeepDomain reads the name, the domain name and the carried kind from origin, so it has to
  // follow the lines that set them.
  if (domain != nullptr) KeepDomain(*domain, layer, origin, notes);
  const std::optional<std::string> literal = LiteralDefault(defn);
  bool lossy = false;
  if (origin.carried == OriginCarried::kMenu) {
    const auto* coded = static_cast<const OGRCodedFieldDomain*>(domain);
    for (const OGRCodedValue* value = coded->GetEnumeration(); value != nullptr && value->pszCode != nullptr;
         ++value) {
      // Tested before the push, so a domain with exactly the limit passes and one more code fails.
      if (origin.codes.size() == ImportLimits::kMostMenuItems) {
        error = "the domain " + Quoted(origin.domainName) + " of " + FieldPlace(layer, origin.name) +
                " has more than " + std::to_string(ImportLimits::kMostMenuItems) +
                " codes, the most entries a menu of the device lists";
        return false;
      }
      origin.codes.push_back(value->pszCode);
      // A code without a description stands for itself, which keeps both lists equally long with
      // matching indexes.
      origin.descriptions.push_back(value->pszValue != nullptr ? value->pszValue : value->pszCode);
    }
    if (literal) {
      // The source's default is a code and the menu wants its index: B among A, B, C gives 1. A
      // default that is no code leaves defaultItem as it was.
      auto at = std::find(origin.codes.begin(), origin.codes.end(), *literal);
      if (at != origin.codes.end()) out.defaultItem = int32_t(at - origin.codes.begin());
    }
  } else if (origin.carried == OriginCarried::kNumber) {
    NumericRange(defn, domain, out);
    if (literal) out.defaultNumber = CPLAtof(literal->c_str());
    if (defn.GetType() == OFTReal && defn.GetPrecision() > 0) out.decimals = uint16_t(std::min(defn.GetPrecision(), 15));
  } else if (origin.carried == OriginCarried::kText) {
    // Dates and times are carried as text too, but their default stays in origin.defaultValue
    // alone.
    if (literal && defn.GetType() == OFTString) out.defaultText = ToDeviceText(*literal, lossy);
    if (out.defaultText && out.defaultText->size() > ImportLimits::kMostValueBytes) {
      error = "the default of " + FieldPlace(layer, origin.name) + " is " + std::to_string(out.defaultText->size()) +
              " bytes long; the job holds at most " + std::to_string(ImportLimits::kMostValueBytes);
      return false;
    }
    out.maxLength = uint16_t(defn.GetType() == OFTString && defn.GetWidth() > 0
                                 ? std::min<int>(defn.GetWidth(), int(ImportLimits::kMostTextLength))
                                 : 0);  // from the values
  }
  return true;
}

std::optional<std::string> Utf8From(std::string_view text, const std::string& encoding) {
  // A given encoding is tried alone. Without one, Windows-1252 goes first, since Latin-1 accepts
  // each byte and would win every time: 0x80 is the euro sign in the first but a control character
  // in the second.
  if (!encoding.empty()) return charset::ConvertCharset("UTF-8", encoding.c_str(), text);
  if (auto windows = charset::ConvertCharset("UTF-8", "CP1252", text)) return windows;
  return charset::ConvertCharset("UTF-8", "ISO-8859-1", text);
}

std::string EncodingName(const std::string& encoding) { return encoding.empty() ? "Windows-1252" : encoding; }

bool ShapefileTextsNeedAnEncoding(GDALDataset& dataset) {
  auto utf8 = [](const char* text) { return text == nullptr || CPLIsUTF8(text, -1); };
  for (int l = 0; l < dataset.GetLayerCount(); ++l) {
    OGRLayer& layer = *dataset.GetLayer(l);
    const char* named = layer.GetMetadataItem("SOURCE_ENCODING", "SHAPEFILE");
    if (named != nullptr && *named != '\0') continue;
    OGRFeatureDefn* defn = layer.GetLayerDefn();
    std::vector<int> texts;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      // Field names are checked before a feature is read, so a bad name spares the pass through
      // the layer.
      if (!utf8(defn->GetFieldDefn(i)->GetNameRef())) return true;
      if (defn->GetFieldDefn(i)->GetType() == OFTString) texts.push_back(i);
    }
    if (texts.empty()) continue;
    layer.ResetReading();
    // GetNextFeature hands over ownership, so the unique_ptr frees each feature in turn; null ends
    // the loop.
    for (std::unique_ptr<OGRFeature> feature(layer.GetNextFeature()); feature; feature.reset(layer.GetNextFeature())) {
      for (int i : texts) {
        if (feature->IsFieldSetAndNotNull(i) && !utf8(feature->GetFieldAsString(i))) return true;
      }
    }
    layer.ResetReading();
  }
  return false;
}

}  // namespace ostrel::desktop
