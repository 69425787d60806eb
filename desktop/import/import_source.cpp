/*
 * Turns a layer set that GDAL opens, or a PostgreSQL connection, into an ImportSource holding
 * feature types, attributes, features and what is needed to write them back. ReadImportSource
 * opens the source, chooses its layers, runs a LayerReader on each and finally checks that the
 * origin records fit the job. A LayerReader settles the geometry kind, the transformation and the
 * fields before it reads features, because values are read according to those fields. The type
 * names already used, the feature count and the notes are shared by all layers. Any failure
 * empties the result.
 */
#include "desktop/import/import_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <memory>
#include <set>

#include <cpl_conv.h>
#include <cpl_error.h>
#include <cpl_string.h>
#include <cpl_vsi.h>
#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogr_geometry.h>
#include <ogr_spatialref.h>
#include <ogrsf_frmts.h>

#include "desktop/common/code_page_names.h"
#include "desktop/common/database_source.h"
#include "desktop/common/gdal_scope.h"
#include "desktop/import/database_reading.h"
#include "desktop/import/source_fields.h"
#include "desktop/import/source_geometry.h"
#include "platform/charset/charset.h"

namespace ostrel::desktop {
namespace {

// The cast matters: tolower is undefined for a negative value other than EOF, and a plain char of
// a non-ASCII text may be negative.
std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}


// Where a message points: the layer, and the field or feature in it.
std::string FeaturePlace(const std::string& layer, GIntBig fid) {
  return "feature " + (fid == OGRNullFID ? std::string("without fid") : "fid " + std::to_string(fid)) + " of " +
         LayerPlace(layer);
}

// Two uppercase digits for each byte, high half first, so the text is exactly twice as long as the
// data: the bytes 0x0A 0xFF give "0AFF".
std::string Hex(const unsigned char* bytes, size_t n) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// The escaping of a string list's items: '%' and ',' as %25 and %2C.
std::string ListItem(const char* item) {
  std::string text;
  for (const char* c = item; *c != '\0'; ++c) {
    // '%' is escaped as well as the separator, so an item that really holds "%2C" stays distinct
    // from one that holds a comma: "a,b%" becomes "a%2Cb%25".
    if (*c == '%') text += "%25";
    else if (*c == ',') text += "%2C";
    else text += *c;
  }
  return text;
}

// -------- names --------

struct Naming {
  // Takes the notes on changed names. Fit converts a name to the device's code page, cuts it to n
  // bytes and makes it unique in `used`. A note is added when a character was lost or the result
  // differs from the source's name.
  ImportSource& source;
  void Fit(const std::string& utf8, size_t n, std::vector<std::string>& used, const std::string& what,
           const std::string& as, std::string& out) {
    bool lossy = false;
    std::string device = ToDeviceText(utf8, lossy);
    out = FitName(device, n, used);
    // Compared in UTF-8: a name of Windows-1252's letters (é, ß) that kept
    // its length is no change, whatever its bytes on the device.
    if (lossy || Utf8OfCodePage(out) != utf8) {
      source.shortened.push_back(what + " -> " + as + " " + Quoted(Utf8OfCodePage(out)));
    }
  }
};

}  // namespace

// Converts UTF-8 to Windows-1252, with '?' for each character that has no place there. `lossy` is
// reset on entry and set only by such a replacement, so a caller can tell from it whether the
// original text must be kept as well.
std::string ToDeviceText(std::string_view utf8, bool& lossy) {
  lossy = false;
  // Most texts of a layer are ASCII, the same bytes in both: no converter
  // is opened for them.
  if (std::all_of(utf8.begin(), utf8.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return std::string(utf8);
  }
  // The whole text is tried first; the walk over single characters below runs only when that
  // conversion gives nothing, and finds out which characters are to blame.
  if (auto whole = charset::ConvertCharset("CP1252", "UTF-8", utf8)) return *whole;
  std::string out;
  for (size_t i = 0; i < utf8.size();) {
    unsigned char lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte's high bits give the length of the character. The euro sign, E2 82 AC, has
    // 0xE2 >> 4 == 14, so three bytes are converted together into one. A byte that starts no
    // character counts as one byte, so the loop always moves on.
    size_t n = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : (lead >> 3) == 30 ? 4 : 1;
    // A character cut off at the end of the text claims more bytes than are left; without this, i
    // would run past the end.
    if (i + n > utf8.size()) n = utf8.size() - i;
    auto one = charset::ConvertCharset("CP1252", "UTF-8", utf8.substr(i, n));
    if (one && one->size() == 1) {
      out += *one;
    } else {
      out += '?';
      lossy = true;
    }
    i += n;
  }
  return out;
}

// Cuts a device text to n bytes and, if that name is taken or empty, puts "~2", "~3" and so on at
// its end until it is free. Names are compared without regard to case. The result joins `used`, so
// names must be fitted in a fixed order to come out the same again. n must be larger than the
// suffix, or the subtraction below wraps round.
std::string FitName(const std::string& deviceText, size_t n, std::vector<std::string>& used) {
  auto taken = [&](const std::string& name) {
    return std::any_of(used.begin(), used.end(), [&](const std::string& u) { return Lower(u) == Lower(name); });
  };
  std::string base = deviceText.substr(0, n);
  std::string name = base;
  for (int k = 2; taken(name) || name.empty(); ++k) {
    std::string suffix = "~" + std::to_string(k);
    // The base is shortened to make room for the suffix. With n = 8 and "hydrants" taken,
    // "Hydrants" becomes "Hydran~2"; an empty text becomes "~2".
    name = base.substr(0, n - suffix.size()) + suffix;
  }
  used.push_back(name);
  return name;
}

namespace {

// -------- values --------

// Where a value stands, made into words only for a message: a feature's
// values are read by the ten thousand, and seldom refused.
struct ValuePlace {
  // References, not copies: a place is built for every value that is set, so it must cost nothing
  // until Text() is called, and must not outlive the names it points at.
  const std::string& layer;
  const std::string& field;
  GIntBig fid;
  std::string Text() const { return "the value of " + FieldPlace(layer, field) + " in " + FeaturePlace(layer, fid); }
};
std::string operator+(const ValuePlace& place, const char* rest) { return place.Text() + rest; }

// Reads one feature's values after another for a single layer, each by the way its field is
// carried. It keeps references to the layer's name and the encoding, which must outlive it, and
// remembers across features whether any text had to be recoded.
class ValueReader {
 public:
  ValueReader(const std::string& layer, const std::string& encoding) : layer_(layer), encoding_(encoding) {}
  // Some text was not UTF-8 and was read in the encoding.
  bool Recoded() const { return recoded_; }

  // The value of a field of a feature as the job holds it.
  bool Read(OGRFeature& feature, int index, ImportField& field, ImportFeature& out, std::string& error) {
    // The caller must have sized out.values to the layer's field count, since the OGR field index
    // is used directly as the position in it.
    ImportValue& value = out.values[size_t(index)];
    // Such a field is left out altogether: neither a null mark, nor a base value, nor a hidden
    // value is recorded for it.
    if (field.origin.carried == OriginCarried::kDriverDefault) return true;
    if (!feature.IsFieldSetAndNotNull(index)) {
      // A null is recorded by its index and not as a text, which keeps it apart from an empty
      // string; it gets no base value.
      out.origin.nullFields.push_back(index);
      value = std::monostate{};
      return true;
    }
    // The base a merge compares the source with later: OGR's own text of
    // the value, as the merge reads the source's value then.
    out.origin.baseValues[index] = feature.GetFieldAsString(index);
    const OriginField& origin = field.origin;
    const ValuePlace place{layer_, origin.name, feature.GetFID()};
    switch (origin.carried) {
      case OriginCarried::kNumber: return Number(feature, index, field, value, place, error);
      case OriginCarried::kMenu: return Menu(feature, index, field, value, place, error);
      case OriginCarried::kText: return Text(feature, index, out, place, error);
      default: return Hidden(feature, index, out, place, error);
    }
  }

 private:
  static bool TooLong(size_t bytes, const ValuePlace& place, std::string& error) {
    if (bytes <= ImportLimits::kMostValueBytes) return false;
    error = place + " is " + std::to_string(bytes) + " bytes long; the job holds at most " +
            std::to_string(ImportLimits::kMostValueBytes);
    return true;
  }

  // Stores the value as a double, the form in which the device holds numbers. 64-bit integers are
  // fetched as integers first, so their size can be tested before the conversion rounds them.
  static bool Number(OGRFeature& feature, int index, ImportField& field, ImportValue& value,
                     const ValuePlace& place, std::string& error) {
    double number = 0;
    if (field.origin.ogrType == OFTInteger64) {
      GIntBig whole = feature.GetFieldAsInteger64(index);
      // Beyond this bound neighbouring integers share one double: 9007199254740993 would silently
      // become 9007199254740992. Such a value is refused, because writing it back would change it.
      if (whole > 9007199254740991LL || whole < -9007199254740991LL) {
        error = place + " (" + std::to_string(whole) + ") is beyond the 2^53 a device number holds exactly";
        return false;
      }
      number = double(whole);
    } else {
      number = feature.GetFieldAsDouble(index);
    }
    // Infinity and NaN stop here, so the range and decimal calculations in FitFieldsToValues meet
    // finite numbers only.
    if (!std::isfinite(number)) {
      error = place + " is not a finite number";
      return false;
    }
    value = number;
    return true;
  }

  // Stores the position of the code in the domain's list, not the code itself: with the codes
  // "10", "20", "30" the value "20" is stored as 1. Fields builds the menu items in the same
  // order, so neither list may be reordered alone.
  static bool Menu(OGRFeature& feature, int index, ImportField& field, ImportValue& value,
                   const ValuePlace& place, std::string& error) {
    const std::string code = feature.GetFieldAsString(index);
    const std::vector<std::string>& codes = field.origin.codes;
    auto at = std::find(codes.begin(), codes.end(), code);
    if (at == codes.end()) {
      error = place + " (" + Quoted(code.substr(0, 80)) + ") is no code of the domain " +
              Quoted(field.origin.domainName);
      return false;
    }
    value = int32_t(at - codes.begin());
    return true;
  }

  // Brings a text to UTF-8 first, then to the device's code page. A text that is already valid
  // UTF-8 is never recoded, whatever encoding was given.
  bool Text(OGRFeature& feature, int index, ImportFeature& out, const ValuePlace& place, std::string& error) {
    const char* raw = feature.GetFieldAsString(index);
    std::string text = raw != nullptr ? raw : "";
    if (!CPLIsUTF8(text.c_str(), int(std::min<size_t>(text.size(), INT32_MAX)))) {
      std::optional<std::string> utf8 = Utf8From(text, encoding_);
      if (!utf8) {
        error = place + " is not UTF-8, nor " + EncodingName(encoding_);
        return false;
      }
      text = std::move(*utf8);
      recoded_ = true;
    }
    // Measured after recoding, because a character of one byte in the source's encoding may take
    // two or three in UTF-8.
    if (TooLong(text.size(), place, error)) return false;
    bool lossy = false;
    std::string device = ToDeviceText(text, lossy);
    // The device's copy has '?' in place of the lost characters, so the full UTF-8 text is kept
    // beside it; a text that converts without loss needs no second copy.
    if (lossy) out.origin.originalTexts[index] = text;
    out.values[size_t(index)] = std::move(device);
    return true;
  }

  // Writes a value the device has no attribute for as text in hiddenValues. Binary becomes hex
  // digits, lists become a count and their items, and other types keep OGR's own text.
  static bool Hidden(OGRFeature& feature, int index, ImportFeature& out, const ValuePlace& place,
                     std::string& error) {
    std::string text;
    int count = 0;
    switch (feature.GetFieldDefnRef(index)->GetType()) {
      case OFTBinary: {
        const GByte* bytes = feature.GetFieldAsBinary(index, &count);
        // Tested before the conversion, at two digits a byte, so that an oversized value is
        // refused without first building its hex text.
        if (TooLong(size_t(count) * 2, place, error)) return false;
        text = Hex(bytes, size_t(count));
        break;
      }
      case OFTIntegerList: {
        const int* list = feature.GetFieldAsIntegerList(index, &count);
        // The count stands in front, so 3 and 7 give "2:3,7". In a list of strings it tells an
        // empty list, "0:", from a list holding one empty string, "1:".
        text = std::to_string(count) + ":";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(list[i]);
        break;
      }
      case OFTInteger64List: {
        const GIntBig* list = feature.GetFieldAsInteger64List(index, &count);
        text = std::to_string(count) + ":";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + std::to_string(list[i]);
        break;
      }
      case OFTRealList: {
        const double* list = feature.GetFieldAsDoubleList(index, &count);
        text = std::to_string(count) + ":";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + Number17(list[i]);
        break;
      }
      case OFTStringList: {
        char** list = feature.GetFieldAsStringList(index);
        count = CSLCount(list);
        text = std::to_string(count) + ":";
        for (int i = 0; i < count; ++i) text += (i ? "," : "") + ListItem(list[i]);
        break;
      }
      default:
        text = feature.GetFieldAsString(index);
        break;
    }
    if (TooLong(text.size(), place, error)) return false;
    out.origin.hiddenValues[index] = std::move(text);
    return true;
  }

  const std::string& layer_;
  const std::string& encoding_;
  bool recoded_ = false;
};

// The fewest decimals (at most 6) that print the value as it is.
uint16_t DecimalsOf(double value) {
  // Scales by rising powers of ten until the value is whole within a small tolerance: 2.25 fails
  // as 2.25 and 22.5 and passes as 225, giving 2. The tolerance is needed because most decimal
  // fractions are inexact in binary; 0.07 * 100 is slightly more than 7.
  for (uint16_t d = 0; d < 6; ++d) {
    double scaled = value * std::pow(10.0, d);
    if (std::fabs(scaled - std::round(scaled)) <= 1e-9 * std::max(1.0, std::fabs(scaled))) return d;
  }
  return 6;
}

// What the values tell about the definitions: a text's length when the
// field gives none, a real's decimals, a number range that holds them.
void FitFieldsToValues(ImportLayer& layer, ImportSource& source) {
  // Needs all features of the layer to be read already, and relies on values[f] belonging to
  // fields[f] in each of them.
  for (size_t f = 0; f < layer.fields.size(); ++f) {
    ImportField& field = layer.fields[f];
    size_t longest = field.defaultText ? field.defaultText->size() : 0;
    uint16_t decimals = 0;
    bool outside = false;
    for (const ImportFeature& feature : layer.features) {
      const ImportValue& value = feature.values[f];
      // The length counts device bytes, one for each character, since the stored values have been
      // through ToDeviceText.
      if (const std::string* text = std::get_if<std::string>(&value)) longest = std::max(longest, text->size());
      if (const double* number = std::get_if<double>(&value)) {
        decimals = std::max(decimals, DecimalsOf(*number));
        outside = outside || *number < field.minimum || *number > field.maximum;
      }
    }
    if (field.origin.carried == OriginCarried::kText && field.maxLength == 0) {
      // Only a field without a length of its own is given one. A longest text of 7 bytes still
      // gives 20, which leaves room for typing, and the upper end is the device's limit.
      field.maxLength = uint16_t(std::clamp<size_t>(longest, 20, ImportLimits::kMostTextLength));
    }
    if (field.origin.carried == OriginCarried::kNumber) {
      // Measured decimals replace the field's own only for a real without a precision; a precision
      // the source declares is trusted over the values found.
      if (field.origin.ogrType == OFTReal && field.origin.precision <= 0) field.decimals = decimals;
      // The numeric entry takes 19 characters: sign, digits, point, decimals.
      double largest = std::max(std::fabs(field.minimum), std::fabs(field.maximum));
      // The digits before the point of the largest bound. The small addition guards against log10
      // falling just below a whole number: 1000 must give 4 digits, not 3.
      int digits = largest >= 1 ? int(std::floor(std::log10(largest) + 0.000001)) + 1 : 1;
      // What is left of the 19 characters after sign, point and digits caps the decimals. A bound
      // of 1e15 has 16 digits, so 19 - 2 - 16 leaves 1 decimal even where 6 were found; with 17
      // digits or more none is left.
      field.decimals = uint16_t(std::clamp(19 - 2 - digits, 0, int(field.decimals)));
      if (outside) {
        source.notes.push_back(FieldPlace(layer.origin.name, field.origin.name) +
                               ": some values lie outside the range " + Number17(field.minimum) + " to " +
                               Number17(field.maximum) + "; they are kept, and the device takes only that range "
                               "when one is typed");
      }
    }
  }
}

// -------- layers --------

// The transformation of the layer's coordinates to WGS 84 longitude and
// latitude; null when they are so already (or the layer names no system).
std::unique_ptr<OGRCoordinateTransformation> ToWgs84(OGRLayer& layer, std::string& wkt) {
  // A null result has two meanings, which the caller tells apart by `wkt`: empty when no
  // transformation is needed, filled when one is needed but could not be made.
  const OGRSpatialReference* srs = layer.GetSpatialRef();
  if (srs == nullptr) return nullptr;
  char* text = nullptr;
  srs->exportToWkt(&text);
  wkt = text != nullptr ? text : "";
  CPLFree(text);
  OGRSpatialReference wgs84;
  wgs84.importFromEPSG(4326);
  // Both systems are put in longitude, latitude order. Otherwise EPSG:4326 would follow its
  // official order, latitude first, and the positions would come out swapped.
  wgs84.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  OGRSpatialReference from(*srs);
  from.SetAxisMappingStrategy(OAMS_TRADITIONAL_GIS_ORDER);
  // Makes IsSame compare the axis mapping too, so "the same system" here also means the same order
  // of coordinates.
  const char* options[] = {"IGNORE_DATA_AXIS_TO_SRS_AXIS_MAPPING=NO", nullptr};
  if (from.IsSame(&wgs84, options)) {
    wkt.clear();
    return nullptr;
  }
  return std::unique_ptr<OGRCoordinateTransformation>(OGRCreateCoordinateTransformation(&from, &wgs84));
}

// The family of a layer that declares none: the one its features share.
bool FamilyOfFeatures(OGRLayer& layer, GeometryFamily& family, std::string& error) {
  // Stays kNone when no feature has a geometry, which is a success and not an error. The layer is
  // read to its end, so the cursor is reset before and after to give the next reader all features.
  family = GeometryFamily::kNone;
  layer.ResetReading();
  for (std::unique_ptr<OGRFeature> feature(layer.GetNextFeature()); feature; feature.reset(layer.GetNextFeature())) {
    const OGRGeometry* geometry = feature->GetGeometryRef();
    if (geometry == nullptr || geometry->IsEmpty()) continue;
    GeometryFamily of = FamilyOf(geometry->getGeometryType());
    if (of == GeometryFamily::kNone || (family != GeometryFamily::kNone && of != family)) {
      error = LayerPlace(layer.GetName()) + " mixes " + FamilyName(family == GeometryFamily::kNone ? of : family) +
              " and " + FamilyName(of) +
              "; the device keeps one kind a feature type: split it first (ogr2ogr -where, or "
              "-nlt with -explodecollections)";
      return false;
    }
    family = of;
  }
  layer.ResetReading();
  return true;
}

// Reads one layer and serves for that layer only, since the transformation is kept in it. Read
// wraps ReadLayer with the checks for damage; ReadLayer settles the kind and the coordinate
// system, then calls Fields and Features in that order.
class LayerReader {
 public:
  // `features` counts the features of every layer read so far.
  LayerReader(GDALDataset& dataset, OGRLayer& layer, const std::string& path, ImportSource& source,
              size_t& features, const std::string& encoding)
      : dataset_(dataset), layer_(layer), path_(path), source_(source), name_(layer.GetName()), features_(features),
        encoding_(encoding) {}

  // False with the error; true with `skipped` set for a layer without
  // geometry. A layer GDAL reports a failure for while it is read, or of
  // fewer features than its driver counts, is damaged: refused with GDAL's
  // message (the end of the features GDAL gives is not the end of a
  // damaged layer).
  bool Read(ImportLayer& out, std::vector<std::string>& typeNames, bool& skipped, std::string& error) {
    QuietGdal reading;
    if (!ReadLayer(out, typeNames, skipped, error)) return false;
    // Taken before the driver is asked for its count, so the failure reported is one from reading
    // the layer.
    const std::string failure = QuietGdal::FirstFailure();
    // A driver that cannot count quickly is not asked, since that could mean a second pass over
    // the whole layer; -1 then switches off the comparison below.
    const GIntBig counted = layer_.TestCapability(OLCFastFeatureCount) ? layer_.GetFeatureCount(TRUE) : -1;
    const std::string read = std::to_string(out.features.size()) +
                             (counted >= 0 ? " of " + std::to_string(counted) : std::string()) + " features read";
    if (!failure.empty()) {
      error = "cannot read " + LayerPlace(name_) + " of " + path_ + ": GDAL reports \"" + failure + "\" (" + read +
              "); the source is damaged";
      return false;
    }
    if (!skipped && counted >= 0 && GIntBig(out.features.size()) != counted) {
      error = "cannot read " + LayerPlace(name_) + " of " + path_ + ": GDAL counts " + std::to_string(counted) +
              " features and gives " + std::to_string(out.features.size()) + "; the source is damaged";
      return false;
    }
    return true;
  }

 private:
  bool ReadLayer(ImportLayer& out, std::vector<std::string>& typeNames, bool& skipped, std::string& error) {
    skipped = false;
    GeometryFamily family = FamilyOf(layer_.GetGeomType());
    if (layer_.GetGeomType() == wkbNone) {
      skipped = true;
      source_.notes.push_back(LayerPlace(name_) + " has no geometry: left out");
      return true;
    }
    if (family == GeometryFamily::kNone && !FamilyOfFeatures(layer_, family, error)) return false;
    // A layer that declares no kind and has no geometry in any feature becomes a point type,
    // because the device needs some kind.
    if (family == GeometryFamily::kNone) family = GeometryFamily::kPoint;
    out.kind = family == GeometryFamily::kPoint ? kFeaturePoint : family == GeometryFamily::kLine ? kFeatureLine : kFeatureArea;
    out.origin.name = name_;
    out.origin.geometryType = layer_.GetGeomType();
    out.origin.fidColumn = layer_.GetFIDColumn();
    transform_ = ToWgs84(layer_, out.origin.srsWkt);
    // A filled WKT without a transformation is ToWgs84's sign of failure. Going on would show the
    // source's own coordinates as if they were degrees.
    if (!out.origin.srsWkt.empty() && !transform_) {
      error = "cannot turn the coordinates of " + LayerPlace(name_) + " into WGS 84";
      return false;
    }
    if (out.origin.srsWkt.size() > ImportLimits::kMostValueBytes) {
      error = "the coordinate system of " + LayerPlace(name_) + " is described in more text than the job holds";
      return false;
    }
    if (layer_.GetSpatialRef() == nullptr) {
      source_.notes.push_back(LayerPlace(name_) + " names no coordinate system: read as WGS 84 longitude and latitude");
    }
    if (OGR_GT_HasZ(layer_.GetGeomType()) || OGR_GT_HasM(layer_.GetGeomType())) {
      source_.notes.push_back(LayerPlace(name_) + " has heights or measures: the device shows the positions only; "
                              "they are written back for each feature whose geometry the field does not change");
    }
    // typeNames is shared by all layers of the source, so two layers whose names become alike when
    // cut still get different type names.
    Naming{source_}.Fit(name_, kFeatureTypeNameLength, typeNames, LayerPlace(name_), "feature type", out.typeName);
    return Fields(out, error) && Features(out, error);
  }

  // Fills out.fields with one entry for each OGR field, in OGR's order, even for those that are
  // hidden or left out. Features uses the same index for both sides, so no field may be skipped
  // here.
  bool Fields(ImportLayer& out, std::string& error) {
    OGRFeatureDefn* defn = layer_.GetLayerDefn();
    if (size_t(defn->GetFieldCount()) > ImportLimits::kMostFields) {
      error = LayerPlace(name_) + " has " + std::to_string(defn->GetFieldCount()) + " fields; a feature type of the "
              "device holds at most " + std::to_string(ImportLimits::kMostFields);
      return false;
    }
    std::vector<std::string> attributeNames;
    int definitions = 0;
    // Worked out before the loop because it may read every feature, and a field can be judged
    // empty only after the last of them.
    const std::vector<bool> driverDefaults = DriverDefaultFields();
    std::string leftOut;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      ImportField field;
      if (!ReadSourceField(*defn->GetFieldDefn(i), dataset_, name_, field, source_.notes, error)) return false;
      if (driverDefaults[size_t(i)]) {
        field.origin.carried = OriginCarried::kDriverDefault;
        field.origin.domainKind = 0;
        leftOut += (leftOut.empty() ? "" : ", ") + field.origin.name;
      } else if (field.origin.carried == OriginCarried::kHidden) {
        source_.notes.push_back(FieldPlace(name_, field.origin.name) + " (" +
                                OGRFieldDefn::GetFieldTypeName(defn->GetFieldDefn(i)->GetType()) +
                                ") has no attribute kind on the device: carried beside each feature, unseen, "
                                "and written back as it was");
      } else {
        // Numbers only the fields that become attributes on the device. For a text, a binary and a
        // number field, the text gets 0, the binary none and the number 1, so this number differs
        // from the index in out.fields.
        field.origin.definition = definitions++;
        Naming{source_}.Fit(field.origin.name, kAttributeNameLength, attributeNames,
                            FieldPlace(name_, field.origin.name), "attribute", field.attributeName);
        // Menu items need to be unique only within their own field, so the list of used names
        // starts anew here; attributeNames lasts for the whole layer.
        std::vector<std::string> items;
        for (size_t c = 0; c < field.origin.descriptions.size(); ++c) {
          std::string item;
          Naming{source_}.Fit(field.origin.descriptions[c], ImportLimits::kMenuItemLength, items,
                              "code " + Quoted(field.origin.codes[c]) + " of " + FieldPlace(name_, field.origin.name),
                              "menu item", item);
          field.items.push_back(item);
        }
      }
      out.fields.push_back(std::move(field));
    }
    if (!leftOut.empty()) {
      source_.notes.push_back(LayerPlace(name_) + ": the KML reader's own fields " + leftOut +
                              " hold nothing in any feature: left out, and not written back");
    }
    return true;
  }

  // LIBKML gives every layer fields of its own (a placemark's name,
  // description, time, altitude mode, tessellate, extrude, visibility,
  // draw order, icon, snippet), whether the file has them or not: those
  // that hold the reader's empty default in every feature are marked.
  std::vector<bool> DriverDefaultFields() {
    // Starts by marking every field with one of the reader's own names, then clears the mark at
    // the first feature that holds something else. A layer without features therefore keeps all
    // these marks.
    OGRFeatureDefn* defn = layer_.GetLayerDefn();
    std::vector<bool> marked(size_t(defn->GetFieldCount()), false);
    if (dataset_.GetDriver() == nullptr || std::string(dataset_.GetDriver()->GetDescription()) != "LIBKML") {
      return marked;
    }
    // A field's name and the value it holds when the file says nothing
    // (none: null or empty).
    struct Own {
      const char* name;
      std::optional<int> unsaid;
    };
    static const Own kOwn[] = {{"name", {}},       {"description", {}}, {"timestamp", {}},    {"begin", {}},
                               {"end", {}},        {"altitudeMode", {}}, {"tessellate", -1}, {"extrude", 0},
                               {"visibility", -1}, {"drawOrder", {}},    {"icon", {}},       {"snippet", {}}};
    std::vector<std::pair<int, std::optional<int>>> candidates;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      const std::string name = Lower(defn->GetFieldDefn(i)->GetNameRef());
      for (const Own& own : kOwn) {
        if (name == Lower(own.name)) candidates.emplace_back(i, own.unsaid);
      }
    }
    for (const auto& [i, unsaid] : candidates) marked[size_t(i)] = true;
    layer_.ResetReading();
    for (std::unique_ptr<OGRFeature> feature(layer_.GetNextFeature()); feature && !candidates.empty();
         feature.reset(layer_.GetNextFeature())) {
      for (const auto& [i, unsaid] : candidates) {
        if (!marked[size_t(i)] || !feature->IsFieldSetAndNotNull(i)) continue;
        // For a numeric default the value must equal it: tessellate at -1 keeps the mark and at 1
        // clears it. For the others only an empty text counts as saying nothing.
        const bool quiet = unsaid ? feature->GetFieldAsInteger(i) == *unsaid : *feature->GetFieldAsString(i) == '\0';
        if (!quiet) marked[size_t(i)] = false;
      }
    }
    layer_.ResetReading();
    return marked;
  }

  // Reads every feature completely, values first and then geometry, and appends it only when both
  // succeeded. The kind and fields in `out` must be settled before the call.
  bool Features(ImportLayer& out, std::string& error) {
    ValueReader values(name_, encoding_);
    layer_.ResetReading();
    GeometryFamily family = out.kind == kFeaturePoint ? GeometryFamily::kPoint : out.kind == kFeatureLine ? GeometryFamily::kLine : GeometryFamily::kArea;
    size_t multiPoints = 0;
    // Room for the features at once where the driver counts them fast: a
    // growing vector would move each feature (its maps and texts) anew.
    if (layer_.TestCapability(OLCFastFeatureCount)) {
      const GIntBig counted = layer_.GetFeatureCount(TRUE);
      // The count comes from the source and is capped, so an inflated one cannot demand more
      // memory than the largest job could need.
      if (counted > 0) out.features.reserve(size_t(std::min<GIntBig>(counted, ImportLimits::kMostFeatures)));
    }
    for (std::unique_ptr<OGRFeature> feature(layer_.GetNextFeature()); feature;
         feature.reset(layer_.GetNextFeature())) {
      // Tested before counting, and the count rises by one at a time, so equality is enough:
      // exactly kMostFeatures features are accepted and the next one is refused.
      if (features_ == ImportLimits::kMostFeatures) {
        error = "the layers hold more than " + std::to_string(ImportLimits::kMostFeatures) +
                " features (past the limit in " + LayerPlace(name_) + "); a job of the device holds at most that, "
                "with room for the 1000 a session adds";
        return false;
      }
      ++features_;
      ImportFeature imported;
      // The fid stays unset when the source gives none, rather than storing OGR's marker value as
      // if it were a real one.
      if (feature->GetFID() != OGRNullFID) imported.origin.fid = feature->GetFID();
      imported.values.resize(out.fields.size());
      for (size_t f = 0; f < out.fields.size(); ++f) {
        if (!values.Read(*feature, int(f), out.fields[f], imported, error)) return false;
      }
      if (!Geometry(*feature, family, imported, error)) return false;
      if (const OGRGeometry* g = feature->GetGeometryRef();
          g != nullptr && wkbFlatten(g->getGeometryType()) == wkbMultiPoint && g->toMultiPoint()->getNumGeometries() > 1) {
        ++multiPoints;
      }
      imported.origin.carried = true;
      out.features.push_back(std::move(imported));
    }
    if (values.Recoded()) {
      source_.notes.push_back(LayerPlace(name_) + ": texts that are not UTF-8 were read as " +
                              EncodingName(encoding_) + " (give --source-encoding if they are another)");
    }
    if (multiPoints > 0) {
      source_.notes.push_back(LayerPlace(name_) + ": " + std::to_string(multiPoints) +
                              " multi-points are shown at their first point");
    }
    // Must follow the loop, since lengths, decimals and the range note depend on the values of all
    // features.
    FitFieldsToValues(out, source_);
    return true;
  }

  // Keeps the geometry twice: the source's own shape as WKB hex for writing back, and its WGS 84
  // positions as device parts. A feature without geometry, or with an empty one, is accepted and
  // has neither.
  bool Geometry(OGRFeature& feature, GeometryFamily family, ImportFeature& out, std::string& error) {
    OGRGeometry* geometry = feature.GetGeometryRef();
    if (geometry == nullptr || geometry->IsEmpty()) return true;
    std::vector<unsigned char>& wkb = wkb_;  // one buffer for every feature
    // Resized to the exact length for each feature, so no bytes of a longer geometry before it
    // reach the hex text.
    wkb.resize(size_t(geometry->WkbSize()));
    geometry->exportToWkb(wkbNDR, wkb.data(), wkbVariantIso);
    // The limit applies to the hex text, two digits a byte: 4 MiB of text means at most 2 MiB of
    // WKB.
    if (wkb.size() * 2 > 4 * 1024 * 1024) {
      error = FeaturePlace(name_, feature.GetFID()) + ": its geometry takes " + std::to_string(wkb.size()) +
              " bytes, more than a feature of the device holds";
      return false;
    }
    out.origin.wkbHex = Hex(wkb.data(), wkb.size());
    // The transformation works on a copy, so the feature's own geometry keeps the source's
    // coordinates. Without a transformation the copy goes on unchanged.
    std::unique_ptr<OGRGeometry> wgs84(geometry->clone());
    if (transform_ && wgs84->transform(transform_.get()) != OGRERR_NONE) {
      error = FeaturePlace(name_, feature.GetFID()) + ": its coordinates cannot be turned into WGS 84";
      return false;
    }
    std::string reason;
    if (!ReadDeviceParts(family, *wgs84, out.parts, reason)) {
      error = FeaturePlace(name_, feature.GetFID()) + ": " + reason;
      return false;
    }
    return true;
  }

  GDALDataset& dataset_;
  OGRLayer& layer_;
  // Held by reference, like the counter and the encoding below; the caller's variables must live
  // as long as the reader.
  const std::string& path_;
  ImportSource& source_;
  std::string name_;
  size_t& features_;
  const std::string& encoding_;
  std::unique_ptr<OGRCoordinateTransformation> transform_;
  std::vector<unsigned char> wkb_;
};

// The GDAL drivers a source is opened with: the layer-set formats the
// import is made for. A file of another kind is refused rather than handed
// to a driver of its own faults (OpenJUMP's JML leaks on a failed open, the
// GPSBabel driver runs an outside program and gives texts it never set).
const char* const kSourceDrivers[] = {"GPKG",        "ESRI Shapefile", "GeoJSON",      "GeoJSONSeq", "KML",
                                      "LIBKML",      "CSV",            "GML",          "FlatGeobuf", "OpenFileGDB",
                                      "MapInfo File", "SQLite",        "GPX",          nullptr};

// A CSV's header that names one of the position's columns twice: which one
// holds the position is not said, and GDAL's CSV reader crashes on some
// (lon twice, the position's columns then left out). Empty when none.
std::string TwiceNamedPositionColumn(const std::filesystem::path& path) {
  // Opened without the position options, so that the position's columns still appear as ordinary
  // fields and can be counted. If this open fails the answer is empty, and the real open that
  // follows gives the error.
  const char* const csv[] = {"CSV", nullptr};
  GdalDataset plain(static_cast<GDALDataset*>(GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, csv, nullptr, nullptr)));
  if (!plain) return {};
  static const std::vector<std::string> kPositionNames = {"lon", "longitude", "x", "easting", "lat", "latitude",
                                                          "y", "northing", "wkt", "geom", "geometry"};
  for (int l = 0; l < plain->GetLayerCount(); ++l) {
    OGRFeatureDefn* defn = plain->GetLayer(l)->GetLayerDefn();
    std::vector<std::string> seen;
    for (int i = 0; i < defn->GetFieldCount(); ++i) {
      const std::string name = Lower(defn->GetFieldDefn(i)->GetNameRef());
      if (std::find(kPositionNames.begin(), kPositionNames.end(), name) == kPositionNames.end()) continue;
      // Names are compared in lower case, so "Lon" and "LON" clash, while "lon" beside "longitude"
      // does not. The returned text is the second column's name as spelled in the source.
      if (std::find(seen.begin(), seen.end(), name) != seen.end()) return defn->GetFieldDefn(i)->GetNameRef();
      seen.push_back(name);
    }
  }
  return {};
}

GdalDataset OpenSource(const std::filesystem::path& path, std::string& error, const std::string& shapeEncoding = "") {
  // Comes before the file test: a connection string is no path on the disk, and would be refused
  // as a missing file.
  if (IsDatabaseConnection(path.string())) return OpenDatabaseSource(path.string(), error);
  VSIStatBufL stat;
  if (VSIStatL(path.c_str(), &stat) != 0) {
    error = "cannot read " + path.string() + ": no such file";
    return nullptr;
  }
  std::vector<const char*> options;
  if (Lower(path.extension().string()) == ".csv") {
    if (const std::string twice = TwiceNamedPositionColumn(path); !twice.empty()) {
      error = "cannot read " + path.string() + ": its header names the column " + Quoted(twice) +
              " twice; give each column its own name";
      return nullptr;
    }
    // This assigns the whole list, so options added earlier would be lost; the encoding and the
    // closing null must be added after it.
    options = {"X_POSSIBLE_NAMES=lon,longitude,x,easting", "Y_POSSIBLE_NAMES=lat,latitude,y,northing",
               "GEOM_POSSIBLE_NAMES=wkt,geom,geometry", "KEEP_GEOM_COLUMNS=NO", "AUTODETECT_TYPE=YES"};
  }
  // Declared outside the condition because the list holds only a pointer to its characters, which
  // must stay valid until GDALOpenEx returns.
  const std::string encodingOption = "ENCODING=" + shapeEncoding;
  if (!shapeEncoding.empty()) options.push_back(encodingOption.c_str());
  options.push_back(nullptr);
  GdalDataset dataset(static_cast<GDALDataset*>(
      GDALOpenEx(path.c_str(), GDAL_OF_VECTOR | GDAL_OF_READONLY, kSourceDrivers, options.data(), nullptr)));
  if (!dataset) {
    const char* reason = CPLGetLastErrorMsg();
    error = "cannot read " + path.string() + ": " +
            (reason != nullptr && *reason != '\0'
                 ? std::string(reason)
                 : "not a layer set job_import reads (GeoPackage, Shapefile, GeoJSON, KML, CSV, GML, FlatGeobuf, "
                   "a file geodatabase, MapInfo, SpatiaLite, GPX)");
  }
  return dataset;
}

// The layers to read: those named, in the order named, or all.
bool ChooseLayers(GDALDataset& dataset, const std::vector<std::string>& names, std::vector<OGRLayer*>& layers,
                  std::string& error) {
  // With no names given, every layer counts towards the limit, including those without geometry
  // that the reader would later leave out; naming layers avoids this.
  if (size_t(dataset.GetLayerCount()) > ImportLimits::kMostLayers && names.empty()) {
    error = "the source has " + std::to_string(dataset.GetLayerCount()) + " layers; a job of the device holds at most " +
            std::to_string(ImportLimits::kMostLayers) + " feature types (choose some with --layers)";
    return false;
  }
  if (names.size() > ImportLimits::kMostLayers) {
    error = std::to_string(names.size()) + " layers named; a job holds at most " +
            std::to_string(ImportLimits::kMostLayers) + " feature types";
    return false;
  }
  for (const std::string& name : names) {
    OGRLayer* layer = dataset.GetLayerByName(name.c_str());
    if (layer == nullptr) {
      std::string known;
      for (int i = 0; i < dataset.GetLayerCount() && i < 20; ++i) {
        known += (i ? ", " : "") + Quoted(dataset.GetLayer(i)->GetName());
      }
      error = "the source has no layer " + Quoted(name) + " (it has " + known + ")";
      return false;
    }
    // Compares the layers found, not the names, so two spellings that GDAL resolves to one layer
    // are caught too. The pointers belong to the dataset, which must stay open while they are
    // used.
    if (std::find(layers.begin(), layers.end(), layer) != layers.end()) {
      error = "the layer " + Quoted(name) + " is named twice";
      return false;
    }
    layers.push_back(layer);
  }
  for (int i = 0; names.empty() && i < dataset.GetLayerCount(); ++i) layers.push_back(dataset.GetLayer(i));
  return true;
}

// Every record the job will carry for the export fits one record's text:
// the layers' names, fields, defaults, domains and coordinate systems, and
// each feature's source values (escaped, they may grow threefold).
bool CheckRecordTexts(const ImportSource& source, std::string& error) {
  // Tests the very texts the export will need, built from the finished source, so it can run only
  // after all layers are read.
  for (const std::string& text : OriginLayerTexts(OriginOfSource(source, {}))) {
    if (text.size() > kMostTagTextBytes) {
      error = "the source describes a layer, field or domain in more text than the job holds (" +
              std::to_string(text.size()) + " bytes in one record, at most " + std::to_string(kMostTagTextBytes) +
              "): " + text.substr(kOriginTag.size() + 1, 60) + "...";
      return false;
    }
  }
  // A feature's records hold its fid and null fields (short), its WKB in
  // chunks that fit, and its hidden values and original texts, escaped:
  // only a feature with a long one of those may pass the limit.
  auto mayPass = [](const FeatureOrigin& origin) {
    auto longOne = [](const std::map<int, std::string>& texts) {
      return std::any_of(texts.begin(), texts.end(),
                         [](const auto& text) { return text.second.size() * 3 + 64 > kMostTagTextBytes; });
    };
    // An upper estimate that avoids building the records of every feature: a value of 100 bytes
    // counts as 364, and each null field as 6. Only a feature above the limit by this estimate has
    // its real records measured below.
    return origin.nullFields.size() * 6 + 64 > kMostTagTextBytes || longOne(origin.hiddenValues) ||
           longOne(origin.originalTexts);
  };
  for (const ImportLayer& layer : source.layers) {
    for (const ImportFeature& feature : layer.features) {
      if (!mayPass(feature.origin)) continue;
      for (const std::string& text : FeatureOriginTexts(feature.origin)) {
        if (text.size() <= kMostTagTextBytes) continue;
        error = "the values of " + FeaturePlace(layer.origin.name, feature.origin.fid.value_or(OGRNullFID)) +
                " take more text than the job holds (" + std::to_string(text.size()) + " bytes in one record, at most " +
                std::to_string(kMostTagTextBytes) + ")";
        return false;
      }
    }
  }
  return true;
}

}  // namespace

// Gathers the origin data from the layers, putting each field's origin back into a copy of its
// layer's. The source itself is not changed, so this may be called repeatedly, and the path is
// stored with its secrets masked.
JobOrigin OriginOfSource(const ImportSource& source, const std::filesystem::path& path) {
  JobOrigin origin;
  origin.driver = source.driver;
  origin.source = MaskedSource(path.string());
  origin.importKey = source.importKey;
  for (const ImportLayer& layer : source.layers) {
    OriginLayer copy = layer.origin;
    for (const ImportField& field : layer.fields) copy.fields.push_back(field.origin);
    origin.layers.push_back(std::move(copy));
  }
  return origin;
}

// On success `out` holds at least one layer; on failure it is empty and `error` says why. Whatever
// it held before the call is discarded first in either case.
bool ReadImportSource(const std::filesystem::path& source, const std::vector<std::string>& layerNames,
                      ImportSource& out, std::string& error, const std::string& encoding) {
  out = ImportSource{};
  QuietGdal quiet;
  // Converting an empty text costs nothing and shows whether the encoding's name is known, so a
  // mistyped name is refused before the source is opened.
  if (!encoding.empty() && !charset::ConvertCharset("UTF-8", encoding.c_str(), "")) {
    error = "the source encoding " + Quoted(encoding) + " is not one iconv knows (ISO-8859-1, CP1252, CP850...)";
    return false;
  }
  const std::string path = MaskedSource(source.string());
  // The common way out once the source is being opened: secrets are taken out of the message,
  // which may quote GDAL, and a half-filled result is dropped.
  auto refuse = [&] {
    error = WithoutSecrets(error, source.string());
    out = ImportSource{};
    return false;
  };
  GdalDataset dataset = OpenSource(source, error);
  if (!dataset) return refuse();
  out.driver = dataset->GetDriver() != nullptr ? dataset->GetDriver()->GetDescription() : "";
  // A Shapefile naming no encoding is read by GDAL as its bytes: where they
  // are not UTF-8 it is opened again in the encoding, names and all.
  if (out.driver == "ESRI Shapefile" && ShapefileTextsNeedAnEncoding(*dataset)) {
    const std::string as = encoding.empty() ? "CP1252" : encoding;
    dataset = OpenSource(source, error, as);
    if (!dataset) return refuse();
    out.notes.push_back(source.string() + " names no encoding (no .cpg) and its texts are not UTF-8: read as " +
                        EncodingName(encoding) + " (give --source-encoding if they are another)");
  }
  std::vector<OGRLayer*> layers;
  if (!ChooseLayers(*dataset, layerNames, layers, error)) return refuse();
  std::vector<std::string> typeNames;
  size_t features = 0;
  for (OGRLayer* layer : layers) {
    ImportLayer imported;
    bool skipped = false;
    if (!LayerReader(*dataset, *layer, path, out, features, encoding).Read(imported, typeNames, skipped, error)) {
      return refuse();
    }
    if (skipped) continue;
    // The index among the layers kept, not among those of the source: when the second of three
    // layers is left out, the first gets 0 and the third gets 1.
    imported.origin.typeIndex = int(out.layers.size());
    out.layers.push_back(std::move(imported));
  }
  // Reached when every layer was left out for lack of geometry, or when the source has no layers
  // at all.
  if (out.layers.empty()) {
    error = "cannot read " + path + ": it has no layer with geometry";
    return refuse();
  }
  if (!CheckRecordTexts(out, error)) return refuse();
  return true;
}

}  // namespace ostrel::desktop
