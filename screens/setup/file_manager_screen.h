// The file manager of one storage root (0 internal memory, 2 SD card). So
// far only its frame stands: a "File Manager" screen that keeps its root
// and the row to select, and closes on ESC. The caller adds it to the
// desktop.
#pragma once
#include "ui/titled_screen.h"

namespace ostrel {

class FileManagerScreen : public TitledScreen {
 public:
  // The second argument is not used.
  FileManagerScreen(int storageRoot, int unused, int selectRow);
  int StorageRoot() const { return storageRoot_; }
  int SelectRow() const { return selectRow_; }

 private:
  int storageRoot_;
  int selectRow_;
};

}  // namespace ostrel
