// The name dialog of the search screens: a text entry with type-ahead over
// the names of one search group (optionally of one point-of-interest
// category and subcategory).
//
// prefixOnly 0: the edit field itself shows the first name that begins
// with the typed letters, in capitals, the caret behind the typed part; a
// typed letter replaces the one under the caret. prefixOnly 1 (address
// groups): the field holds the typed letters and one blank, and a second
// line under it shows the first matching name, and nothing once the typed
// letters match none.
//
// The street list of GOTO Address lists only the streets that hold house
// numbers (numberedOnly): its dialog offers only those names; letters that
// begin only streets without house numbers make the field say so ("No
// Objects Found"), and ENTER on letters that begin none of the offered
// names leaves the dialog open, rather than leading the list to another
// street.
//
// ENTER (or key 2, or the OK signal) closes the dialog with its text
// (16387 to the window then on top); ESC closes it and sends 16423 there;
// key 5 closes it and hands the key on.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "ui/entry/text_entry_dialog.h"

namespace ostrel {

class AttributeTable;

inline constexpr int kFindByNameLengthLimit = 28;
inline constexpr size_t kFoundNameChars = 30;

// The typed length when a name dialog was last confirmed.
int8_t& LastPrefixLength();

class FindByNameDialog : public TextEntryDialog {
 public:
  FindByNameDialog(uint8_t group, const char* caption, int maxLength, const char* initialText, uint8_t category,
                   uint8_t subcategory, uint32_t prefixOnly, bool numberedOnly = false);

  int Message(const gui::GuiMessage& message) override;

  // The first name with the prefix (trailing blanks of the prefix match any
  // name; " " is every name) among the group's names, within the category
  // filter and, unless 255, the subcategory (numberedOnly: of a street that
  // holds house numbers); kept with its record. The number of matches found
  // (0 or 1: the walk stops at the first).
  int FindFirstNameWithPrefix(std::string_view prefix);

  uint32_t PrefixOnly() const { return prefixOnly_; }
  int Cursor() const { return cursor_; }
  int16_t MaxNameLength() const { return maxLength_; }
  int16_t MatchFound() const { return matchFound_; }
  const char* FoundName() const { return found_; }
  uint32_t FoundRecord() const { return foundRecord_; }
  // The second line (prefixOnly 1), or null.
  gui::GuiPrompt* SecondLine() const { return secondLine_; }
  AttributeTable* Table() const { return table_; }

 private:
  // The field's text with the caret; mapText: typed letters or a name, the
  // map's single-byte text in every language.
  void ShowField(const std::string& text, int caret, bool mapText = true);
  void ShowNothing();
  void Restart();
  void TextChanged();
  void TypeAhead();
  void TypePrefix();
  // FindFirstNameWithPrefix, of every street or of those with house numbers.
  int FindFirstName(std::string_view prefix, bool numberedOnly);
  // The field's letters begin a name the dialog offers.
  bool NamesAListedStreet();

  uint8_t group_, category_, subcategory_;
  bool numberedOnly_;
  AttributeTable* table_ = nullptr;
  uint32_t prefixOnly_;
  int cursor_ = 1;
  int16_t maxLength_;
  int16_t matchFound_ = 0;
  bool anyName_ = false;  // the dialog opened on a name
  char found_[kFoundNameChars + 1] = {};
  uint32_t foundRecord_ = 0;
  std::string lastShown_;
  gui::GuiPrompt* secondLine_ = nullptr;
};

}  // namespace ostrel
