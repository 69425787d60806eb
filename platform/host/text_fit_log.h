// The text-fit check's log (--check-texts FILE): a line per screen that drew
// texts, per text drawn past its box, per text overlapped, touched or
// painted over, and per text a screen drew, written as
// the check hears them and flushed at once, so a run that ends abruptly
// still leaves them.
//
//   screen<TAB>NAME
//   cut<TAB>SCREEN<TAB>L T R B<TAB>L T R B<TAB>TEXT      (box, then glyph pixels)
//   cut-bitmap<TAB>...                                   (the same, drawn into a bitmap)
//   text<TAB>SCREEN<TAB>TEXT                             (every text drawn, once per screen)
//   overlap<TAB>SCREEN<TAB>L T R B<TAB>L T R B<TAB>TEXT<TAB>OTHER
//                                      (a text and the text drawn on or against it, their glyph pixels)
//   covered<TAB>SCREEN<TAB>L T R B<TAB>L T R B<TAB>TEXT<TAB>PAINTER
//                                      (a text painted over: its glyph pixels, the first painted, the widget's class)
//
// TEXT is the text's bytes with '\', bytes below 32 and bytes from 127 up
// written as \xHH.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/gui/core/text_fit_check.h"

namespace ostrel::host {

class TextFitLogFile : public gui::TextFitSink {
 public:
  // Creates (or empties) the file; Ok() tells whether it could.
  explicit TextFitLogFile(const std::filesystem::path& path);
  ~TextFitLogFile() override;
  TextFitLogFile(const TextFitLogFile&) = delete;
  TextFitLogFile& operator=(const TextFitLogFile&) = delete;

  bool Ok() const { return file_ != nullptr; }
  void ScreenDrawn(const std::string& screen) override;
  void TextCut(const gui::CutText& cut) override;
  void TextDrawn(const std::string& screen, const std::string& text) override;
  void TextOverlapped(const gui::OverlapText& overlap) override;

 private:
  std::FILE* file_;
};

// What a log holds; false when the file cannot be read or a line is not
// of the form above.
bool ReadTextFitLog(const std::filesystem::path& path, gui::TextFitRecorder& out);

}  // namespace ostrel::host
