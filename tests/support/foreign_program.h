// The build's own programs in a cross build: the test programs run under
// qemu-user (CTest starts them under it and names it in
// OSTREL_TEST_EMULATOR), and a program of the build that a test starts (the
// receiver emulator, make_demo_root, the test program again) is one of the
// target's too, which the host's kernel cannot run by itself. Elsewhere
// (no emulator named) these start programs as they are.
#pragma once
#include <spawn.h>
#include <sys/types.h>

#include <string>

namespace ostrel::testing {

// The emulator the test program runs under, or null in a native build.
const char* TestEmulator();

// A shell command's start for a program of the build at `path`: the path
// quoted, behind the emulator in a cross build.
std::string BuildProgramCommand(const std::string& path);

// execv of argv[0], under the emulator when it is a program of the target
// (an ELF file for the machine this test program is built for) in a cross
// build. Returns only when the exec failed.
void ExecProgram(char* const argv[]);

// posix_spawn of `path` in the same way. Returns posix_spawn's error.
int SpawnProgram(pid_t* pid, const char* path, const posix_spawn_file_actions_t* actions, char* const argv[],
                 char* const envp[]);

// Under the emulator a test program cannot exec a program of the target
// itself (qemu-user without the kernel's binfmt_misc: the exec fails):
// GoogleTest's threadsafe death tests, which run the test program again
// from the start, and the program's restart, which execs the program,
// cannot run there. The reason such a test skips with, or empty.
std::string SelfExecMissingUnderEmulator();

// Under the emulator the target's `library` (a shared object's name) is
// not installed: the reason a test that needs it skips with, or empty in a
// native build or where it loads. (SDL2's runtime could be installed for
// the target, but the emulated suites run headless.)
std::string LibraryMissingUnderEmulator(const char* library);

// Under the emulator the target's GDAL is not there (its runtime cannot be
// installed beside the host's), so raster maps do not open: the reason a
// raster test skips there, or empty in a native build (where GDAL must
// load, and a test that needs it fails without it).
std::string GdalMissingUnderEmulator();

}  // namespace ostrel::testing
