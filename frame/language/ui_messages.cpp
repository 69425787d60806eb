#include "frame/language/ui_messages.h"

#include <array>
#include <atomic>

#include "frame/language/message_format.h"
#include "frame/language/ui_messages_table.h"

namespace ostrel {
namespace {

using MessageArray = std::array<std::atomic<const char*>, kUiMessageCount>;

struct MessageTable {
  MessageArray entries;
  MessageTable() {
    for (int n = 0; n < kUiMessageCount; ++n) entries[n].store(EnglishUiMessage(n), std::memory_order_relaxed);
  }
};

MessageArray& Messages() {
  static MessageTable table;
  return table.entries;
}

bool InRange(int number) { return number >= 0 && number < kUiMessageCount; }

}  // namespace

const char* GetUiMessage(int number) {
  return InRange(number) ? Messages()[number].load(std::memory_order_acquire) : "";
}

const char* EnglishUiMessage(int number) { return InRange(number) ? LanguageTable()[number].texts[0] : ""; }

int FillUiMessages(std::span<const char* const> texts) {
  MessageArray& messages = Messages();
  int refused = 0;
  for (int n = 0; n < kUiMessageCount; ++n) {
    const char* english = EnglishUiMessage(n);
    const char* text = static_cast<size_t>(n) < texts.size() ? texts[n] : nullptr;
    if (text != nullptr && !SameConversions(text, english)) {
      ++refused;
      text = nullptr;
    }
    messages[n].store(text ? text : english, std::memory_order_release);
  }
  return refused;
}

}  // namespace ostrel
