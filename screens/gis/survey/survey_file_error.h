// The survey files' error box: the survey screens show it when
// "ctrlpnt.dat" or "sitedesc.dat" could not be written (the survey engine
// only reports the failure).
#pragma once
#include "frame/storage/storage_files.h"

namespace ostrel {

// The file-error box (no owner, kBoxUntilKey): "not enough space" for
// kStorageShortWrite, the general error for any other failure; nothing for
// kStorageOk.
void ShowSurveyFileError(StorageError error);

// The raw recording's site occupation (SetRawSiteOccupation), with the
// file-error box between its two steps when adding the site to the control
// points could not be saved.
void OccupyRawSite(const char* site, bool inb);

}  // namespace ostrel
