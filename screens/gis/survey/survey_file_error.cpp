#include "screens/gis/survey/survey_file_error.h"

#include "frame/language/ui_messages.h"
#include "gis/raw/raw_recording.h"
#include "ui/dialogs/message_box.h"

namespace ostrel {
namespace {

constexpr int kMsgNotEnoughSpace = 1077;
constexpr int kMsgFileErrorTitle = 1078;
constexpr int kMsgGeneralWriteError = 1079;
constexpr int kBoxTimeout = 10000;

}  // namespace

void ShowSurveyFileError(StorageError error) {
  if (error == kStorageOk) return;
  const int text = error == kStorageShortWrite ? kMsgNotEnoughSpace : kMsgGeneralWriteError;
  ShowMessageBox(GetUiMessage(text), GetUiMessage(kMsgFileErrorTitle), nullptr, kBoxTimeout);
}

void OccupyRawSite(const char* site, bool inb) {
  const RawSiteOccupation occupation = PrepareRawSiteOccupation(site, inb);
  ShowSurveyFileError(occupation.controlPoints);
  CommitRawSiteOccupation(occupation);
}

}  // namespace ostrel
