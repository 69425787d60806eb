// The data-collection screens' entry fields over values from job files and
// feature libraries: the numeric attribute field made from any limits,
// decimals and value, the offsets' three-digit and the grid spacing's
// four-digit texts of any stored value, the number read back from any field
// text, and the job list's extension test of any file name. The input: three 8-byte
// doubles (minimum, maximum, value), a 16-bit decimals count, then the text
// of a field.
#include <cstdint>
#include <cstring>
#include <string>

#include "screens/gis/feature/feature_offset_screen.h"
#include "screens/gis/feature/gis_screen_common.h"
#include "screens/gis/start/job_file_list_screen.h"
#include "screens/gis/feature/numeric_attribute_screen.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

double TakeDouble(ostrel::fuzz::InputCursor& in) {
  uint8_t bytes[8];
  for (uint8_t& b : bytes) b = in.Byte();
  double value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::InputCursor in(data, size);
  const double minimum = TakeDouble(in), maximum = TakeDouble(in), value = TakeDouble(in);
  const int decimals = (in.Byte() << 8) | in.Byte();

  const NumericEntryFormat format = MakeNumericEntryFormat(minimum, maximum, decimals);
  fuzz::Check(format.width >= 1 && format.width <= NumericEntryFormat::kMostWidth, "field width");
  fuzz::Check(format.mask.size() == size_t(format.width), "mask as wide as the field");
  const std::string text = FormatNumericEntry(format, value);
  fuzz::Check(text.size() == format.mask.size(), "text as wide as its mask");
  ReadEntryNumber(text.c_str());

  bool clamped = false;
  fuzz::Check(ThreeDigitText(value, &clamped).size() == 3, "three digits");
  fuzz::Check(ThreeDigitText(minimum * maximum, nullptr).size() == 3, "three digits");
  fuzz::Check(DigitsText(value * 3.2808399, 4, nullptr).size() == 4, "four digits");

  const std::string field(in.Rest().substr(0, 19));
  ReadEntryNumber(field.c_str());
  HasJobFileExtension(field.c_str(), "QVJ");
  return 0;
}
