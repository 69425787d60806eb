#include "desktop/merge/merge_ledger.h"

#include <charconv>

#include "desktop/common/split_fields.h"
#include "desktop/export/job_origin.h"

namespace ostrel::desktop {

bool IsLedgerKey(std::string_view key) {
  if (key.size() < 34 || key[32] != '/') return false;
  if (key.substr(0, 32).find_first_not_of("0123456789abcdef") != std::string_view::npos) return false;
  for (char c : key.substr(33)) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;
  }
  return true;
}

std::filesystem::path LedgerFileOf(const std::filesystem::path& source) {
  std::filesystem::path file = source;
  file += ".ostrel_merged.txt";
  return file;
}

std::string LedgerText(const std::vector<LedgerEntry>& entries) {
  std::string text(kLedgerFirstLine);
  text += '\n';
  for (const LedgerEntry& entry : entries) {
    text += EscapeOriginField(entry.key) + '\t' + EscapeOriginField(entry.layer) + '\t' + std::to_string(entry.fid) +
            '\t' + EscapeOriginField(entry.job) + '\n';
  }
  return text;
}

bool ReadLedgerText(std::string_view text, std::vector<LedgerEntry>& entries, std::string& error) {
  entries.clear();
  if (text.substr(0, kLedgerFirstLine.size()) != kLedgerFirstLine ||
      (text.size() > kLedgerFirstLine.size() && text[kLedgerFirstLine.size()] != '\n')) {
    error = "its first line is not job_merge's";
    return false;
  }
  if (text.empty() || text.back() != '\n') {
    error = "it is cut short (no line end at its end)";
    return false;
  }
  text.remove_prefix(std::min(text.size(), kLedgerFirstLine.size() + 1));
  text.remove_suffix(text.empty() ? 0 : 1);
  size_t line = 1;
  if (text.empty()) return true;
  for (std::string_view row : SplitFields(text, '\n')) {
    ++line;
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
    if (parts[2].empty() || ec != std::errc() || end != parts[2].data() + parts[2].size() || fid < 0) {
      return bad("not a fid");
    }
    entries.push_back({std::move(*key), std::move(*layer), fid, std::move(*job)});
  }
  return true;
}

}  // namespace ostrel::desktop
