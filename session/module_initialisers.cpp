/*
 * Runs a fixed table of start-up steps, recording each name and passing each step the current load
 * result. The LoadMemoryDat step sets that result in a file-level flag, which the later name index
 * step reads through its parameter and the caller receives at the end. The flag is shared by all
 * runs, so two runs must not overlap.
 */
#include "session/module_initialisers.h"

#include "comm/pclink/pc_link_worker.h"
#include "frame/device/device_hooks.h"
#include "frame/device/memory_dat.h"
#include "session/program_steps.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "frame/language/ui_language.h"
#include "frame/language/ui_messages.h"
#include "frame/settings/warm_start.h"
#include "frame/base/status_flags.h"
#include "frame/texts/text_ids.h"
#include "geodesy/datums/user_datum_store.h"
#include "geodesy/grids/user_grid_store.h"
#include "navigation/almanac/gps_clock_reset.h"
#include "navigation/state/navigation_state.h"
#include "navigation/stores/store_validation.h"
#include "navigation/stores/waypoint_name_index.h"

namespace ostrel {
namespace {

// The result of loading MEMORY.DAT, between step 2 and the caller.
bool memoryDatLoaded = false;

// Order matters: the name index can be rebuilt only after the load, and the user grid check
// fetches a UI message, so LoadUiMessages comes before it. The lambdas capture nothing, as a plain
// function pointer requires, which is why the load result lives outside them.
constexpr ModuleInitialiser kInitialisers[] = {
    {"StorageInitHook", [](bool) { StorageInitHook(); }},
    {"LoadMemoryDat", [](bool) { memoryDatLoaded = MemoryDatWasLoaded(LoadMemoryDat()); }},
    {"WaypointNameIndex::Rebuild",
     [](bool loaded) {
       if (loaded) WaypointNameIndex::Rebuild();
     }},
    {"ApplyLanguageSetting", [](bool) { ApplyLanguageSetting(); }},
    {"LoadUiMessages", [](bool) { LoadUiMessages(); }},
    // The program's fonts (set by the program's hooks; a tool draws nothing).
    {"ApplyLanguageFonts", [](bool) { RunLanguageFontsStep(); }},
    {"ValidateSettingsBlock", [](bool) { ValidateSettingsBlock(0); }},
    {"InitNavigationState", [](bool) { InitNavigationState(0); }},
    {"WaypointStore::Validate", [](bool) { waypoint_store::Validate(0); }},
    {"WaypointMessageStore::Validate", [](bool) { waypoint_message_store::Validate(0); }},
    {"AlmanacStore::Validate", [](bool) { almanac_store::Validate(0); }},
    {"ResetGpsClock", [](bool) { ResetGpsClock(1); }},
    {"InitStatusFlags", [](bool) { InitStatusFlags(); }},
    {"ResetTransferState", [](bool) { ResetTransferState(1); }},
    {"UserDatumStore::Validate", [](bool) { UserDatumStore::Validate(0); }},
    {"ModuleInitHook", [](bool) { ModuleInitHook(0); }},
    {"UserGridStore::Validate", [](bool) { UserGridStore::Validate(0, GetUiMessage(text::kEnterUserGrid)); }},
    {"SetWarmStartMarker", [](bool) { SetWarmStartMarker(1); }},
};

}  // namespace

// The span views the constant table itself, so it stays valid for the whole run of the program.
std::span<const ModuleInitialiser> ModuleInitialisers() { return kInitialisers; }

bool RunModuleInitialisers() {
  // Clears the result of an earlier run, so the step ahead of the load does not see it.
  memoryDatLoaded = false;
  for (const ModuleInitialiser& step : kInitialisers) {
    RecordProgramStep(step.name);
    // The flag is read afresh for each step: StorageInitHook gets false, and steps after
    // LoadMemoryDat get its outcome. A failed load does not stop the loop; the remaining steps
    // still run.
    step.run(memoryDatLoaded);
  }
  return memoryDatLoaded;
}

}  // namespace ostrel
