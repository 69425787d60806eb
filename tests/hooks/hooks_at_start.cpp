// The fuzz targets and benchmarks run the program's parts without WinMain:
// they get the program's hooks as WinMain installs them, before main.
#include "app/startup/program_hooks.h"

namespace {

const bool installed = (ostrel::InstallProgramHooks(), true);

}  // namespace
