// UiMessages: the program's texts by message number (0 to 1153) in the
// current language, filled by LoadUiMessages (ui_language.h). Until the first
// fill every entry is the English text. Entries may be read from any thread;
// a text stays valid for the life of the program.
#pragma once
#include <span>
#include <string_view>

#include "frame/texts/text_id.h"

namespace ostrel {

// The message numbers by name: frame/texts/text_ids.h; the type and
// kUiMessageCount: frame/texts/text_id.h.

// The text of a message. Never null.
const char* GetUiMessage(TextId text);

// The built-in English text of a message.
const char* EnglishUiMessage(TextId text);

// The current language's text of the lowest-numbered message whose English
// text is `english`, or null when no message has it. Map files name their
// categories in English: a category named with a message's English text
// reads in the user's language.
const char* UiMessageForEnglish(std::string_view english);

// Sets every entry N to texts[N] when that text takes the same printf
// arguments as the English text of N (see message_format.h), else to the
// English text; a null text or a missing entry also gives the English text.
// Returns how many entries fell back to English although a text was given.
int FillUiMessages(std::span<const char* const> texts);

}  // namespace ostrel
