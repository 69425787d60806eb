// The search by name: one keystroke of the name dialog's type-ahead over a
// street table of 100,000 names (a letter that goes on a name, and one that
// begins none, so the type-ahead retries with the shorter prefix, up to its
// bound), and the
// worst fill of the point-of-interest name list: a subcategory of 10 names
// spread evenly over a category of 20,000 (not dense, so the first fill
// reads the whole category). Milliseconds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "mapdb/config/mapset/map_set_config.h"
#include "mapdb/config/mapset/name_table.h"
#include "mapdb/search/attribute_database.h"
#include "mapview/view/map_set.h"
#include "platform/gui/text/builtin_fonts.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/controls/gui_text_item.h"
#include "screens/waypoints/find/find_by_name_dialog.h"
#include "screens/waypoints/search/poi_name_list.h"
#include "bench/base_map_mount.h"
#include "bench/screen_kit.h"
#include "bench/street_names.h"
// The fixture writers of the tests, built into this program.
#include "desktop/mapwrite/attribute_db_writer.h"
#include "desktop/mapwrite/container_writer.h"

namespace {

using namespace ostrel;
using namespace ostrel::mapwrite;

constexpr int kStreetNames = 100000;
constexpr int kPoiNames = 20000, kSubcategories = 50, kSparseNames = 10;
constexpr uint8_t kPoiGroup = 0, kStreetGroup = 1;

using bench::StreetName;

// The screen kit with Arial 16 as the default text font.
struct Kit : bench::ScreenKit {
  Kit() { gui::SetDefaultTextFont(gui::BuiltInFont(gui::BuiltInFontId::kBArial16)); }
};

// The current map set over the fixture database; kept to the end of the
// run (the engine's databases stay open with it).
bool MountFixture() {
  static bool mounted = false;
  if (mounted) return true;
  AttributeDbWriter w("bench");
  NameIndexWriter& poi = w.AddPoiTable();
  poi.AddRange(0, {1});
  const uint32_t others = (kPoiNames - kSparseNames) / (kSubcategories - 1);
  for (int c = 0; c < kSubcategories; ++c)
    poi.AddCategory(0, uint8_t(c), "Category " + std::to_string(c), {1, 0}, c == 0 ? kSparseNames : others);
  // Subcategory 0 holds every 2000th name of the name order.
  for (int k = 0; k < kPoiNames; ++k) {
    const bool sparse = k % (kPoiNames / kSparseNames) == 0;
    poi.AddName(0, sparse ? 0 : 1 + k % (kSubcategories - 1), StreetName(k), uint32_t(k + 1), 0);
  }
  PlainTableWriter& streets = w.AddPlainTable({});
  for (int n = 0; n < kStreetNames; ++n) streets.AddRecord(StreetName(n), n + 1, 1, 0);
  w.Finish();
  ContainerWriter container;
  for (const auto& [name, bytes] : w.Files()) container.Add(name, bytes);
  if (!bench::MountBaseMapContainer(container.Bytes())) return false;

  auto* set = new MapSet();
  set->NameTables.reset(new NameTable[2]);
  set->NameTableCount = 2;
  for (uint16_t t = 0; t < 2; ++t) {
    set->NameTables[t].TableIndex = t;
    set->NameTables[t].DatabaseIndex = 0;
  }
  MapDatabaseInfo info;
  info.Name = "bench";
  info.PoiIndex = 0;
  AttributeDatabaseSources sources;
  sources.Names = "bench";
  sources.NameTables = std::span<NameTable>(set->NameTables.get(), 2);
  sources.NameTableCount = 2;
  sources.Databases.push_back(info);
  set->AttributeDb = new AttributeDatabase(sources);
  if (!set->AttributeDb->IsReady()) return false;
  SetCurrentMapSet(set);
  mounted = true;
  return true;
}

// One keystroke: the field holds the typed text, the caret behind its last
// letter, and the dialog hears that the text changed.
void Keystroke(benchmark::State& state, const char* typed) {
  Kit kit;
  if (!MountFixture()) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  FindByNameDialog dialog(kStreetGroup, "Streets", 16, nullptr, 255, 255, 0);
  if (dialog.MatchFound() == 0) {
    state.SkipWithError("no names");
    return;
  }
  const gui::GuiMessage changed(gui::SignalType(TextEntryDialog::kEditFieldId, gui::kSignalTextChanged));
  const int8_t caret = int8_t(std::string(typed).size());
  for (auto _ : state) {
    dialog.EditField()->SetText(typed);
    dialog.EditField()->MoveCursorTo(caret);
    dialog.Message(changed);
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_TypeAheadKeystrokeOnAName(benchmark::State& state) { Keystroke(state, "MAPLE O"); }
BENCHMARK(BM_TypeAheadKeystrokeOnAName)->Unit(benchmark::kMillisecond);

void BM_TypeAheadKeystrokeWithOneRetry(benchmark::State& state) { Keystroke(state, "MAPLE Q"); }
BENCHMARK(BM_TypeAheadKeystrokeWithOneRetry)->Unit(benchmark::kMillisecond);

// No name begins with Q: every retry fails and the typed text stays.
void BM_TypeAheadKeystrokeWithAllRetries(benchmark::State& state) { Keystroke(state, "QQ"); }
BENCHMARK(BM_TypeAheadKeystrokeWithAllRetries)->Unit(benchmark::kMillisecond);

void BM_PoiNameListWorstSubcategoryFill(benchmark::State& state) {
  Kit kit;
  if (!MountFixture()) {
    state.SkipWithError("fixture database did not open");
    return;
  }
  PoiNameList::PollInterrupt = nullptr;
  for (auto _ : state) {
    PoiNameList list(gui::GuiRect(0, 20, 239, 263), "", 1, 0, kPoiGroup, 0, 0, 0);
    if (list.RowCount() != kSparseNames || list.Dense()) {
      state.SkipWithError(("the subcategory did not fill as planned: " + std::to_string(list.RowCount()) + " rows, count " + std::to_string(list.CategoryCount()) + "/" + std::to_string(list.SubcategoryCount())).c_str());
      return;
    }
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}
BENCHMARK(BM_PoiNameListWorstSubcategoryFill)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
