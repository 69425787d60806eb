/*
 * Writes what an imported job knows of its source as tagged text records, and reads such records
 * back. Going out, OriginLayerTexts and FeatureOriginTexts build their records through Joined,
 * which escapes the fields. Coming in, OriginReader takes one text per call: Open checks the tag
 * and unescapes, the key in the first field picks the branch, and the values land in the reader's
 * own origin or the caller's feature. File order matters: a layer precedes its fields, a field its
 * codes or domain, and geometry pieces run in sequence. A record that breaks this returns false
 * with the reason in error_.
 */
#include "desktop/export/job_origin.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "desktop/common/split_fields.h"

namespace ostrel::desktop {
namespace {

// Fields are escaped before the separating tab is added, so a tab inside a value cannot split it:
// a, tab, b is stored as a%09b.
std::string Joined(std::initializer_list<std::string> fields) {
  std::string text(kOriginTag);
  for (const std::string& field : fields) text += "\t" + EscapeOriginField(field);
  return text;
}

// Succeeds only when from_chars uses up the whole text: "12" passes, while "12x", " 12", "+12" and
// a number too large for T are refused. `value` may have changed even on false ("12x" leaves 12 in
// it).
template <typename T>
bool Number(std::string_view text, T& value) {
  if (text.empty()) return false;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

std::string IndexList(const std::vector<int>& indices) {
  std::string text;
  for (int index : indices) text += (text.empty() ? "" : ",") + std::to_string(index);
  return text;
}

bool ParseIndexList(std::string_view text, std::vector<int>& out) {
  out.clear();
  // The empty list is written as an empty text, and has to be accepted here because Number refuses
  // an empty item.
  if (text.empty()) return true;
  for (std::string_view item : SplitFields(text, ',')) {
    int value = 0;
    if (!Number(item, value) || value < 0) return false;
    out.push_back(value);
  }
  return true;
}

// The fields of one of the import's texts (the tag taken off), unescaped;
// nothing for another text or a damaged one (`damaged` set).
std::optional<std::vector<std::string>> Fields(std::string_view text, bool& damaged) {
  damaged = false;
  std::vector<std::string_view> parts = SplitFields(text, '\t');
  // Another program's text leaves `damaged` false, so the reader skips it instead of failing. Past
  // this check there is at least one field, which is why the readers use f[0] without testing the
  // size.
  if (parts.size() < 2 || parts[0] != kOriginTag) return std::nullopt;
  std::vector<std::string> fields;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::optional<std::string> field = UnescapeOriginField(parts[i]);
    if (!field) {
      damaged = true;
      return std::nullopt;
    }
    fields.push_back(std::move(*field));
  }
  return fields;
}

}  // namespace

// Null means the type has no source layer, and the export then writes it in the job's own shape.
// The pointer goes into `layers`, so it lasts only while that vector is unchanged.
const OriginLayer* JobOrigin::LayerOfType(int typeIndex) const {
  for (const OriginLayer& layer : layers) {
    if (layer.typeIndex == typeIndex) return &layer;
  }
  return nullptr;
}

std::string EscapeOriginField(std::string_view text) {
  std::string out;
  for (char c : text) {
    // '%' is escaped along with the separators, otherwise a value that already holds "%09" would
    // come back as a tab.
    if (c == '%' || c == '\t' || c == '\n' || c == '\r') {
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", static_cast<unsigned char>(c));
      out += escaped;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> UnescapeOriginField(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    unsigned value = 0;
    // Two characters must follow the '%'. For "%09" at i = 0, 2 is below the size 3; "%0" has size
    // 2 and is damaged.
    if (i + 2 >= text.size()) return std::nullopt;
    auto [end, ec] = std::from_chars(text.data() + i + 1, text.data() + i + 3, value, 16);
    // Both characters must be hex digits: with "%4z" the parse succeeds but stops after one, so
    // `end` falls short.
    if (ec != std::errc() || end != text.data() + i + 3) return std::nullopt;
    out += char(value);
    i += 2;
  }
  return out;
}

std::optional<std::string> BaseValueOf(const FeatureOrigin& feature, int field) {
  // The null list is asked first, so a field named there has no value even if a base value is
  // stored too. An empty text in baseValues is returned as a value, distinct from null.
  if (std::find(feature.nullFields.begin(), feature.nullFields.end(), field) != feature.nullFields.end()) {
    return std::nullopt;
  }
  auto found = feature.baseValues.find(field);
  if (found == feature.baseValues.end()) return std::nullopt;
  return found->second;
}

std::vector<std::string> OriginLayerTexts(const JobOrigin& origin) {
  std::vector<std::string> texts = {Joined({"S", origin.driver, origin.source})};
  // An empty key gets no record, as AddJobText accepts only 32 hex digits.
  if (!origin.importKey.empty()) texts.push_back(Joined({"K", origin.importKey}));
  for (const OriginLayer& layer : origin.layers) {
    const std::string type = std::to_string(layer.typeIndex);
    // The layer's L record goes ahead of its R, F, C and D records, because the reader refuses
    // those for a type it has not met.
    texts.push_back(Joined({"L", type, layer.name, std::to_string(layer.geometryType), layer.fidColumn}));
    if (!layer.srsWkt.empty()) texts.push_back(Joined({"R", type, layer.srsWkt}));
    for (size_t f = 0; f < layer.fields.size(); ++f) {
      const OriginField& field = layer.fields[f];
      const std::string index = std::to_string(f);
      texts.push_back(Joined({"F", type, index, field.name, std::to_string(field.ogrType),
                              std::to_string(field.ogrSubType), std::to_string(field.width),
                              std::to_string(field.precision), field.nullable ? "1" : "0", field.defaultValue,
                              field.domainName, field.domainDescription, std::string(1, char(field.carried)),
                              std::to_string(field.definition)}));
      for (size_t c = 0; c < field.codes.size(); ++c) {
        // A code beyond the end of the descriptions gets an empty one, so the record keeps the six
        // fields the reader counts.
        texts.push_back(Joined({"C", type, index, std::to_string(c), field.codes[c],
                                c < field.descriptions.size() ? field.descriptions[c] : std::string()}));
      }
      if (field.domainKind == kRangeDomain || field.domainKind == kGlobDomain) {
        texts.push_back(Joined({"D", type, index, std::string(1, field.domainKind), field.rangeMinimum,
                                field.minimumIncluded ? "1" : "0", field.rangeMaximum,
                                field.maximumIncluded ? "1" : "0", field.glob}));
      }
    }
  }
  return texts;
}

std::vector<std::string> FeatureOriginTexts(const FeatureOrigin& feature) {
  std::vector<std::string> texts = {
      Joined({"I", feature.fid ? std::to_string(*feature.fid) : std::string("-"), IndexList(feature.nullFields)})};
  for (const auto& [field, value] : feature.hiddenValues) texts.push_back(Joined({"H", std::to_string(field), value}));
  for (const auto& [field, text] : feature.originalTexts) texts.push_back(Joined({"T", std::to_string(field), text}));
  for (const auto& [field, value] : feature.baseValues) texts.push_back(Joined({"V", std::to_string(field), value}));
  // Cuts the geometry so that each record stays under kMostTagTextBytes with its tag and keys.
  // 70000 hex characters give chunks 0 and 1 of 30000 and chunk 2 of 10000; no geometry gives no
  // record.
  for (size_t at = 0, chunk = 0; at < feature.wkbHex.size(); at += kWkbHexChunk, ++chunk) {
    texts.push_back(Joined({"G", std::to_string(chunk), feature.wkbHex.substr(at, kWkbHexChunk)}));
  }
  return texts;
}

OriginLayer* OriginReader::Layer(int typeIndex) {
  for (OriginLayer& layer : origin_.layers) {
    if (layer.typeIndex == typeIndex) return &layer;
  }
  return nullptr;
}

// Returns false so that callers can fail in one statement. The text reads, for example, "a damaged
// import record of a feature (fid)".
bool OriginReader::Damaged(const char* whose, const char* what) {
  error_ = std::string("a damaged import record") + whose + " (" + what + ")";
  return false;
}

std::optional<std::vector<std::string>> OriginReader::Open(std::string_view text, const char* whose, bool& taken) {
  bool damaged = false;
  std::optional<std::vector<std::string>> fields = Fields(text, damaged);
  // Evaluated left to right: Damaged runs, setting the error and yielding false, only when there
  // are no fields and an escape was broken.
  taken = fields || !damaged || Damaged(whose, "escape");
  return fields;
}

namespace {

// A field record's facts (name, kinds, widths, default, domain, how it is
// carried); false where a number is not one.
bool FieldFacts(const std::vector<std::string>& f, OriginField& field) {
  field.name = f[3];
  int nullable = 1;
  if (!Number(f[4], field.ogrType) || !Number(f[5], field.ogrSubType) || !Number(f[6], field.width) ||
      !Number(f[7], field.precision) || !Number(f[8], nullable) || f[12].size() != 1 ||
      !Number(f[13], field.definition)) {
    return false;
  }
  field.nullable = nullable != 0;
  field.defaultValue = f[9];
  field.domainName = f[10];
  field.domainDescription = f[11];
  field.carried = OriginCarried(f[12][0]);
  return true;
}

}  // namespace

bool OriginReader::AddJobText(std::string_view text) {
  bool taken = true;
  const std::optional<std::vector<std::string>> fields = Open(text, "", taken);
  // No fields means either passed over (true) or damaged (false); `taken` already tells which.
  if (!fields) return taken;
  auto bad = [&](const char* what) { return Damaged("", what); };
  const std::vector<std::string>& f = *fields;
  const std::string& key = f[0];
  int type = -1;
  if (key == "S" && f.size() == 3) {
    origin_.driver = f[1];
    origin_.source = f[2];
    return true;
  }
  if (key == "K" && f.size() == 2) {
    if (f[1].size() != 32 || f[1].find_first_not_of("0123456789abcdef") != std::string::npos) return bad("import key");
    origin_.importKey = f[1];
    return true;
  }
  // The remaining keys all carry the feature type in f[1]. An S or K record with the wrong number
  // of fields also ends up here or further down, and is refused.
  if (f.size() < 2 || !Number(f[1], type) || type < 0) return bad("feature type");
  if (key == "L" && f.size() == 5) {
    if (Layer(type) != nullptr) return bad("a layer twice");
    OriginLayer layer;
    layer.typeIndex = type;
    layer.name = f[2];
    if (!Number(f[3], layer.geometryType)) return bad("geometry type");
    layer.fidColumn = f[4];
    origin_.layers.push_back(std::move(layer));
    return true;
  }
  // Points into origin_.layers, which does not grow again during this call.
  OriginLayer* layer = Layer(type);
  if (layer == nullptr) return bad("a record before its layer");
  if (key == "R" && f.size() == 3) {
    layer->srsWkt = f[2];
    return true;
  }
  int index = -1;
  if (f.size() < 3 || !Number(f[2], index) || index < 0) return bad("field");
  if (key == "F" && f.size() == 14) {
    // The index must be the next free place, so a gap or repeat is refused. A field's position in
    // the vector is thereby its source index, which the feature records refer to.
    if (size_t(index) != layer->fields.size()) return bad("fields out of order");
    OriginField field;
    if (!FieldFacts(f, field)) return bad("field facts");
    // FieldFacts casts the character to OriginCarried unchecked, so values outside the enum are
    // turned away here.
    if (field.carried != OriginCarried::kText && field.carried != OriginCarried::kNumber &&
        field.carried != OriginCarried::kMenu && field.carried != OriginCarried::kHidden &&
        field.carried != OriginCarried::kDriverDefault) {
      return bad("field kind");
    }
    layer->fields.push_back(std::move(field));
    return true;
  }
  int item = -1;
  if (key == "C" && f.size() == 6 && Number(f[3], item) && size_t(index) < layer->fields.size()) {
    OriginField& field = layer->fields[size_t(index)];
    // A negative item becomes a huge size_t and fails this comparison too.
    if (size_t(item) != field.codes.size()) return bad("codes out of order");
    field.codes.push_back(f[4]);
    // Codes and descriptions grow together, and AddFieldDomain relies on their equal length.
    field.descriptions.push_back(f[5]);
    return true;
  }
  if (key == "D" && f.size() == 9 && size_t(index) < layer->fields.size()) {
    OriginField& field = layer->fields[size_t(index)];
    // A domainKind already set means a second domain for the same field, which is refused.
    if (f[3].size() != 1 || (f[3][0] != kRangeDomain && f[3][0] != kGlobDomain) || field.domainKind != 0 ||
        (f[5] != "0" && f[5] != "1") || (f[7] != "0" && f[7] != "1")) {
      return bad("domain");
    }
    field.domainKind = f[3][0];
    field.rangeMinimum = f[4];
    field.minimumIncluded = f[5] == "1";
    field.rangeMaximum = f[6];
    field.maximumIncluded = f[7] == "1";
    field.glob = f[8];
    return true;
  }
  return bad("unknown");
}

bool OriginReader::AddFeatureText(std::string_view text, FeatureOrigin& feature) {
  bool taken = true;
  const std::optional<std::vector<std::string>> fields = Open(text, " of a feature", taken);
  if (!fields) return taken;
  auto bad = [&](const char* what) { return Damaged(" of a feature", what); };
  const std::vector<std::string>& f = *fields;
  if (f[0] == "I" && f.size() == 3) {
    feature.carried = true;
    // With "-" the fid stays unset, and the export then gives the row no source fid.
    if (f[1] != "-") {
      int64_t fid = 0;
      if (!Number(f[1], fid)) return bad("fid");
      feature.fid = fid;
    }
    return ParseIndexList(f[2], feature.nullFields) ? true : bad("null fields");
  }
  int index = -1;
  if (f.size() != 3 || !Number(f[1], index) || index < 0) return bad("unknown");
  if (f[0] == "H") {
    // A later H, T or V record for the same field replaces the earlier one.
    feature.hiddenValues[index] = f[2];
  } else if (f[0] == "T") {
    feature.originalTexts[index] = f[2];
  } else if (f[0] == "V") {
    feature.baseValues[index] = f[2];
  } else if (f[0] == "G") {
    // The chunk number must match what has been gathered: chunk 2 fits only after exactly 60000
    // characters, so a missing, repeated or short earlier piece is caught.
    if (size_t(index) * kWkbHexChunk != feature.wkbHex.size()) return bad("geometry out of order");
    feature.wkbHex += f[2];
  } else {
    return bad("unknown");
  }
  return true;
}

}  // namespace ostrel::desktop
