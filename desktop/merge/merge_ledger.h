// What job_merge remembers in a source of the crew's new features it
// inserted, so that merging the same job again, or an older copy of it,
// inserts nothing twice: one entry per feature, keyed by the feature's
// stable identity (NewFeatureKey), with the layer and the fid it got and
// the job it came from.
//
// A source that holds tables of its own (GeoPackage, PostGIS: any OGR
// dataset that creates layers and takes transactions) keeps them in a
// table kLedgerTable, written in the merge's own transaction; any other
// source (a Shapefile, a GeoJSON file) keeps them in a text file beside it,
// LedgerFileOf(SOURCE), which the merge writes with the source's new copy.
// The text is kLedgerFirstLine, then one entry a line: key, layer, fid and
// job separated by tabs, each escaped as the job's import records are
// (EscapeOriginField). Both are read as outside input: a damaged entry
// stops the merge with its line, never read as if whole.
#pragma once
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class GDALDataset;

namespace ostrel::desktop {

inline constexpr const char* kLedgerTable = "ostrel_merged";
inline constexpr std::string_view kLedgerFirstLine =
    "# job_merge: the crew's new features merged into this source, one a line (key, layer, fid, job).";

struct LedgerEntry {
  std::string key;
  std::string layer;
  int64_t fid = -1;
  std::string job;
};

// A key is the import's key (32 hex digits), '/', then printable text
// without tabs or line ends: false for anything else.
bool IsLedgerKey(std::string_view key);

// The file beside a source without tables: "hydrants.shp" ->
// "hydrants.shp.ostrel_merged.txt".
std::filesystem::path LedgerFileOf(const std::filesystem::path& source);

// The text of entries, and its reading back; false with the line and what
// is wrong in `error`.
std::string LedgerText(const std::vector<LedgerEntry>& entries);
bool ReadLedgerText(std::string_view text, std::vector<LedgerEntry>& entries, std::string& error);

// The ledger of a source that holds tables: its table read (none there:
// nothing), and the entries added written, the table made when missing.
// False with what is wrong.
bool ReadLedgerLayer(GDALDataset& dataset, std::vector<LedgerEntry>& entries, std::string& error);
bool WriteLedgerLayer(GDALDataset& dataset, const std::vector<LedgerEntry>& added, std::string& error);
// The ledger file beside a source (none there: nothing), its entries
// added to `entries`; false with the error naming the file.
bool ReadLedgerFile(const std::filesystem::path& file, std::vector<LedgerEntry>& entries, std::string& error);

}  // namespace ostrel::desktop
