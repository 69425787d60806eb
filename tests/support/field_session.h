// A crew's session on a job of a device root, with the program's own job
// engine, for the tests of the desktop tools that bring a job to the field
// and back: the job opened as the program opens it, a feature reopened and
// edited, a point logged at a fix. Header only: the support library itself
// links no program library.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

#include "gis/job/attribute_values.h"
#include "gis/job/feature_engine.h"
#include "gis/job/feature_values.h"
#include "gis/job/job_file.h"
#include "gis/job/job_state.h"
#include "gis/logging/gis_logging.h"
#include "platform/storage/device_root.h"
#include "tests/support/test_fix.h"

namespace ostrel::testing {

// The job open for writing while the object lives, closed when it goes.
class FieldSession {
 public:
  FieldSession(const std::filesystem::path& root, const std::string& job) {
    storage::SetDeviceRoot(root);
    ResetJobState();
    ok_ = OpenJob(job) && ReopenJobFile();
  }
  ~FieldSession() { CloseJob(true); }
  FieldSession(const FieldSession&) = delete;
  FieldSession& operator=(const FieldSession&) = delete;

  bool Ok() const { return ok_; }
  JobDocument& Document() { return GetJobDocument(); }

  // The entry reopened, `edit` given its values, finished.
  bool Edit(uint16_t entry, const std::function<void(AttributeValueList&)>& edit) {
    if (entry >= Document().entries.Count() || !ResumeFeature(&Document().entries[entry])) return false;
    {
      JobModelGuard lock;
      edit(GetFeatureSlot(GetJobState().level).values);
    }
    return FinishFeature(false);
  }

  // A point of the type logged at the fix, `edit` given its values.
  bool LogPoint(int type, double latitude, double longitude, const std::function<void(AttributeValueList&)>& edit) {
    StoreTestFix(latitude, longitude, 1000.0 + ++logged_, 2300);
    if (!StartFeature(type, false) || !BeginFeatureLogging()) return false;
    LogFixToJob();
    {
      JobModelGuard lock;
      edit(GetFeatureSlot(GetJobState().level).values);
    }
    return FinishFeature(false);
  }

 private:
  bool ok_ = false;
  int logged_ = 0;
};

}  // namespace ostrel::testing
