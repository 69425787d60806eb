/*
 * Prepares the start and puts its first window on the desktop. The settings store carries requests
 * over from the previous run: a pending job to reopen and the startup mode, each reset once acted
 * on.
 */
#include "app/startup/first_screen.h"

#include <string>

#include "frame/settings/settings_store.h"
#include "app/startup/startup_screens.h"
#include "frame/storage/storage_paths.h"
#include "gis/job/job_file.h"
#include "navigation/track/fix_pipeline.h"

namespace ostrel {
namespace {

constexpr int32_t kStartupModeRestart = 2;
constexpr int kModeSkipSdCheck = 5;
constexpr int32_t kDataStorageCard = 1;

}  // namespace

void ShowFirstScreen(gui::GuiDesktop* desktop, int mode) {
  ResetTripComputer();
  if (mode != kModeSkipSdCheck && ReadSetting(setting::DataStorage) == kDataStorageCard &&
      !StorageRootExists(kStorageRootCard))
    SetNoSdCardFlag(true);
  // The job chosen for this start (with its detail map) before a restart.
  std::string pendingJob = ReadSettingText(setting::PendingJobFile);
  if (!pendingJob.empty()) {
    OpenJob(pendingJob);
    WriteSettingText(setting::PendingJobFile, "");
  }
  // Without a desktop StartupMode is left alone, so a stored 2 still counts at the next call.
  if (!desktop) return;
  if (ReadSetting(setting::StartupMode) == kStartupModeRestart) {
    WriteSetting(setting::StartupMode, int32_t{0});
    desktop->Add(new RestartScreen, false);
  } else {
    desktop->Add(new SplashScreen, false);
  }
}

}  // namespace ostrel
