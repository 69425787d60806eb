// The host options of the device program.
#include <gtest/gtest.h>

#include "platform/host/host_options.h"

namespace {

using ostrel::host::HostOptions;
using ostrel::host::ParseHostOptions;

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
  EXPECT_FALSE(Parse({"--script", ""}, o, error));
  EXPECT_EQ(error, "--script needs a value");
  EXPECT_FALSE(Parse({"--check-texts"}, o, error));
  EXPECT_EQ(error, "--check-texts needs a value");
  EXPECT_FALSE(Parse({"stray"}, o, error));
}

}  // namespace
