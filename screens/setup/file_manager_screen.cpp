/*
 * A titled frame that keeps the storage root and row it is given for its two getters.
 */
#include "screens/setup/file_manager_screen.h"

#include "frame/language/ui_messages.h"

namespace ostrel {
namespace {
constexpr int kMsgFileManager = 1026;
}  // namespace

FileManagerScreen::FileManagerScreen(int storageRoot, int, int selectRow)
    : TitledScreen(GetUiMessage(kMsgFileManager), false), storageRoot_(storageRoot), selectRow_(selectRow) {}

}  // namespace ostrel
