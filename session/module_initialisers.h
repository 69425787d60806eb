// The module initialisers that bring the persistent state into memory at
// start-up, in a fixed order: MEMORY.DAT first, then the language, then each
// store's own check (which resets a damaged store), and last the warm-start
// marker that lets the state be saved again. Each step is recorded as a
// program step under its name.
#pragma once
#include <span>

namespace ostrel {

struct ModuleInitialiser {
  const char* name;
  // memoryDatLoaded: whether MEMORY.DAT brought the stores back.
  void (*run)(bool memoryDatLoaded);
};

std::span<const ModuleInitialiser> ModuleInitialisers();

// Runs them all; true when MEMORY.DAT was loaded (a file that is present
// but unusable counts as not loaded).
bool RunModuleInitialisers();

}  // namespace ostrel
