/*
 * Turns the installer's folder, write, move and delete requests into Win32 calls, reporting
 * success as a bool for all but deletion, whose result is dropped.
 */
#include "installer/win/win_file_sink.h"

#include <windows.h>

#include <algorithm>

namespace ostrel::installer {

bool WinFileSink::MakeFolder(const std::wstring& path) {
  if (CreateDirectoryW(path.c_str(), nullptr)) return true;
  if (GetLastError() != ERROR_ALREADY_EXISTS) return false;
  // The name may be taken by a file.
  DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool WinFileSink::WriteWhole(const std::wstring& path, std::span<const unsigned char> bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  bool written = true;
  size_t offset = 0;
  while (written && offset < bytes.size()) {
    // WriteFile counts in a DWORD, so a size_t length goes out in pieces of at most 1 MiB; 2.5 MiB
    // takes three writes. Empty input skips the loop and leaves an empty file.
    DWORD chunk = DWORD(std::min<size_t>(bytes.size() - offset, 1u << 20));
    DWORD done = 0;
    written = WriteFile(file, bytes.data() + offset, chunk, &done, nullptr) && done == chunk;
    offset += done;
  }
  written = written && FlushFileBuffers(file);
  // CloseHandle stands first so that the handle is closed after a failed write too.
  return CloseHandle(file) && written;
}

bool WinFileSink::Replace(const std::wstring& from, const std::wstring& to) {
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

void WinFileSink::Remove(const std::wstring& path) { DeleteFileW(path.c_str()); }

}  // namespace ostrel::installer
