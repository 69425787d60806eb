/*
 * Shows a message box or, when built with OSTREL_SETUP_RECORDS_MESSAGES, first tries to append the
 * message to a log as UTF-8. RecordMessage reports whether the whole line reached the file;
 * anything less falls through to the real box.
 */
#include "installer/win/setup_message.h"

#include <cstdio>
#include <cstdlib>

namespace ostrel::installer {

namespace {

#ifdef OSTREL_SETUP_RECORDS_MESSAGES
std::string Utf8(const std::wstring& text) {
  // WideCharToMultiByte fails on a zero length, so an empty text is answered here.
  if (text.empty()) return {};
  int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr,
                                 nullptr);
  std::string utf8(size_t(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), utf8.data(), size, nullptr,
                      nullptr);
  return utf8;
}

// One line a box: the caption, a tab, the text. True when recorded.
bool RecordMessage(const std::wstring& text, const std::wstring& caption) {
  const wchar_t* log = _wgetenv(L"OSTREL_SETUP_MESSAGE_LOG");
  if (!log || !*log) return false;
  // Append mode keeps the lines of earlier boxes, and binary mode keeps the line end a single
  // character.
  FILE* file = _wfopen(log, L"ab");
  if (!file) return false;
  std::string line = Utf8(caption) + '\t' + Utf8(text) + '\n';
  bool written = std::fwrite(line.data(), 1, line.size(), file) == line.size();
  // fclose stands first so that the file is closed even after a short write; it also flushes, so
  // its failure counts as not recorded.
  return std::fclose(file) == 0 && written;
}
#endif

}  // namespace

void ShowSetupMessage(const std::wstring& text, const std::wstring& caption, UINT icon) {
#ifdef OSTREL_SETUP_RECORDS_MESSAGES
  if (RecordMessage(text, caption)) return;
#endif
  MessageBoxW(nullptr, text.c_str(), caption.c_str(), MB_OK | icon);
}

}  // namespace ostrel::installer
