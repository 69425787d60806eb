// LanguageTable: the built-in texts of every UI message in the ten built-in
// languages. Record N holds the text of message N in languages 0 to 9 (0 to 8
// Latin-1, 9 Shift-JIS), then a word the program does not use. The records
// are generated at build time from the text files of frame/texts.
#pragma once

#include "frame/language/ui_messages.h"

namespace ostrel {

constexpr int kBuiltInLanguageCount = 10;

struct LanguageTableRecord {
  const char* texts[kBuiltInLanguageCount];  // never null
  const char* unused;
};

// kUiMessageCount records, indexed by message number.
const LanguageTableRecord* LanguageTable();

// Whether the language's texts were built from its own file (false: the
// English texts stand in for it).
bool LanguageHasOwnTexts(int language);

}  // namespace ostrel
