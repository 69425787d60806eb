// A map's configuration in its text form: the input is the main file
// "lay_info.ini" up to the first NUL byte and the POI file "poi.ini" after
// it, both in one container; every map-configuration reader runs over them.
#include <cstdint>
#include <string>

#include "tests/fuzz/support/fuzz_map_config.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/container_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  const std::string_view input = fuzz::AsText(data, size);
  const size_t nul = input.find('\0');
  const std::string main(input.substr(0, nul));
  const std::string poi(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));
  if (fuzz::MountContainer(testing::ContainerWriter().Add("lay_info.ini", main).Add("poi.ini", poi).Bytes()))
    fuzz::ReadWholeMapConfig();
  return 0;
}
