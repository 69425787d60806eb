// The two entries that start data collection, full-screen text entries:
//
// JobNameScreen ("Job Name", at most 8 characters) is preset with the first
// free default name ("JOB1", "JOB2" ...). ENTER or OK takes the name when it
// is made of letters and digits ("Invalid file name." otherwise) and its
// job file does not exist yet ("File ... already exists."), then the list
// of feature libraries opens for the new job.
//
// SiteIdScreen ("Site ID", at most 4 characters) is preset with the survey
// site ID. ENTER or OK takes an ID of letters and digits (anything else is
// refused without a word) as the survey site ID and the raw-data site name,
// starts the reference station, and puts the satellite status page in place
// of the navigation page beneath.
//
// In both a single trailing '_' is dropped and an empty text is ignored;
// ESC closes without change.
#pragma once
#include <string>

#include "ui/entry/text_entry_dialog.h"

namespace ostrel {

class JobNameScreen : public TextEntryDialog {
 public:
  static constexpr int kMaxLength = 8;

  // The caller adds the screen to the desktop.
  JobNameScreen();
  int Message(const gui::GuiMessage& message) override;

 private:
  void Accept();
};

class SiteIdScreen : public TextEntryDialog {
 public:
  static constexpr int kMaxLength = 4;

  // The caller adds the screen to the desktop.
  SiteIdScreen();
  int Message(const gui::GuiMessage& message) override;

 private:
  void Accept();
};

enum class EntryNameCheck { kEmpty, kInvalid, kValid };

// The name an entry delivers: a single trailing '_' dropped, then at most
// maxLength characters, each a digit or an ASCII letter. `name` receives the
// name when it is valid.
EntryNameCheck CheckEntryName(const char* text, int maxLength, std::string& name);

}  // namespace ostrel
