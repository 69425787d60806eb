// A device root whose registry lists the serial ports a test gives it, each
// mapped to a host device (usually a pseudo-terminal's slave side).
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

struct RegistryPort {
  std::string name;  // NAME, as the registry spells it
  std::string driverKey;
  std::string hostPath;
};

class PortRegistryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    savedRoot_ = storage::DeviceRoot();
    storage::SetDeviceRoot(root_.Path());
  }
  void TearDown() override { storage::SetDeviceRoot(savedRoot_); }

  void WriteRegistry(const std::vector<RegistryPort>& ports) {
    std::string text = "# test registry\n";
    int index = 1;
    for (const RegistryPort& p : ports) {
      std::string key = "DRIVERS\\ACTIVE\\" + std::to_string(index++) + "\\";
      text += key + "NAME = " + p.name + "\n";
      if (!p.driverKey.empty()) text += key + "KEY = " + p.driverKey + "\n";
      text += key + "HostPath = " + p.hostPath + "\n";
    }
    root_.WriteFile("registry.txt", text);
  }

  TestRoot root_;
  std::filesystem::path savedRoot_;
};

}  // namespace ostrel::testing
