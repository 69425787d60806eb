/*
 * Turns a storage error into a message box, and puts that box between the prepare and commit steps
 * of a raw site occupation.
 */
#include "screens/gis/survey/survey_file_error.h"

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "gis/raw/raw_recording.h"
#include "ui/dialogs/message_box.h"

namespace ostrel {
namespace {


}  // namespace

void ShowSurveyFileError(StorageError error) {
  if (error == kStorageOk) return;
  const TextId text = error == kStorageShortWrite ? text::kErrorWritingNotEnoughSpace : text::kErrorWritingGeneralError;
  ShowMessageBox(GetUiMessage(text), GetUiMessage(text::kFileError), nullptr, kBoxUntilKey);
}

void OccupyRawSite(const char* site, bool inb) {
  const RawSiteOccupation occupation = PrepareRawSiteOccupation(site, inb);
  ShowSurveyFileError(occupation.controlPoints);
  // The commit runs even when the control points could not be saved, so a storage error does not
  // stop the occupation.
  CommitRawSiteOccupation(occupation);
}

}  // namespace ostrel
