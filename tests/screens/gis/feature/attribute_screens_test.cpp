// The attribute value screens through the real kit: the numeric field's
// width, sign and mask from the limits (bounded for any limits), its range
// check (a refused value keeps its leading zeros), ESC re-testing the old
// value, and the menu choice.
#include <gtest/gtest.h>

#include <limits>
#include <ostream>
#include <vector>

#include "screens/gis/feature/attribute_choice_screen.h"
#include "screens/gis/feature/numeric_attribute_screen.h"
#include "tests/screens/gis/gis_screen_kit.h"
#include "ui/base/standard_fonts.h"

namespace ostrel::testing {
namespace {

// Checks how numeric and menu attribute values are edited, from the field format worked out of the
// limits to the value stored at the end. The FieldCase rows exercise the format alone, without a
// screen. The numeric screen tests share a fixture holding the definition and the value:
// OpenNumber fills both and puts a new screen on the desktop, Run feeds it keys, and the test then
// reads the value, the field text and the top window. A closed screen shows as a null TopAs, a
// refusal as the same screen still on top.
struct FieldCase {
  double minimum;
  double maximum;
  int decimals;
  double value;
  int width;
  std::string mask;
  std::string text;
};

// GoogleTest names a failing case by this, not by its bytes (the padding
// and unused buffers among them are set by nobody).
void PrintTo(const FieldCase& c, std::ostream* os) {
  *os << c.value << " in [" << c.minimum << ", " << c.maximum << "], " << c.decimals << " decimals -> \"" << c.text << "\"";
}

class NumericFieldTable : public ::testing::TestWithParam<FieldCase> {};

TEST_P(NumericFieldTable, WidthMaskAndTextFollowTheLimits) {
  const FieldCase& c = GetParam();
  const NumericEntryFormat f = MakeNumericEntryFormat(c.minimum, c.maximum, c.decimals);
  EXPECT_EQ(f.width, c.width);
  EXPECT_EQ(f.mask, c.mask);
  // The cap counts every character, the sign and the decimal point included.
  EXPECT_LE(f.width, 19);
  EXPECT_EQ(int(f.mask.size()), f.width);
  const std::string text = FormatNumericEntry(f, c.value);
  EXPECT_EQ(text, c.text);
  EXPECT_EQ(text.size(), f.mask.size());
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// In the masks t is the sign position, n a digit and s the decimal point. Limits -10 to 100 with
// one decimal take a sign, three digits for 100, the point and one digit: 1 + 3 + 1 + 1 = 6. The
// value -7.25 is exact in binary, so it is a tie, and it comes out as the even -007.2. For 1e12
// the sign, 13 digits and the point leave room for 4 of the 9 decimals.
INSTANTIATE_TEST_SUITE_P(
    Limits, NumericFieldTable,
    ::testing::Values(
        FieldCase{-10, 100, 1, 5, 6, "tnnnsn", "+005.0"},
        FieldCase{-10, 100, 1, -7.25, 6, "tnnnsn", "-007.2"},
        FieldCase{0, 99, 0, 42, 2, "nn", "42"},
        FieldCase{0, 0, 0, 0, 1, "n", "0"},             // log10(0) has no value
        FieldCase{0, 0.5, 2, 0.25, 4, "nsnn", "0.25"},  // limits below 1: one digit
        FieldCase{kNaN, kNaN, 0, 3, 1, "n", "3"},
        FieldCase{0, 4, 0, 1, 1, "n", "1"},
        FieldCase{0, 16, 0, 2, 2, "nn", "02"},
        FieldCase{0, 99, 0, 500, 2, "nn", "99"},      // more than the field holds
        FieldCase{0, 99, 0, -5, 2, "nn", "00"},       // no sign position
        FieldCase{0, 99, 0, kNaN, 2, "nn", "00"},
        FieldCase{-99, 99, 0, -500, 3, "tnn", "-99"},
        // Wide limits: decimals go first, then digits, to stay within 19.
        FieldCase{-1e12, 1e12, 9, 1, 19, "tnnnnnnnnnnnnnsnnnn", "+0000000000001.0000"},
        FieldCase{0, 1e300, 4, 7, 19, "nnnnnnnnnnnnnnnnnnn", "0000000000000000007"},
        FieldCase{-kInf, kInf, 65535, 1e30, 19, "tnnnnnnnnnnnnnnnnnn", "+999999999999999999"}));

class AttributeScreensTest : public GisScreenTest {
 protected:
  // Kept in the fixture because the screen gets the address of the value and writes to it during
  // later keys, long after OpenNumber has returned.
  NumericAttributeDefinition definition_;
  NumericAttributeValue value_;

  NumericAttributeScreen* OpenNumber(double minimum, double maximum, int decimals, double value) {
    definition_.SetName("Depth");
    definition_.minimum = minimum;
    definition_.maximum = maximum;
    definition_.decimals = uint16_t(decimals);
    value_.value = value;
    auto* screen = new NumericAttributeScreen(definition_, &value_);
    desktop_->Add(screen, true);
    return screen;
  }
  static int Char(char c) { return c; }
};

TEST_F(AttributeScreensTest, ANumberInRangeIsStoredAndOneOutsideIsRefusedWithTheRange) {
  NumericAttributeScreen* screen = OpenNumber(0, 4, 0, 1);
  EXPECT_TRUE(screen->Field()->IsEditing());
  EXPECT_STREQ(screen->Caption()->Text(), "Attribute Value");
  EXPECT_STREQ(screen->Field()->Text(), "1");
  // '7' is typed and refused with the range; ENTER on the field edits again.
  Run({'7', gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Error|Please enter|a number|in a range|0|4")) << (shown_.empty() ? "" : shown_.back());
  EXPECT_EQ(value_.value, 1.0);
  ASSERT_EQ(TopAs<NumericAttributeScreen>(), screen);
  EXPECT_FALSE(screen->Field()->IsEditing());
  // The refusal left the field idle, so the first ENTER starts editing, '3' replaces the digit and
  // the last ENTER stores it and closes the screen.
  Run({gui::kKeyEnter, '3', gui::kKeyEnter});
  EXPECT_EQ(value_.value, 3.0);
  EXPECT_EQ(TopAs<NumericAttributeScreen>(), nullptr);
}

TEST_F(AttributeScreensTest, ARefusedValueStaysInTheFieldWithItsLeadingZeros) {
  // The maximum of 50 gives two whole digits, so 5 is typed as 0 and 5. With one decimal the keys
  // 0, 5, 0 fill "05.0": the point is stepped over, not typed.
  const struct {
    int decimals;
    const char* start;
    std::vector<Input> typed;
    const char* refused;
  } cases[] = {{0, "20", {'0', '5'}, "05"}, {1, "20.0", {'0', '5', '0'}, "05.0"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.decimals);
    NumericAttributeScreen* screen = OpenNumber(10, 50, c.decimals, 20);
    ASSERT_STREQ(screen->Field()->Text(), c.start);
    std::vector<Input> keys = c.typed;
    keys.push_back(gui::kKeyEnter);
    keys.push_back(gui::kKeyEnter);
    Run(keys);
    EXPECT_TRUE(Showed("in a range")) << "5 is refused";
    ASSERT_EQ(TopAs<NumericAttributeScreen>(), screen);
    EXPECT_FALSE(screen->Field()->IsEditing());
    EXPECT_STREQ(screen->Field()->Text(), c.refused) << "as the field writes its values";
    EXPECT_EQ(value_.value, 20.0);
    // The refused screen is still open; it goes before the next case refills the definition and
    // the value it works on.
    screen->Destroy();
  }
}

TEST_F(AttributeScreensTest, TheLimitsShowWithTheDecimalsInTheRefusal) {
  OpenNumber(-10, 100, 1, 5);
  // The right arrow moves on from the sign to the digits. 2, 0, 0 replace the whole digits and
  // leave the decimal at 0, so -200.0 is tested against the minimum of -10.
  Run({'-', gui::kKeyRight, '2', '0', '0', gui::kKeyEnter, gui::kKeyEnter});
  EXPECT_TRUE(Showed("in a range|-10.0|100.0")) << (shown_.empty() ? "" : shown_.back());
  EXPECT_EQ(value_.value, 5.0);
}

TEST_F(AttributeScreensTest, ASignedValueIsTypedWithItsSign) {
  NumericAttributeScreen* screen = OpenNumber(-10, 100, 1, 5);
  EXPECT_STREQ(screen->Field()->Text(), "+005.0");
  // The four digits spread over the mask as 007.2, with the minus already in the sign position.
  Run({'-', gui::kKeyRight, '0', '0', '7', '2', gui::kKeyEnter});
  EXPECT_EQ(value_.value, -7.2);
}

TEST_F(AttributeScreensTest, HundredCannotBeTypedIntoTwoDigits) {
  NumericAttributeScreen* screen = OpenNumber(0, 99, 0, 0);
  // A maximum of 99 makes the field two digits wide, so the third key cannot make it 100.
  Run({'1', '0', '0'});
  EXPECT_STREQ(screen->Field()->Text(), "10");
  Run({gui::kKeyEnter});
  EXPECT_EQ(value_.value, 10.0);
}

TEST_F(AttributeScreensTest, EscRestoresTheOldValueAndTestsItAgain) {
  OpenNumber(0, 4, 0, 2);
  Run({'3', gui::kKeyEsc});
  EXPECT_EQ(value_.value, 2.0) << "the old value stored again";
  EXPECT_EQ(TopAs<NumericAttributeScreen>(), nullptr);

  // An old value outside the range is reported.
  NumericAttributeScreen* screen = OpenNumber(0, 4, 0, 9);
  // Cleared so that the text matched below can only come from this ESC.
  shown_.clear();
  Run({gui::kKeyEsc, gui::kKeyEnter});
  EXPECT_TRUE(Showed("Please enter|a number|in a range|0|4"));
  // The out-of-range 9 is reported, yet it is neither replaced nor moved to a limit, and the
  // screen stays open.
  EXPECT_EQ(value_.value, 9.0);
  EXPECT_EQ(TopAs<NumericAttributeScreen>(), screen);
  // ESC reaching the idle screen closes it without change.
  Run({gui::kKeyEsc});
  EXPECT_EQ(TopAs<NumericAttributeScreen>(), nullptr);
  EXPECT_EQ(value_.value, 9.0);
}

TEST_F(AttributeScreensTest, TheChoiceStoresTheSelectedItemOrMinusOneWithoutItems) {
  MenuAttributeDefinition menu;
  menu.SetName("Pavement");
  for (const char* item : {"Asphalt", "Concrete", "Gravel", "Dirt"}) menu.AddItem(item);
  MenuAttributeValue value;
  value.index = 2;
  auto* screen = new AttributeChoiceScreen(menu, &value);
  desktop_->Add(screen, true);
  EXPECT_EQ(RowTexts(screen->List()), (std::vector<std::string>{"Asphalt", "Concrete", "Gravel", "Dirt"}));
  EXPECT_EQ(screen->SelectedIndex(), 2);
  EXPECT_TRUE(ShowsText(gui::GuiRect(0, 0, 239, 60), "Pavement", DefaultTextFont()));
  Run({gui::kKeyDown, gui::kKeyEsc});
  EXPECT_EQ(value.index, 2) << "ESC changes nothing";

  value.index = -1;
  screen = new AttributeChoiceScreen(menu, &value);
  desktop_->Add(screen, true);
  EXPECT_EQ(screen->SelectedIndex(), 0) << "a negative index selects the top row";
  // Up from the top row wraps round to the last one, Dirt, whose index is 3.
  Run({gui::kKeyUp, gui::kKeyEnter});
  EXPECT_EQ(value.index, 3);

  // The value still holds 3 from the previous choice, so the -1 found afterwards was written by
  // ENTER on the empty list.
  MenuAttributeDefinition empty;
  screen = new AttributeChoiceScreen(empty, &value);
  desktop_->Add(screen, true);
  Run({gui::kKeyEnter});
  EXPECT_EQ(value.index, -1);
  EXPECT_EQ(TopAs<AttributeChoiceScreen>(), nullptr);
}

}  // namespace
}  // namespace ostrel::testing
