// A map set's configuration in its text form: the input's parts, separated
// by NUL bytes, are the main file "lay_info.ini", the POI file "poi.ini", an
// additional map "detail.ini", "add_maps.cfg" and a word list "prefix.lst",
// all in one container (missing parts are empty files); every
// map-configuration reader and the map-set loader run over them.
#include <array>
#include <cstdint>
#include <string>

#include "desktop/mapwrite/container_writer.h"
#include "tests/fuzz/support/fuzz_map_config.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  constexpr std::array<const char*, 5> kFiles = {"lay_info.ini", "poi.ini", "detail.ini", "add_maps.cfg",
                                                 "prefix.lst"};
  std::string_view input = fuzz::AsText(data, size);
  mapwrite::ContainerWriter container;
  for (size_t k = 0; k < kFiles.size(); ++k) {
    // The last part keeps its NUL bytes.
    const size_t nul = k + 1 < kFiles.size() ? input.find('\0') : std::string_view::npos;
    container.Add(kFiles[k], std::string(input.substr(0, nul)));
    input = nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1);
  }
  if (fuzz::MountContainer(container.Bytes())) fuzz::ReadWholeMapConfig();
  return 0;
}
