// The resources of the running program (setup.exe) as a ResourceSource.
#pragma once
#include <windows.h>

#include "installer/core/installer_resources.h"

namespace ostrel::installer {

class ModuleResources : public ResourceSource {
 public:
  explicit ModuleResources(HINSTANCE module) : module_(module) {}
  std::optional<std::span<const unsigned char>> Find(int type, int id) const override;
  // Narrow texts are in the ANSI code page.
  std::wstring Widen(std::string_view narrow) const override;

 private:
  HINSTANCE module_;
};

}  // namespace ostrel::installer
