// The house-number block and the address message from a street's texts as
// the map database hands them on (number texts, city, state, zip, each
// already cut to its field): every label, mask and number stays within its
// field, a plain number's fraction within 0..1, the message within 30
// characters.
#include <cstdint>
#include <cstring>
#include <string>

#include "screens/waypoints/search/house_number_block.h"
#include "tests/fuzz/support/fuzz_world.h"

namespace {

template <size_t N>
void Fill(char (&field)[N], std::string_view text) {
  const size_t n = std::min(text.size(), N - 1);
  std::memcpy(field, text.data(), n);
  field[n] = 0;
}

ostrel::AddressSideTexts Side(ostrel::fuzz::InputCursor& in) {
  ostrel::AddressSideTexts side;
  Fill(side.first, in.Part());
  Fill(side.second, in.Part());
  Fill(side.city, in.Part());
  Fill(side.state, in.Part());
  Fill(side.zip, in.Part());
  return side;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace ostrel;
  fuzz::InputCursor in(data, size);
  const uint16_t second = in.Byte() & 1;
  const AddressSideTexts a = Side(in), b = Side(in);
  const std::string word(in.Part()), entered(in.Part()), street(in.Part().substr(0, 31));
  const bool inside = (in.Byte() & 1) != 0;
  HouseNumberBlock block;
  block.numberEntered = !entered.empty();
  Fill(block.number, entered);
  BuildHouseNumberBlock(a, b, second, word.c_str(), [inside](const char*) { return inside; }, block);
  fuzz::Check(std::strlen(block.numberLabel) < sizeof block.numberLabel, "number label within its field");
  fuzz::Check(std::strlen(block.blockLabel) < sizeof block.blockLabel, "block label within its field");
  fuzz::Check(std::strlen(block.mask) < sizeof block.mask, "mask within its field");
  fuzz::Check(std::strlen(block.number) < sizeof block.number, "number within its field");
  const double t = PlainNumberFraction(block, entered.c_str());
  fuzz::Check(t >= 0 && t <= 1, "a fraction along the street");
  char message[kAddressMessageChars + 1];
  ComposeAddressMessage(block.number, street.c_str(), a, b, second, message);
  fuzz::Check(std::strlen(message) <= kAddressMessageChars, "the message within 30 characters");
  return 0;
}
