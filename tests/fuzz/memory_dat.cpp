// MEMORY.DAT as found on the internal storage at start-up: loaded, then every
// store validates what it was given, as the start-up order does.
#include <cstdint>
#include <string>

#include "frame/device/memory_dat.h"
#include "frame/settings/settings_store.h"
#include "session/module_initialisers.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::World().WriteFile("DaVadero/MEMORY.DAT", std::string(fuzz::AsText(data, size)));
  ResetSettingsToFactory();
  RunModuleInitialisers();
  return 0;
}
