// The host options of the device program.
#include <gtest/gtest.h>

#include "platform/host/host_options.h"

namespace {

using ostrel::host::HostOptions;
using ostrel::host::ParseHostOptions;

// Runs the option parser on argument lists written out in the tests. Parse puts a program name in
// front, because the parser takes the arguments as main gets them and does not treat the first as
// an option. The tests then look at the filled options after a success, or at the message after a
// refusal.
bool Parse(std::vector<const char*> args, HostOptions& o, std::string& error) {
  args.insert(args.begin(), "ostrel");
  return ParseHostOptions(int(args.size()), args.data(), o, error);
}

TEST(HostOptions, DefaultsAndEveryOption) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_EQ(o.root, "device");
  EXPECT_EQ(o.shots, "shots");
  EXPECT_FALSE(o.headless);
  EXPECT_TRUE(o.script.empty());
  EXPECT_TRUE(o.checkTexts.empty());
  ASSERT_TRUE(Parse({"--root", "/tmp/r", "--headless", "--script", "s.txt", "--shots", "out", "--check-texts",
                     "fit.txt"},
                    o, error));
  EXPECT_EQ(o.root, "/tmp/r");
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.script, "s.txt");
  EXPECT_EQ(o.shots, "out");
  EXPECT_EQ(o.checkTexts, "fit.txt");
  EXPECT_FALSE(o.help);
  ASSERT_TRUE(Parse({"--help"}, o, error));
  EXPECT_TRUE(o.help);
}

TEST(HostOptions, UnknownOptionsAndMissingValuesAreErrors) {
  HostOptions o;
  std::string error;
  EXPECT_FALSE(Parse({"--verbose"}, o, error));
  EXPECT_EQ(error, "unknown option --verbose");
  EXPECT_FALSE(Parse({"--root"}, o, error));
  EXPECT_EQ(error, "--root needs a value");
  // An empty value is refused with the same message as an absent one.
  EXPECT_FALSE(Parse({"--script", ""}, o, error));
  EXPECT_EQ(error, "--script needs a value");
  EXPECT_FALSE(Parse({"--check-texts"}, o, error));
  EXPECT_EQ(error, "--check-texts needs a value");
  EXPECT_FALSE(Parse({"stray"}, o, error));
}

// --clock: a UTC moment, to the second; anything else is refused by name.
TEST(HostOptions, ClockTakesAUtcMomentOnly) {
  HostOptions o;
  std::string error;
  ASSERT_TRUE(Parse({}, o, error));
  EXPECT_FALSE(o.clockStartMs.has_value());
  // Times count from 1970, so no accepted row is negative and -1 is free to mark a refusal. The
  // epoch itself gives 0 and must be accepted, hence the test for >= 0 below.
  const struct {
    const char* text;
    int64_t ms;  // -1: refused
  } cases[] = {
      {"2026-06-01T09:30:00Z", 1780306200000},  {"1970-01-01T00:00:00Z", 0},
      {"2040-02-29T23:59:59Z", 2214172799000},  {"2041-02-29T00:00:00Z", -1},  // no leap day
      {"2026-06-01T24:00:00Z", -1},             {"2026-06-01 09:30:00Z", -1},
      {"2026-06-01T09:30:00", -1},              {"2026-06-01T09:30:00Z+", -1},
      {"2026-6-01T09:30:00Z", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const bool parsed = Parse({"--clock", c.text}, o, error);
    ASSERT_EQ(parsed, c.ms >= 0) << error;
    if (parsed) {
      EXPECT_EQ(o.clockStartMs, c.ms);
    } else {
      // The string is reused from row to row; looking for this row's own text also rules out a
      // message left by an earlier one.
      EXPECT_NE(error.find(c.text), std::string::npos) << error;
    }
  }
}

}  // namespace
