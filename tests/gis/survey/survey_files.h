// The survey support files on a fresh device root: empty control points and
// site descriptions, the real storage and power status at the start and the
// end, and helpers for the files on the internal memory.
#pragma once
#include <filesystem>
#include <optional>
#include <string>

#include "gis/survey/control_points.h"
#include "gis/survey/site_descriptions.h"
#include "gis/survey/survey_text_file.h"
#include "platform/storage/device_root.h"
#include "platform/storage/volume_space.h"
#include "platform/win/power.h"
#include "tests/support/test_root.h"

namespace ostrel::testing {

class SurveyFiles {
 protected:
  SurveyFiles() {
    storage::SetDeviceRoot(root_.Path());
    ResetSurvey();
  }
  ~SurveyFiles() { ResetSurvey(); }

  static void ResetSurvey() {
    ResetControlPoints();
    ResetSiteDescriptions();
    SetSurveyFileWriteForTesting(nullptr);
    win::ClearPowerStatusOverride();
    storage::SetVolumeSpaceForTesting(std::nullopt);
  }

  void WriteInternal(const std::string& name, const std::string& bytes) const {
    root_.WriteFile(std::filesystem::path("DaVadero") / name, bytes);
  }
  std::string ReadInternal(const std::string& name) const {
    return root_.ReadFile(std::filesystem::path("DaVadero") / name);
  }
  bool InternalExists(const std::string& name) const {
    return std::filesystem::exists(root_.Internal() / name);
  }

  TestRoot root_;
};

}  // namespace ostrel::testing
