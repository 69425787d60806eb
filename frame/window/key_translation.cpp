/*
 * Maps virtual keys and characters to kit key codes through small constant tables. One shared
 * state links the two paths: TranslateKeyDown records what the latest key event was, and
 * TranslateCharKey reads that to drop, convert or pass on the character that follows. Key events
 * therefore have to be translated before their characters. The keypad character mode, set from
 * outside, decides whether keypad keys act as device keys or type.
 */
#include "frame/window/key_translation.h"

#include <algorithm>
#include <iterator>

#include "platform/gui/base/gui_constants.h"
#include "platform/win/win_constants.h"

namespace ostrel {
namespace {

// keyDownTranslated and digitThreeSeen describe only the latest key event and are rewritten by
// each one, while shiftState and keypadCharMode last until they are changed.
struct KeyState {
  uint32_t shiftState = 0;
  bool keyDownTranslated = false;
  bool digitThreeSeen = false;
  uint32_t keypadCharMode = 0;
};

KeyState state;

struct CodePair {
  uint32_t from;
  int to;
};

constexpr CodePair kFixedKeys[] = {
    {win::kVkLeft, gui::kKeyLeft},        {win::kVkRight, gui::kKeyRight},
    {win::kVkUp, gui::kKeyUp},            {win::kVkDown, gui::kKeyDown},
    {win::kVkReturn, gui::kKeyEnter},     {win::kVkEscape, gui::kKeyEsc},
    {win::kVkBack, gui::kKeyBackspace},   {win::kVkDelete, gui::kKeyDelete},
    {win::kVkInsert, gui::kKeyInsert},    {win::kVkHome, gui::kKeyHome},
    {win::kVkEnd, gui::kKeyEnd},          {win::kVkPrior, gui::kKeyPageUp},
    {win::kVkNext, gui::kKeyPageDown},
};

constexpr CodePair kKeypadKeys[] = {
    {win::kVkAdd, gui::kKeyZoomIn},
    {win::kVkSubtract, gui::kKeyZoomOut},
    {win::kVkMultiply, gui::kKeyPage},
    {win::kVkDivide, gui::kKeyLog},
};

// Characters the keypad sends for its device keys.
constexpr CodePair kDeviceCharacters[] = {
    {'+', gui::kKeyZoomIn}, {'w', gui::kKeyZoomIn}, {'Z', gui::kKeyZoomIn},
    {'-', gui::kKeyZoomOut}, {'d', gui::kKeyZoomOut}, {'z', gui::kKeyZoomOut},
    {'*', gui::kKeyPage}, {'n', gui::kKeyPage}, {'t', gui::kKeyPage},
    {'m', gui::kKeyMenu},
    {'/', gui::kKeyLog}, {'g', gui::kKeyLog},
    {'M', gui::kKeyMark},
};

constexpr uint32_t kHash = '#';

// Returns the first match, or null when the table has none, so callers can test and use the result
// in one condition.
template <size_t N>
const CodePair* Find(const CodePair (&table)[N], uint32_t from) {
  auto it = std::find_if(std::begin(table), std::end(table), [from](const CodePair& p) { return p.from == from; });
  return it == std::end(table) ? nullptr : it;
}

// A character as itself, marked as typed so that the kit never takes it for
// a key of the same number; one beyond 16 bits gives no key.
KitKey Itself(uint32_t character) {
  if (character > 0xFFFF) return {};
  return {int(character), true};
}

}  // namespace

int TranslateKeyDown(uint32_t virtualKey, bool down) {
  // Set first, so that each branch returning a key on key-down leaves its character suppressed;
  // branches whose character should still arrive clear it again. A key-up always leaves it false.
  state.keyDownTranslated = down;
  state.digitThreeSeen = false;
  if (const CodePair* fixed = Find(kFixedKeys, virtualKey)) return fixed->to;
  // Tab moves like the down arrow, and with Shift held like the up arrow.
  if (virtualKey == win::kVkTab) return state.shiftState != 0 ? gui::kKeyUp : gui::kKeyDown;
  if (const CodePair* keypad = Find(kKeypadKeys, virtualKey)) {
    if (state.keypadCharMode == 0) return keypad->to;
    state.keyDownTranslated = false;  // the key's character is typed
    return 0;
  }
  if (virtualKey == win::kVkShift) {
    state.shiftState = down ? kShiftStateHeld : 0;
    return 0;
  }
  if (virtualKey == win::kVkCapital) return 0;
  // Remembered for a '#' that may follow: it tells TranslateCharKey whether that character came
  // with the 3 key.
  if (virtualKey == win::kVk3) state.digitThreeSeen = true;
  state.keyDownTranslated = false;
  return 0;
}

KitKey TranslateCharKey(uint32_t character) {
  // Without this, a key such as ENTER would act twice, once as a key and once as its character.
  if (state.keyDownTranslated) return {};
  // With the 3 key seen, '#' becomes the menu key in normal mode and nothing in character mode.
  // Without it, '#' is typed in character mode and gives nothing in normal mode.
  if (character == kHash) {
    if (state.keypadCharMode != 0) return state.digitThreeSeen ? KitKey{} : Itself(kHash);
    return state.digitThreeSeen ? KitKey{gui::kKeyMenu, false} : KitKey{};
  }
  // In character mode the lookup is skipped, so 'w' is typed as a letter instead of zooming in.
  if (state.keypadCharMode == 0) {
    if (const CodePair* device = Find(kDeviceCharacters, character)) return {device->to, false};
  }
  return Itself(character);
}

// Drops the character mark, so the result alone does not tell a typed character from a key of the
// same number.
int TranslateChar(uint32_t character) { return TranslateCharKey(character).code; }

uint32_t GetShiftState() { return state.shiftState; }
bool IsKeyDownTranslated() { return state.keyDownTranslated; }
bool IsDigitThreeSeen() { return state.digitThreeSeen; }
void SetKeypadCharMode(uint32_t mode) { state.keypadCharMode = mode; }
uint32_t GetKeypadCharMode() { return state.keypadCharMode; }

void ResetKeyTranslation() { state = KeyState{}; }

}  // namespace ostrel
