// The survey's control points ("ctrlpnt.dat") and recent site descriptions
// ("sitedesc.dat") as a PC may copy them onto the device: the input is both
// files; each table is read, checked, saved and read back unchanged.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "gis/survey/control_points.h"
#include "gis/survey/site_descriptions.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

using namespace ostrel;

// Visits every slot, not just the used ones, so that a gap or a leftover behind the count is found
// too.
std::vector<std::string> ControlPointLines() {
  const int count = CountControlPoints();
  fuzz::Check(count >= 0 && count <= kControlPoints, "at most 100 control points");
  std::vector<std::string> lines;
  for (int i = 0; i < kControlPoints; ++i) {
    const ControlPointRecord& r = GetControlPoint(i);
    fuzz::Check(strnlen(r.siteId, sizeof r.siteId) <= kControlPointIdChars, "an ID of at most 4 characters");
    fuzz::Check(strnlen(r.description, sizeof r.description) <= kControlPointDescriptionChars,
                "a description of at most 20 characters");
    // With a count of 3, slots 0 to 2 must have an ID and all later ones must be empty.
    fuzz::Check((r.siteId[0] != '\0') == (i < count), "the used records come first");
    if (i < count) lines.push_back(std::string(r.siteId) + "|" + r.description);
  }
  return lines;
}

std::vector<std::string> DescriptionLines() {
  LoadSiteDescriptions();
  const int count = CountSiteDescriptions();
  fuzz::Check(count >= 0 && count <= kSiteDescriptions, "at most 100 descriptions");
  std::vector<std::string> lines;
  for (int i = 0; i < kSiteDescriptions; ++i) {
    const char* text = GetSiteDescription(i);
    // Without a NUL in the buffer strnlen returns the full size, which fails the strict
    // comparison.
    fuzz::Check(strnlen(text, kSiteDescriptionSize) < kSiteDescriptionSize, "a terminated description");
    fuzz::Check((text[0] != '\0') == (i < count), "the texts come first");
    if (i < count) lines.emplace_back(text);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::TestRoot& world = fuzz::World();
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  world.WriteFile("DaVadero/ctrlpnt.dat", bytes);
  world.WriteFile("DaVadero/sitedesc.dat", bytes);
  // The tables outlast a call, so they are reset once the new files are in place; otherwise
  // records of the previous input could be judged.
  ResetControlPoints();
  ResetSiteDescriptions();
  const std::vector<std::string> points = ControlPointLines();
  const std::vector<std::string> descriptions = DescriptionLines();
  fuzz::Check(SaveControlPoints() == kStorageOk && SaveSiteDescriptions() == kStorageOk, "the tables are saved");
  // Forgets the tables in memory, so that the second reading has to come from the saved files.
  ResetControlPoints();
  ResetSiteDescriptions();
  // Compares two readings, not the input bytes: the first read may cut or drop input, but what it
  // kept must survive saving.
  fuzz::Check(ControlPointLines() == points, "the saved control points read back unchanged");
  fuzz::Check(DescriptionLines() == descriptions, "the saved descriptions read back unchanged");
  return 0;
}
