// A map's configuration in its scrambled binary form. The input: one byte of
// flags, then the plain image of the main file "lay_info.dat" (its length a
// big-endian 16-bit word in front of it) and the plain image of the POI file
// "poi.dat" (the rest). With flag bit 0 the checksum word of each image is
// recomputed first, so mutations reach past the checksum; both images are
// scrambled into one container and every map-configuration reader runs.
#include <cstdint>
#include <string>

#include "desktop/mapwrite/container_writer.h"
#include "desktop/mapwrite/dat_config_writer.h"
#include "tests/fuzz/support/fuzz_map_config.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  using mapwrite::DatConfigWriter;
  fuzz::InputCursor in(data, size);
  const bool seal = (in.Byte() & 1) != 0;
  std::string main(in.Part());
  std::string poi(in.Rest());
  for (std::string* image : {&main, &poi}) {
    if (seal && image->size() >= 12) DatConfigWriter::Seal(*image);
    *image = DatConfigWriter::Scramble(*image);
  }
  if (fuzz::MountContainer(mapwrite::ContainerWriter().Add("lay_info.dat", main).Add("poi.dat", poi).Bytes()))
    fuzz::ReadWholeMapConfig();
  return 0;
}
