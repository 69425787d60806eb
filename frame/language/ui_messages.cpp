/*
 * Keeps one atomic pointer per message, which starts at the English text and is replaced by
 * FillUiMessages. Only pointers are stored, so the texts handed in must outlive their use by
 * readers.
 */
#include "frame/language/ui_messages.h"

#include <array>
#include <atomic>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages_table.h"

namespace ostrel {
namespace {

// The English text of an entry of the table, by its place (0 to
// kUiMessageCount - 1).
const char* EnglishText(int n) { return LanguageTable()[n].texts[0]; }

using MessageArray = std::array<std::atomic<const char*>, kUiMessageCount>;

struct MessageTable {
  MessageArray entries;
  MessageTable() {
    // Relaxed is enough here: the table is built inside the initialization of a function static,
    // which other threads wait for.
    for (int n = 0; n < kUiMessageCount; ++n) entries[n].store(EnglishText(n), std::memory_order_relaxed);
  }
};

MessageArray& Messages() {
  static MessageTable table;
  return table.entries;
}

}  // namespace

const char* GetUiMessage(TextId text) { return Messages()[text.Number()].load(std::memory_order_acquire); }

const char* EnglishUiMessage(TextId text) { return EnglishText(text.Number()); }

const char* UiMessageForEnglish(std::string_view english) {
  // An empty name would otherwise match the first entry whose English text is empty.
  if (english.empty()) return nullptr;
  for (int n = 0; n < kUiMessageCount; ++n)
    if (english == EnglishText(n)) return Messages()[n].load(std::memory_order_acquire);
  return nullptr;
}

int FillUiMessages(std::span<const char* const> texts) {
  MessageArray& messages = Messages();
  int refused = 0;
  for (int n = 0; n < kUiMessageCount; ++n) {
    const char* english = EnglishText(n);
    const char* text = static_cast<size_t>(n) < texts.size() ? texts[n] : nullptr;
    if (text != nullptr && !SameConversions(text, english)) {
      ++refused;
      text = nullptr;
    }
    // Pairs with the acquire loads in the readers. Entries change one by one, so a reader during a
    // fill may meet texts of both languages.
    messages[n].store(text ? text : english, std::memory_order_release);
  }
  return refused;
}

}  // namespace ostrel
