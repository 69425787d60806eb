// The install step up to the start of the application manager: find the
// manager, make the folder beside it, write the package's files there and
// build the command line. What it cannot do ends in one message box, named by
// the string-table entry and the caption it is shown with.
#pragma once
#include <optional>
#include <string>

#include "installer/core/installer_resources.h"
#include "installer/core/resource_files.h"

namespace ostrel::installer {

// Where the Windows CE application manager is installed on this PC.
class ApplicationManagerLocator {
 public:
  virtual ~ApplicationManagerLocator() = default;
  // The manager's full path, or nothing when it is not registered.
  virtual std::optional<std::wstring> Find() const = 0;
};

struct InstallPlan {
  // 0 when the files are written and the manager is to be started; else the
  // string-table entry of the message.
  int message = 0;
  // Caption of the message: the install folder, or empty for the caption
  // entry "Setup".
  std::wstring caption;
  std::wstring manager_path;  // the program to start
  std::wstring command_line;  // its command line (quoted path, blank, quoted argument)
};

InstallPlan PrepareInstall(const ResourceSource& resources, const ApplicationManagerLocator& locator,
                           FileSink& files);

}  // namespace ostrel::installer
