/*
 * Draws the free share of the storage that holds the data. For the card it is free space against
 * the total; for internal storage it is free space against free space plus the raw-data files,
 * whose summed size is cached between draws. Each calculation also sets capacity_, the whole that
 * its percentage refers to.
 */
#include "screens/gis/survey/storage_gauge.h"

#include <algorithm>
#include <string_view>

#include "frame/base/compare_no_case.h"
#include "frame/language/ui_messages.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_paths.h"
#include "frame/storage/storage_space.h"
#include "frame/texts/text_ids.h"
#include "frame/window/tick_counter.h"
#include "frame/device/data_storage_root.h"
#include "platform/storage/dos_attributes.h"
#include "geodesy/digits/digit_readers.h"

namespace ostrel {
namespace {

constexpr int kStorageGaugeWidth = 118;
constexpr int kStorageBarSpan = 109;  // pixels from the frame's left edge at 100 %
constexpr std::string_view kSecondMapFile = "SECNDMAP.DAT";
// The file sizes are summed again after this many periodic steps (700 ms).
constexpr int32_t kRawBytesLifetime = 4 * 256;

// A raw-data file: reference-station files begin with 'R', a job's carry the
// extensions R00 to R99.
bool IsRawDataFile(std::string_view name) {
  // This test is for a capital 'R' alone, while the extension may have either case. "SITE.r07"
  // counts; "SITE.R7" does not, its extension being too short.
  if (!name.empty() && name.front() == 'R') return true;
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = name.substr(dot + 1);
  return extension.size() == 3 && (extension[0] == 'R' || extension[0] == 'r') && IsDigit(extension[1]) &&
         IsDigit(extension[2]);
}

int Percent(double part, double whole) {
  // Written as a negated comparison, this also catches a NaN, and it prevents a division by zero.
  if (!(whole > 0.0)) return 0;
  return std::clamp(int(part / whole * 100.0 + 0.5), 0, 100);
}

}  // namespace

StorageGauge::StorageGauge(gui::GuiPoint origin) : SurveyGauge(origin, kStorageGaugeWidth, false) {}

uint64_t StorageGauge::RawDataBytes() {
  const uint32_t now = ReadTickCounter();
  // The signed difference survives a wrap of the counter: from 0xFFFFFF00 to 0x100 is 512 steps,
  // still within the lifetime.
  if (rawBytesKnown_ && int32_t(now - rawBytesTick_) < kRawBytesLifetime) return rawBytes_;
  uint64_t sum = 0;
  StorageWalk walk;
  FileEntry entry{};
  // The first pass starts the walk and later ones continue it; any result but kStorageOk ends it,
  // and the sum so far is cached.
  for (bool first = true; StorageFindInternalEntry(walk, entry, first) == kStorageOk; first = false) {
    if (entry.attributes & storage::kAttributeDirectory) continue;
    const std::string_view name(entry.name);
    if (IsRawDataFile(name) || CompareNoCase(name, kSecondMapFile) == 0) sum += entry.size;
  }
  rawBytes_ = sum;
  rawBytesTick_ = now;
  rawBytesKnown_ = true;
  return sum;
}

int StorageGauge::InternalFreePercent() {
  uint64_t total = 0;
  uint64_t free = 0;
  if (!GetDiskSpace(kStorageRootInternal, total, free)) {
    capacity_ = 0.0;
    return 0;
  }
  // Other files are left out of the whole: 30 MB free and 10 MB of raw data show as 75 %.
  capacity_ = double(free) + double(RawDataBytes());
  return Percent(double(free), capacity_);
}

int StorageGauge::FreePercent() { return FreePercentOn(GetStorageRoot()); }

int StorageGauge::FreePercentOn(int root) {
  // Any root but the card is measured as internal storage.
  if (root != kStorageRootCard) return InternalFreePercent();
  uint64_t total = 0;
  uint64_t free = 0;
  const bool known = GetDiskSpace(kStorageRootCard, total, free);
  capacity_ = known ? double(total) : 0.0;
  return known ? Percent(double(free), capacity_) : 0;
}

void StorageGauge::DrawContent(gui::GuiDisplay& display) {
  Outline(display, 4, 4, 113, 28);
  // The root is read once, so the bar and the card label describe the same storage.
  const int root = GetStorageRoot();
  const int percent = FreePercentOn(root);
  // 75 % gives a bar 81 pixels wide ending at x 85; 100 % reaches the frame's right edge at 113.
  if (percent > 0) Fill(display, 4, 4, 4 + percent * kStorageBarSpan / 100, 28, kGaugeColour);
  if (root == kStorageRootCard) DrawCentredLabel(display, GetUiMessage(text::kSdCard));
}

}  // namespace ostrel
