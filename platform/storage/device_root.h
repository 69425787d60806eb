// The host folder that stands for the device's file system: it holds
// "DaVadero" (internal flash), "SD Card" (the card, present when the folder
// exists) and registry.txt. Set once at start-up (ostrel --root) or by a test.
#pragma once
#include <filesystem>

namespace ostrel::storage {

void SetDeviceRoot(const std::filesystem::path& root);
// The device root; "./device" until set.
std::filesystem::path DeviceRoot();

}  // namespace ostrel::storage
