// The installer's file calls on the Windows file system.
#pragma once
#include "installer/core/resource_files.h"

namespace ostrel::installer {

class WinFileSink : public FileSink {
 public:
  bool MakeFolder(const std::wstring& path) override;
  bool WriteWhole(const std::wstring& path, std::span<const unsigned char> bytes) override;
  bool Replace(const std::wstring& from, const std::wstring& to) override;
  void Remove(const std::wstring& path) override;
};

}  // namespace ostrel::installer
