/*
 * Walks a zero-terminated text once and folds its single bytes in place, stepping over two-byte
 * characters so that neither half is altered.
 */
#include "ui/entry/upper_case_latin1.h"

#include "platform/gui/text/text_codec.h"
#include "platform/storage/code_page.h"

namespace ostrel {

void UpperCaseLatin1(char* text) {
  if (!text) return;
  for (char* p = text; *p != '\0';) {
    if (gui::IsDoubleByteAt(p)) {
      p += 2;
      continue;
    }
    *p = char(storage::FoldUpperCp1252(static_cast<unsigned char>(*p)));
    ++p;
  }
}

}  // namespace ostrel
