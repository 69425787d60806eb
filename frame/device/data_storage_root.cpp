#include "frame/device/data_storage_root.h"

#include "frame/device/alarms.h"
#include "frame/settings/settings_store.h"
#include "frame/storage/storage_paths.h"

namespace ostrel {

int GetStorageRoot() {
  if (ReadSetting(setting::DataStorage) != 1) return kStorageRootInternal;
  if (StorageRootExists(kStorageRootCard)) return kStorageRootCard;
  // The settings reach MEMORY.DAT with its next save.
  WriteSetting(setting::DataStorage, int32_t(0));
  ShowNoSdCardAlarm();
  return kStorageRootInternal;
}

}  // namespace ostrel
