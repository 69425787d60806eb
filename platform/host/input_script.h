// The input script of the host program: plain text, one command a line, '#'
// starts a comment (except as the argument of char).
//
//   wait MS             let the program run MS milliseconds
//   key VK              key down and key up of a virtual key (decimal or 0x hex)
//   keydown VK, keyup VK
//   char C              a character message: one character, or a decimal code
//   tap X Y             pen down and up at display coordinates
//   shot NAME           write the display to SHOTS/NAME.png
//   battery PERCENT     from now on the device runs on its battery at that
//                       charge (0 to 100, at most one decimal: 0.9); the
//                       device reports whole percent, so 0.9 reads as 0
//   battery ac          from now on on external power
//   until MS CONDITION  let the program run until the condition holds, at
//                       most MS milliseconds (then the script says so on
//                       standard error and goes on):
//     text WORDS          the words (one blank between them) show on the
//                         display in one of the kit's fonts
//     pixel X Y RRGGBB    the display's pixel at X Y has the colour (hex)
//     NAME                a state the program offers (script_conditions.h),
//                         such as "fix"
//     not CONDITION       the condition does not hold
//                       The condition is first tested once the program has
//                       taken the input before it, then whenever it may
//                       have changed.
//   touch NAME          create the empty file NAME in the device root's
//                       folder unless it exists, for a helper program that
//                       waits for it (the receiver emulator's --hold)
//   quit                request an orderly quit
//
// The whole script is checked before it runs: an unknown command, a missing
// or extra argument or a value out of range is an error naming the line.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::host {

enum class ScriptOp { kWait, kKey, kKeyDown, kKeyUp, kChar, kTap, kShot, kBattery, kUntil, kTouch, kQuit };

// The battery argument of "battery ac".
constexpr uint32_t kBatteryExternalPower = 0xFFFFFFFF;

struct ScriptCommand {
  ScriptOp op = ScriptOp::kQuit;
  uint32_t a = 0;    // milliseconds, virtual key, character code, x, or the
                     // battery charge in tenths of a percent
  uint32_t b = 0;    // y of a tap
  std::string name;  // snapshot or file name; the condition's name ("text"
                     // and "pixel" for those)
  std::string text;  // the text of a text condition
  int x = 0, y = 0;  // the pixel of a pixel condition
  uint32_t colour = 0;  // its colour, 0xRRGGBB
  bool negated = false;  // "not CONDITION"
  int line = 0;      // 1-based source line
};

constexpr uint32_t kMaxWaitMs = std::chrono::milliseconds(std::chrono::days(1)).count();  // a day
constexpr size_t kMaxScriptBytes = 1 << 20;
constexpr size_t kMaxShotNameLength = 64;
constexpr size_t kMaxConditionTextLength = 80;

bool ParseInputScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);
bool LoadInputScript(const std::filesystem::path& path, std::vector<ScriptCommand>& out, std::string& error);

// A snapshot name (and the name of a touched file) is 1..64 letters,
// digits, '_', '-' or '.', not starting with '.', so that it always names a
// file inside its folder.
bool IsValidShotName(std::string_view name);

}  // namespace ostrel::host
