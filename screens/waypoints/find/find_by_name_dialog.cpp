/*
 * Looks up map names while the user types and shows the first match, either in the edit field or
 * on a second line. Each change of the text reaches TextChanged, which picks TypeAhead or
 * TypePrefix by prefixOnly_; both search through FindFirstName and display through ShowField. A
 * search leaves its result in matchFound_, found_ and foundRecord_, so a later search replaces
 * what an earlier one found. Message handles confirming, resetting and leaving, and on leaving
 * destroys the dialog before it tells the window beneath.
 */
#include "screens/waypoints/find/find_by_name_dialog.h"

#include <algorithm>
#include <cstring>

#include "frame/language/ui_messages.h"
#include "frame/texts/text_ids.h"
#include "mapdb/search/attribute_table.h"
#include "platform/gui/base/gui_constants.h"
#include "platform/gui/base/gui_message_queue.h"
#include "platform/gui/text/text_codec.h"
#include "mapdb/search/name_compare.h"
#include "screens/common/screen_messages.h"
#include "screens/waypoints/search/record_cursor.h"
#include "ui/screen/basic_screen.h"
#include "frame/language/text_cut.h"
#include "ui/base/text_entry_font.h"
#include "ui/entry/upper_case_latin1.h"
#include "screens/waypoints/search/poi_name_list.h"

namespace ostrel {
namespace {

constexpr gui::MessageType kTextChanged = gui::SignalType(TextEntryDialog::kEditFieldId, gui::kSignalTextChanged);
constexpr gui::MessageType kResetClicked = gui::SignalType(1, gui::kSignalClicked);
constexpr gui::MessageType kOkClicked = gui::SignalType(gui::kIdOk, gui::kSignalClicked);
constexpr gui::GuiRect kSecondLineRect(9, 85, 230, 109);
constexpr uint16_t kSecondLineStyle = 0x2448;
// Type-ahead tries before the typed text is kept as it stands.
constexpr int kTypeAheadRetries = 2;
// Results walked for one prefix before the walk gives up.
constexpr uint32_t kResultWalkLimit = 65536;

// Capitals of every small letter of the code page that has one (a typed
// or found "St\xE4dtle" shows as "ST\xC4DTLE"), folded as the name index
// folds them; a map's name is single-byte in every language.
std::string Capitals(std::string_view text) {
  const gui::SingleByteTextScope singleByte;
  std::string out(text);
  UpperCaseLatin1(out.data());
  return out;
}

// A prefix of blanks alone becomes empty, which the search takes as matching any name. The result
// is a view into the caller's text and must not outlive it.
std::string_view WithoutTrailingBlanks(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

}  // namespace

// One value shared by all name dialogs. It starts at 1, is set when a dialog is confirmed, and
// places the caret in the next dialog that opens with a text.
int8_t& LastPrefixLength() {
  static int8_t length = 1;
  return length;
}

FindByNameDialog::FindByNameDialog(uint8_t group, const char* caption, int maxLength, const char* initialText,
                                   uint8_t category, uint8_t subcategory, uint32_t prefixOnly, bool numberedOnly)
    : TextEntryDialog(caption, std::min(maxLength, kFindByNameLengthLimit), nullptr, nullptr),
      group_(group),
      category_(category),
      subcategory_(subcategory),
      numberedOnly_(numberedOnly),
      prefixOnly_(prefixOnly),
      maxLength_(int16_t(std::clamp(maxLength, 1, kFindByNameLengthLimit))) {
  // A group without a table is allowed: each search then finds nothing and the dialog opens on the
  // "no objects" text.
  table_ = RecordCursor::ForMapSetGroup(group).Table;
  EditField()->SetOverwrite(true);
  if (prefixOnly_ != 0) {
    secondLine_ = new gui::GuiPrompt(kSecondLineRect, "", 0, kSecondLineStyle, TextEntryFont());
    secondLine_->SetColor(kColorNormalText, gui::kColorBlue);
    secondLine_->SetSingleByteText(true);
    AddToEnd(secondLine_, false);
  }
  // The names and the letters typed to find them are the map's single-byte
  // text; only the "no objects" text is the language's.
  const gui::SingleByteTextScope singleByte;
  std::string text;
  if (initialText == nullptr) {
    if (FindFirstNameWithPrefix(" ") > 0) text = found_;
  } else {
    text = initialText;
    // A given text counts as a match without a search, so found_ stays empty until the user types.
    matchFound_ = 1;
  }
  text = Capitals(CutText(text, size_t(maxLength_ - 1)));
  int caret = 0;
  if (initialText != nullptr && prefixOnly_ == 0) {
    cursor_ = std::max<int>(LastPrefixLength(), 1);
    // The caret can't pass the end of the text: a last length of 5 with a text of 3 letters gives
    // 3.
    cursor_ = std::min<int>({cursor_, maxLength_, int(text.size())});
    caret = cursor_;
  }
  // Later searches change matchFound_, so the opening result is kept apart. When it is false,
  // TextChanged shows nothing found, whatever is typed.
  anyName_ = matchFound_ != 0;
  if (matchFound_ == 0) {
    ShowNothing();
  } else if (prefixOnly_ == 0) {
    ShowField(text, caret);
  } else {
    secondLine_->SetText(text.c_str());
    lastShown_ = text;
    // The field starts as one blank with the caret on it; as overwriting is on, the first letter
    // replaces the blank.
    ShowField(" ", 0);
  }
}

// The field's text mode is set before its text, so the new text is taken in the right encoding. A
// caret outside the text is moved to its nearest end.
void FindByNameDialog::ShowField(const std::string& text, int caret, bool mapText) {
  EditField()->SetSingleByteText(mapText);
  const gui::SingleByteTextScope singleByte(mapText);
  EditField()->SetText(text.c_str());
  EditField()->MoveCursorTo(int8_t(std::clamp<int>(caret, 0, int(text.size()))));
  EditField()->Invalidate();
}

// The field says that nothing was found, and the second line offers nothing:
// the list would find nothing there.
void FindByNameDialog::ShowNothing() {
  ShowField(GetUiMessage(text::kNoObjects), 0, false);
  if (secondLine_ != nullptr) {
    secondLine_->SetText("");
    secondLine_->Invalidate();
  }
}

void FindByNameDialog::Restart() {
  const gui::SingleByteTextScope singleByte;
  cursor_ = 1;
  ShowField(" ", 0);
  if (prefixOnly_ != 0 && secondLine_ != nullptr) {
    // lastShown_ still holds the last name that matched, even if the field has said "no objects"
    // since.
    secondLine_->SetText(lastShown_.c_str());
    secondLine_->Invalidate();
  }
}

// An empty field counts as acceptable without a search. Otherwise this runs a new search and so
// replaces the stored match.
bool FindByNameDialog::NamesAListedStreet() {
  const gui::SingleByteTextScope singleByte;
  const char* text = EditField()->Text();
  const std::string typed = text != nullptr ? std::string(WithoutTrailingBlanks(text)) : std::string();
  return typed.empty() || FindFirstNameWithPrefix(typed) > 0;
}

int FindByNameDialog::FindFirstNameWithPrefix(std::string_view prefix) { return FindFirstName(prefix, numberedOnly_); }

// Seeks to the prefix, then walks the results until one passes the filters or the names no longer
// begin with the prefix. Only matchFound_ is cleared at the start: after a failed search found_
// and foundRecord_ still hold the earlier match, so callers must go by the return value.
int FindByNameDialog::FindFirstName(std::string_view prefix, bool numberedOnly) {
  matchFound_ = 0;
  if (table_ == nullptr) return 0;
  const std::string_view wanted = WithoutTrailingBlanks(prefix);
  // The category narrows the search only if the table has search data; -1 stands for no range.
  const int range = table_->Search ? int(category_) : -1;
  int status = 0;
  int count = 0;
  // kSeekNext is accepted too, so the walk may start on a name without the prefix; the test in the
  // loop catches that.
  if (table_->SearchByName(prefix.empty() ? std::string_view(" ") : prefix, status, range) &&
      (status == kSeekExact || status == kSeekNext)) {
    for (uint32_t step = 0; step < kResultWalkLimit; ++step) {
      SearchResult result;
      uint32_t index = 0;
      if (!table_->ReadCurrentResult(result, index, false, true)) break;
      const std::string_view name(result.name, strnlen(result.name, sizeof result.name));
      // The walk ends only when both tests fail: the letters of the result's name and the table's
      // own check, which takes the index plus one. For "MA" the first test compares two letters.
      if (!wanted.empty() && CompareUpperCaseN(name, wanted, wanted.size()) != 0 &&
          !table_->NameStartsWith(index + 1, wanted))
        break;  // past the names with the prefix
      const bool listed = !numberedOnly || RecordHasNumbers(RecordCursor::ForMapSetGroup(group_), index);
      // The two numberings differ by one: subcategory 3 accepts category number 4. A result that
      // fails a filter is passed over and the walk goes on.
      if (listed && (subcategory_ == kNoSubcategoryFilter || result.CategoryNumber() == subcategory_ + 1)) {
        CopyCut(found_, sizeof found_, result.name, kFoundNameChars);
        foundRecord_ = index;
        matchFound_ = 1;
        count = 1;
        break;
      }
      if (!table_->NextResult()) break;
    }
  }
  // Reached after failed searches as well, so no search stays open on the table. The name has been
  // copied to found_ by then.
  table_->ResetSearch();
  return count;
}

void FindByNameDialog::TypeAhead() {
  const std::string typed = EditField()->Text() != nullptr ? EditField()->Text() : "";
  cursor_ = std::clamp<int>(EditField()->Caret(), 1, int(typed.size()) > 0 ? int(typed.size()) : 1);
  std::string prefix = typed.substr(0, size_t(cursor_));
  const size_t kept = size_t(cursor_ - 1);
  std::string shown;
  for (int attempt = 0;; ++attempt) {
    int found = FindFirstNameWithPrefix(prefix);
    // The letters begin a street, but none that holds house numbers: the
    // field says that the list finds nothing there.
    if (found == 0 && attempt == 0 && numberedOnly_ && FindFirstName(prefix, false) > 0) return ShowNothing();
    // No name begins with this single letter, so the first name of all is offered instead; with
    // kept at 0 it passes the comparison below.
    if (found == 0 && prefix.size() == 1) {
      found = FindFirstNameWithPrefix(" ");
      if (found == 0) return ShowNothing();
    }
    const std::string name = found > 0 ? CutText(found_, size_t(maxLength_ - 1)) : std::string();
    if (name.size() >= kept && CompareUpperCaseN(name, typed, kept) == 0) {
      shown = Capitals(name);
      break;
    }
    if (attempt >= kTypeAheadRetries) {
      shown = typed;
      break;
    }
    prefix = typed.substr(0, kept) + " ";
  }
  ShowField(shown, std::min<int>({cursor_, maxLength_, int(shown.size())}));
}

// Typing M over the opening blank gives "M" with the caret at 1. On a match the field becomes "M
// ", cursor_ becomes 2 and the caret stays at 1, on the blank, ready for the next letter. Without
// a match lastShown_ keeps its old name for Restart.
void FindByNameDialog::TypePrefix() {
  const std::string text = EditField()->Text() != nullptr ? EditField()->Text() : "";
  cursor_ = std::clamp<int>(EditField()->Caret(), 1, maxLength_);
  std::string typed = text.substr(0, size_t(cursor_));
  if (FindFirstNameWithPrefix(typed) == 0) return ShowNothing();
  if (int(typed.size()) <= cursor_) typed += ' ';
  cursor_ = std::min<int>(cursor_ + 1, maxLength_);
  ShowField(typed, cursor_ - 1);
  lastShown_ = Capitals(CutText(found_, size_t(maxLength_ - 1)));
  secondLine_->SetText(lastShown_.c_str());
  secondLine_->Invalidate();
}

void FindByNameDialog::TextChanged() {
  if (!anyName_) return ShowNothing();
  const gui::SingleByteTextScope singleByte;
  const char* text = EditField()->Text();
  // A text longer than maxLength_ is not searched: the prefix dialog starts over, the other leaves
  // the field alone.
  if (text != nullptr && int(std::strlen(text)) > maxLength_) {
    if (prefixOnly_ != 0) Restart();
    return;
  }
  if (prefixOnly_ != 0) {
    TypePrefix();
  } else {
    TypeAhead();
  }
}

int FindByNameDialog::Message(const gui::GuiMessage& message) {
  const bool key = message.type == gui::kMsgKeyDown && !gui::IsTypedCharacter(message);
  if (message.type == kTextChanged) {
    TextChanged();
    Redraw();
    return 0;
  }
  if (message.type == kResetClicked) {
    Restart();
    Redraw();
    return 0;
  }
  if ((key && message.parameter == gui::kKeyEnter) || message.type == kOkClicked) {
    // No street the list holds begins so (a street without house numbers
    // may): the dialog says so and stays, rather than leading the list to
    // another street.
    if (numberedOnly_ && !NamesAListedStreet()) {
      ShowNothing();
      Redraw();
      return 0;
    }
    // Saved before the base class acts on the confirmation. cursor_ is at most 28 here, so it fits
    // the narrow type.
    LastPrefixLength() = int8_t(cursor_);
    return TextEntryDialog::Message(message);
  }
  if (key && message.parameter == gui::kKeyZoomIn) {
    // Queues an OK click to this dialog, so the key takes the same path as the button, including
    // the check for listed streets.
    if (gui::GuiMessageQueue* queue = gui::GuiMessageQueue::Instance())
      queue->Push(gui::GuiMessage(kOkClicked, 0, this, this));
    return 0;
  }
  if (key && message.parameter == gui::kKeyEsc) {
    Destroy();
    DeliverToTopWindow(gui::GuiMessage(kMsgNameDialogLeft, 0));
    return 0;
  }
  if (key && message.parameter == gui::kKeyPage) {
    Destroy();
    // The message still names its old target, so a copy without one goes to the window now on top.
    gui::GuiMessage handed = message;
    handed.target = nullptr;
    DeliverToTopWindow(handed);
    return 0;
  }
  return TextEntryDialog::Message(message);
}

}  // namespace ostrel
