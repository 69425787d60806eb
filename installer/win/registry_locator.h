// Finds the Windows CE application manager through its App Paths entry in
// HKEY_LOCAL_MACHINE: the native registry view first, then the 32-bit one.
#pragma once
#include "installer/core/install_plan.h"

namespace ostrel::installer {

class RegistryLocator : public ApplicationManagerLocator {
 public:
  // The default value of the key, a string (an expandable one expanded) of
  // fewer than MAX_PATH characters; a longer or non-string value counts as
  // absent.
  std::optional<std::wstring> Find() const override;
};

}  // namespace ostrel::installer
