/*
 * Stores and reads back the record of inserted features in two forms, a table inside the source or
 * a text file beside it. LedgerText and ReadLedgerText are each other's inverse, and
 * ReadLedgerFile puts file access and a size limit around the latter. Both ways of reading pass
 * each key through IsLedgerKey and stop at the first bad entry. ReadLedgerLayer and ReadLedgerFile
 * append to the caller's list, while ReadLedgerText replaces it. A ledger that does not exist yet
 * reads as success with nothing added.
 */
#include "desktop/merge/merge_ledger.h"

#include <charconv>
#include <fstream>
#include <memory>
#include <system_error>

#include <gdal_priv.h>
#include <ogr_feature.h>
#include <ogrsf_frmts.h>

#include "desktop/common/gdal_scope.h"
#include "desktop/common/split_fields.h"
#include "desktop/export/job_origin.h"

namespace ostrel::desktop {

bool IsLedgerKey(std::string_view key) {
  // 34 is the 32 digits, the slash and at least one character after it, so a key that ends at its
  // slash is refused.
  if (key.size() < 34 || key[32] != '/') return false;
  // Lower case only: the same digits in capitals would be another key when compared as text.
  if (key.substr(0, 32).find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  for (char c : key.substr(33)) {
    // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative there,
    // count as below 0x20 and be refused.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::filesystem::path LedgerFileOf(const std::filesystem::path& source) {
  std::filesystem::path file = source;
  // += adds to the file name and keeps its extension, so "hydrants.shp" and "hydrants.geojson" in
  // one folder have separate ledgers.
  file += ".ostrel_merged.txt";
  return file;
}

std::string LedgerText(const std::vector<LedgerEntry>& entries) {
  std::string text(kLedgerFirstLine);
  text += '\n';
  for (const LedgerEntry& entry : entries) {
    // The texts are escaped because a raw tab or line end in a layer or job name would shift the
    // fields. The last entry gets its line end too, which ReadLedgerText needs to tell a whole
    // file from a cut one.
    text += EscapeOriginField(entry.key) + '\t' + EscapeOriginField(entry.layer) + '\t' + std::to_string(entry.fid) +
            '\t' + EscapeOriginField(entry.job) + '\n';
  }
  return text;
}

// Gives all entries or none: whatever was in `entries` is dropped first, and a bad line empties it
// again.
bool ReadLedgerText(std::string_view text, std::vector<LedgerEntry>& entries, std::string& error) {
  entries.clear();
  // The character after the first line must be a line end, so a longer line that merely begins the
  // same is refused.
  if (text.substr(0, kLedgerFirstLine.size()) != kLedgerFirstLine ||
      (text.size() > kLedgerFirstLine.size() && text[kLedgerFirstLine.size()] != '\n')) {
    error = "its first line is not job_merge's";
    return false;
  }
  // Each line is written with its line end, so a text without one at its end lost its tail, and
  // its last fid could be a shortened number that still parses.
  if (text.empty() || text.back() != '\n') {
    error = "it is cut short (no line end at its end)";
    return false;
  }
  text.remove_prefix(std::min(text.size(), kLedgerFirstLine.size() + 1));
  // Drops the final line end, which would otherwise split off an empty row after the last entry
  // and fail as "not four fields".
  text.remove_suffix(text.empty() ? 0 : 1);
  size_t line = 1;
  if (text.empty()) return true;
  for (std::string_view row : SplitFields(text, '\n')) {
    ++line;
    // Returns false so that each check can set the message, empty the list and leave in one
    // statement.
    auto bad = [&](const char* what) {
      error = "line " + std::to_string(line) + ": " + what;
      entries.clear();
      return false;
    };
    std::vector<std::string_view> parts = SplitFields(row, '\t');
    if (parts.size() != 4) return bad("not four fields");
    std::optional<std::string> key = UnescapeOriginField(parts[0]), layer = UnescapeOriginField(parts[1]),
                               job = UnescapeOriginField(parts[3]);
    if (!key || !layer || !job) return bad("a damaged escape");
    if (!IsLedgerKey(*key)) return bad("not a feature's key");
    int64_t fid = -1;
    auto [end, ec] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), fid);
    // from_chars stops at the first character it cannot use: "12x" gives 12 with `end` at the x
    // and is refused. A number too large sets ec, and a minus sign parses but fails the last test.
    if (parts[2].empty() || ec != std::errc() || end != parts[2].data() + parts[2].size() || fid < 0) {
      return bad("not a fid");
    }
    entries.push_back({std::move(*key), std::move(*layer), fid, std::move(*job)});
  }
  return true;
}

namespace fs = std::filesystem;

// Appends row by row, so after false `entries` may hold the rows before the bad one and must not
// be used.
bool ReadLedgerLayer(GDALDataset& dataset, std::vector<LedgerEntry>& entries, std::string& error) {
  OGRLayer* layer = dataset.GetLayerByName(kLedgerTable);
  if (layer == nullptr) return true;
  OGRFeatureDefn* defn = layer->GetLayerDefn();
  // Columns are found by name, so their order in the table does not matter; a missing one gives
  // -1.
  const int key = defn->GetFieldIndex("key"), name = defn->GetFieldIndex("layer"), fid = defn->GetFieldIndex("fid"),
            job = defn->GetFieldIndex("job");
  if (key < 0 || name < 0 || fid < 0 || job < 0) {
    error = "its table " + std::string(kLedgerTable) + " is not job_merge's (it lacks key, layer, fid or job)";
    return false;
  }
  layer->ResetReading();
  // GetNextFeature hands over ownership of each feature; the unique_ptr frees the previous one as
  // it takes the next, and null ends the loop.
  for (std::unique_ptr<OGRFeature> row(layer->GetNextFeature()); row; row.reset(layer->GetNextFeature())) {
    const std::string text = row->GetFieldAsString(key);
    if (!IsLedgerKey(text)) {
      error = "its table " + std::string(kLedgerTable) + " holds a key that is not a feature's (fid " +
              std::to_string(row->GetFID()) + ")";
      return false;
    }
    entries.push_back({text, row->GetFieldAsString(name), row->GetFieldAsInteger64(fid), row->GetFieldAsString(job)});
  }
  return true;
}

// Runs inside the caller's transaction and neither starts nor commits one, so the entries stand or
// fall with the features they record.
bool WriteLedgerLayer(GDALDataset& dataset, const std::vector<LedgerEntry>& added, std::string& error) {
  // With nothing to record, a source without the table is not given an empty one.
  if (added.empty()) return true;
  OGRLayer* layer = dataset.GetLayerByName(kLedgerTable);
  if (layer == nullptr) {
    // Its own key column, so that "fid" is the feature's in its layer.
    const char* options[] = {"FID=entry", "DESCRIPTION=job_merge: the crew's new features merged into this source",
                             nullptr};
    layer = dataset.CreateLayer(kLedgerTable, nullptr, wkbNone, const_cast<char**>(options));
    // `made` is tested before each use of `layer`, so a failed CreateLayer skips the fields
    // instead of going through a null pointer.
    bool made = layer != nullptr;
    for (auto [name, type] : {std::pair{"key", OFTString}, std::pair{"layer", OFTString},
                              std::pair{"fid", OFTInteger64}, std::pair{"job", OFTString}}) {
      OGRFieldDefn field(name, type);
      made = made && layer->CreateField(&field) == OGRERR_NONE;
    }
    if (!made) {
      error = std::string("cannot make the table ") + kLedgerTable + QuietGdal::LastMessageTail();
      return false;
    }
  }
  for (const LedgerEntry& entry : added) {
    OGRFeature row(layer->GetLayerDefn());
    row.SetField("key", entry.key.c_str());
    row.SetField("layer", entry.layer.c_str());
    row.SetField("fid", GIntBig(entry.fid));
    row.SetField("job", entry.job.c_str());
    if (layer->CreateFeature(&row) != OGRERR_NONE) {
      error = std::string("cannot write the table ") + kLedgerTable + QuietGdal::LastMessageTail();
      return false;
    }
  }
  return true;
}

bool ReadLedgerFile(const fs::path& file, std::vector<LedgerEntry>& entries, std::string& error) {
  std::error_code ec;
  if (!fs::exists(file, ec)) return true;
  const uintmax_t size = fs::file_size(file, ec);
  // The limit is 256 MiB, checked before the text is allocated, so a huge file under this name
  // cannot exhaust memory.
  if (ec || size > 256u * 1024 * 1024) {
    error = file.string() + " cannot be read" + (ec ? ": " + ec.message() : std::string(" (larger than a ledger)"));
    return false;
  }
  // Binary, so that the bytes read match the size asked for and no line end is translated.
  std::ifstream in(file, std::ios::binary);
  std::string text(size_t(size), '\0');
  // Fails when fewer bytes come than the size promised, as when the file shrank in between.
  if (!in.read(text.data(), std::streamsize(size))) {
    error = file.string() + " cannot be read";
    return false;
  }
  std::string why;
  // A list of its own, because ReadLedgerText empties the one it is given; the caller's entries
  // stay as they were on failure.
  std::vector<LedgerEntry> read;
  if (!ReadLedgerText(text, read, why)) {
    error = file.string() + " is damaged (" + why + "): nothing merged";
    return false;
  }
  entries.insert(entries.end(), read.begin(), read.end());
  return true;
}

}  // namespace ostrel::desktop
