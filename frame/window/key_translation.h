// The handheld's keypad as the kit sees it: virtual keys of key-down and
// key-up messages and the characters of character messages become kit key
// codes (the arrows, ENTER, ESC, the editing keys and the device keys 2, 3,
// 5, 8, 9 and 17 of the keypad).
//
// A key translated on key-down suppresses the character message that
// follows it. While KeypadCharMode is set (a masked field edits) the four
// keypad keys act as no device key: their key-down yields 0 and their
// characters ('+', '-', '*', '/') are typed.
//
// A character that stands for itself is marked as a character in the kit
// message (kKeyCharacterMark in the payload word), so that the kit never
// takes it for a function or device key of the same number (control
// characters and U+012C..U+0132, the numbers of the editing keys, included).
//
// GUI thread only.
#pragma once
#include <cstdint>

#include "platform/gui/base/gui_constants.h"

namespace ostrel {

// Set in the payload word of the key messages of a typed character.
constexpr uintptr_t kKeyCharacterMark = gui::kKeyCharacterMark;

// Shift held: the payload word of key and pointer messages.
constexpr uint32_t kShiftStateHeld = 3;

struct KitKey {
  int code = 0;            // 0 = no key
  bool character = false;  // the character itself, not a key of the keypad
};

// The kit key of a virtual key, down or up; 0 when it has none.
int TranslateKeyDown(uint32_t virtualKey, bool down);
// The kit key of a character; 0 when it gives none.
int TranslateChar(uint32_t character);
KitKey TranslateCharKey(uint32_t character);

uint32_t GetShiftState();
bool IsKeyDownTranslated();
bool IsDigitThreeSeen();
void SetKeypadCharMode(uint32_t mode);
uint32_t GetKeypadCharMode();

// Every state back to its start value (tests).
void ResetKeyTranslation();

}  // namespace ostrel
