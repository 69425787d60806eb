// The fuzz targets and benchmarks run the program's parts without WinMain:
// they get the program's hooks as WinMain installs them, before main. A
// store that MEMORY.DAT could not carry stops the program before it runs, as
// it stops the program (told on standard error).
#include <cstdlib>

#include "app/startup/program_hooks.h"

namespace {

const bool installed = ostrel::InstallProgramHooks() || (std::abort(), false);

}  // namespace
