// An icon set file (".ics") in a map container: loaded as the base map's set,
// then every icon (up to 64) fetched with its image and mask.
#include <cstdint>
#include <string>

#include "desktop/mapwrite/container_writer.h"
#include "mapdb/config/icons/icon_set.h"
#include "mapdb/containers/container_files.h"
#include "platform/gui/core/display.h"
#include "tests/fuzz/support/fuzz_world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  const std::string set(fuzz::AsText(data, size));
  if (!fuzz::MountContainer(mapwrite::ContainerWriter().Add("bbmp4bit.ics", set).Bytes())) return 0;
  if (LoadIconSet(kBaseIconSet, "bbmp4bit.ics")) {
    const int32_t count = GetIconSet(kBaseIconSet)->Count();
    for (int32_t n = -1; n <= count && n < 64; ++n) {
      IconDescriptor descriptor{};
      gui::GuiBitmap image, mask;
      if (!LoadIconSetIcon(kBaseIconSet, n, &descriptor, &image, &mask)) continue;
      fuzz::Check(image.pixels.size() == size_t(image.width) * image.height, "an image holds its pixels");
    }
  }
  CloseIconSets();
  CloseMapContainers();
  return 0;
}
