// A device root with a card, the factory settings and no open containers;
// containers written with ContainerWriter are attached directly.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "desktop/mapwrite/container_writer.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_files.h"
#include "mapdb/containers/container_files.h"
#include "mapdb/containers/container_subfiles.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_root.h"

namespace ostrel {

class ContainerFixture : public ::testing::Test {
 protected:
  ContainerFixture() : root_(true) {
    storage::SetDeviceRoot(root_.Path());
    ResetSettingsToFactory();
    CloseMapContainers();
    ContainerErrno() = 0;
  }
  ~ContainerFixture() override { CloseMapContainers(); }

  std::filesystem::path Folder(int root) const { return root == 2 ? root_.Card() : root_.Internal(); }
  void Put(int root, const std::string& name, const std::string& bytes) {
    root_.WriteFile((root == 2 ? "SD Card/" : "DaVadero/") + name, bytes);
  }
  // Opens the file as container 0 or 1, as the start-up opener would.
  bool Attach(int container, const std::string& name, int root = 0) {
    ContainerFileState& state = GetContainerFileState(container);
    state.stream = StorageOpenRead(name, root);
    if (state.stream == nullptr) return false;
    state.open = true;
    state.size = uint32_t(std::filesystem::file_size(Folder(root) / name));
    return LoadContainerDirectory(container);
  }
  bool AttachBytes(int container, const std::string& bytes, const std::string& name = "t.vkx") {
    Put(0, name, bytes);
    return Attach(container, name, 0);
  }

  ostrel::testing::TestRoot root_;
};

}  // namespace ostrel
