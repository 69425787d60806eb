// Parsing of the host program's input script.
#include "platform/host/input_script.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <span>
#include <sstream>

#include "platform/gui/base/gui_types.h"
#include "platform/host/script_conditions.h"

namespace ostrel::host {

namespace {

// kCondition takes the rest of the line.
enum class Arg { kMs, kVk, kChar, kX, kY, kName, kBattery, kCondition };

// One row of the command table. The length of args is also the number of arguments that ParseLine
// demands. kCondition may only stand last, because it takes all remaining words and ParseLine
// looks for it at the back.
struct CommandSpec {
  const char* word;
  ScriptOp op;
  std::vector<Arg> args;
};

// ParseArg stores each kind in a fixed field, and kMs, kVk, kChar, kX and kBattery all write
// cmd.a. A row that used two of these would keep only the later value.
const std::vector<CommandSpec>& Commands() {
  static const std::vector<CommandSpec> kCommands = {
      {"wait", ScriptOp::kWait, {Arg::kMs}},       {"key", ScriptOp::kKey, {Arg::kVk}},
      {"keydown", ScriptOp::kKeyDown, {Arg::kVk}}, {"keyup", ScriptOp::kKeyUp, {Arg::kVk}},
      {"char", ScriptOp::kChar, {Arg::kChar}},     {"tap", ScriptOp::kTap, {Arg::kX, Arg::kY}},
      {"shot", ScriptOp::kShot, {Arg::kName}},     {"battery", ScriptOp::kBattery, {Arg::kBattery}},
      {"until", ScriptOp::kUntil, {Arg::kMs, Arg::kCondition}},
      {"touch", ScriptOp::kTouch, {Arg::kName}},   {"quit", ScriptOp::kQuit, {}},
  };
  return kCommands;
}

// Splits a line into blank-separated words; a word starting with '#' ends
// the line unless it is the argument of char.
std::vector<std::string_view> Words(std::string_view line) {
  // The words are views into line, so its text must outlive them.
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    size_t end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    const std::string_view word = line.substr(i, end - i);
    // True only for the second word of a char line. "char #" gives the character '#', and in "char
    // # # note" the second '#' starts a comment.
    const bool charArgument = words.size() == 1 && words[0] == "char";
    // Only the first character counts, so "a#b" remains one word.
    if (word[0] == '#' && !charArgument) break;
    words.push_back(word);
    i = end;
  }
  return words;
}

// Decimal digits only.
bool ParseDecimal(std::string_view text, uint32_t& value) {
  // Three digits at most cannot overflow, and they are enough for 100 percent. Leading zeros count
  // too: "0100" is refused.
  if (text.empty() || text.size() > 3) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // The scan has to end at the end of the text, otherwise "12a" would pass as 12.
  return ec == std::errc() && end == text.data() + text.size();
}

// Decimal, or hex after 0x: "0x1B" gives 27. A leading zero does not mean octal, so "010" is 10. A
// sign is refused, and so is a value that does not fit 32 bits.
bool ParseNumber(std::string_view text, uint32_t& value) {
  int base = 10;
  // A bare "0x" has only two characters, so it stays decimal and fails at the x.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text.remove_prefix(2);
    base = 16;
  }
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  return ec == std::errc() && end == text.data() + text.size();
}

// Hex digits only.
bool ParseHex(std::string_view text, uint32_t& value) {
  // No 0x prefix is accepted here: from_chars would stop at the x, short of the end.
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  return ec == std::errc() && end == text.data() + text.size();
}

// A percentage 0..100 with at most one decimal, in tenths of a percent.
bool ParseTenths(std::string_view text, uint32_t& tenths) {
  // "45" gives 450 and "0.9" gives 9. Both sides of the dot must be there, so ".5" and "5." are
  // refused.
  const size_t dot = text.find('.');
  uint32_t whole = 0;
  uint32_t tenth = 0;
  if (dot == std::string_view::npos) {
    if (!ParseDecimal(text, whole)) return false;
  } else {
    const std::string_view fraction = text.substr(dot + 1);
    if (!ParseDecimal(text.substr(0, dot), whole) || fraction.size() != 1 || !ParseDecimal(fraction, tenth))
      return false;
  }
  // "100.0" passes as 1000, while "100.1" is over the limit.
  if (whole > 100 || (whole == 100 && tenth != 0)) return false;
  tenths = whole * 10 + tenth;
  return true;
}

// Returns false so that a parser can give its reason and fail in one statement. The text completes
// "needs ..., not '...'" in ParseLine.
bool Reject(std::string& why, const char* text) {
  why = text;
  return false;
}

bool IsPrintableAscii(std::string_view text) {
  // Bytes from 0x80 up fail whether char is signed or not: as negative values they are below 0x20,
  // otherwise they are above 0x7E.
  return std::all_of(text.begin(), text.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

// [not] text WORDS... | [not] pixel X Y RRGGBB | [not] drawn | [not] NAME,
// NAME a condition the program offers.
bool ParseCondition(std::span<const std::string_view> words, ScriptCommand& cmd, std::string& why) {
  // Takes off a single "not". After "not not drawn" two words remain, which match no condition.
  if (!words.empty() && words[0] == "not") {
    cmd.negated = true;
    words = words.subspan(1);
  }
  // A line that starts with "text" or "pixel" is decided in its own branch and never falls through
  // to the program's states. A state with either name, or "drawn", could not be reached.
  if (!words.empty() && words[0] == "text") {
    std::string text;
    // Joins the words with one blank each, whatever spacing the script used; the length limit
    // applies to the joined text.
    for (std::string_view word : words.subspan(1)) text += (text.empty() ? "" : " ") + std::string(word);
    if (text.empty() || text.size() > kMaxConditionTextLength || !IsPrintableAscii(text))
      return Reject(why, "a text of 1 to 80 printable ASCII characters");
    cmd.name = "text";
    cmd.text = std::move(text);
    return true;
  }
  if (!words.empty() && words[0] == "pixel") {
    uint32_t x = 0, y = 0, colour = 0;
    // The word count is tested first because the tests after it index words[1] to words[3]. The
    // colour needs exactly six digits, so it cannot exceed 0xFFFFFF.
    if (words.size() != 4 || !ParseNumber(words[1], x) || x >= uint32_t(gui::kScreenWidth) ||
        !ParseNumber(words[2], y) || y >= uint32_t(gui::kScreenHeight) || words[3].size() != 6 ||
        !ParseHex(words[3], colour))
      return Reject(why, "a pixel X Y RRGGBB: x of 0 to 239, y of 0 to 319 and six hex digits");
    cmd.name = "pixel";
    cmd.x = int(x);
    cmd.y = int(y);
    cmd.colour = colour;
    return true;
  }
  if (words.size() == 1 && words[0] == "drawn") {
    cmd.name = "drawn";
    return true;
  }
  if (words.size() == 1 && FindScriptCondition(words[0])) {
    cmd.name = std::string(words[0]);
    return true;
  }
  std::string offered;
  // Each name is added behind ", ", and substr(2) below drops the first separator.
  for (const ScriptConditionInfo& condition : ScriptConditions()) offered += ", " + condition.name;
  why = "a condition ([not] text WORDS, [not] pixel X Y RRGGBB, [not] drawn, or [not] a state the program offers: " +
        (offered.empty() ? "none" : offered.substr(2)) + ")";
  return false;
}

// rest begins at this argument's word and runs to the end of the line. It must not be empty, which
// the count check in ParseLine ensures before the first call.
bool ParseArg(Arg kind, std::span<const std::string_view> rest, ScriptCommand& cmd, std::string& why) {
  if (kind == Arg::kCondition) return ParseCondition(rest, cmd, why);
  const std::string_view word = rest[0];
  uint32_t v = 0;
  switch (kind) {
    case Arg::kMs:
      if (!ParseNumber(word, v) || v > kMaxWaitMs) return Reject(why, "a wait of 0 to 86400000 ms");
      cmd.a = v;
      return true;
    case Arg::kVk:
      if (!ParseNumber(word, v) || v < 1 || v > 254) return Reject(why, "a virtual key of 1 to 254 (0xFE)");
      cmd.a = v;
      return true;
    case Arg::kChar:
      // A single character stands for itself, even a digit: "char 5" sends code 53, while "char
      // 13" sends code 13. Code 5 can be written as 0x5. The cast keeps a byte above 0x7F from
      // being sign-extended.
      if (word.size() == 1) {
        cmd.a = uint8_t(word[0]);
        return true;
      }
      if (!ParseNumber(word, v) || v < 1 || v > 0xFFFF) return Reject(why, "one character or a code of 1 to 65535");
      cmd.a = v;
      return true;
    case Arg::kX:
      if (!ParseNumber(word, v) || v >= uint32_t(gui::kScreenWidth)) return Reject(why, "x of 0 to 239");
      cmd.a = v;
      return true;
    case Arg::kY:
      if (!ParseNumber(word, v) || v >= uint32_t(gui::kScreenHeight)) return Reject(why, "y of 0 to 319");
      cmd.b = v;
      return true;
    case Arg::kName:
      if (!IsValidShotName(word)) return Reject(why, "a name of letters, digits, '_', '-' and '.'");
      cmd.name = std::string(word);
      return true;
    // Handled before the switch; the case is here so that the switch names each Arg value.
    case Arg::kCondition:
      return false;
    case Arg::kBattery:
      // External power has a value of its own, far above the 1000 that a full charge gives.
      if (word == "ac") {
        cmd.a = kBatteryExternalPower;
        return true;
      }
      if (!ParseTenths(word, v)) return Reject(why, "a charge of 0 to 100 percent (one decimal at most) or ac");
      cmd.a = v;
      return true;
  }
  return false;
}

// Appends at most one command, and only after all its arguments have passed. A blank line or a
// comment succeeds and adds nothing.
bool ParseLine(std::string_view line, int number, std::vector<ScriptCommand>& out, std::string& error) {
  const std::vector<std::string_view> words = Words(line);
  if (words.empty()) return true;
  const std::string where = "line " + std::to_string(number) + ": ";
  for (const CommandSpec& spec : Commands()) {
    if (words[0] != spec.word) continue;
    // With a condition the count is a minimum: "until 500 drawn" has the three words needed, and a
    // longer condition may follow. Otherwise it must match exactly, so "tap 5" and "tap 5 6 7"
    // both fail.
    const bool takesRest = !spec.args.empty() && spec.args.back() == Arg::kCondition;
    if (takesRest ? words.size() < spec.args.size() + 1 : words.size() != spec.args.size() + 1) {
      error = where + spec.word + " takes " + std::to_string(spec.args.size()) + " argument(s)";
      return false;
    }
    ScriptCommand cmd;
    cmd.op = spec.op;
    cmd.line = number;
    const std::span<const std::string_view> all(words);
    for (size_t i = 0; i < spec.args.size(); ++i) {
      std::string why;
      // Word 0 is the command, so argument i starts at word i + 1.
      if (!ParseArg(spec.args[i], all.subspan(i + 1), cmd, why)) {
        std::string given;
        // Quotes what was refused: all the remaining words for a condition, one word for the other
        // kinds.
        for (std::string_view word : all.subspan(i + 1, spec.args[i] == Arg::kCondition ? all.size() - i - 1 : 1))
          given += (given.empty() ? "" : " ") + std::string(word);
        error = where + spec.word + " needs " + why + ", not '" + given + "'";
        return false;
      }
    }
    out.push_back(std::move(cmd));
    return true;
  }
  error = where + "unknown command '" + std::string(words[0]) + "'";
  return false;
}

}  // namespace

bool IsValidShotName(std::string_view name) {
  // With no slash among the allowed characters and no leading dot, neither a subfolder nor ".."
  // can be named.
  if (name.empty() || name.size() > kMaxShotNameLength || name[0] == '.') return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                    c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

// Stops at the first bad line. out then still holds the commands of the lines before it, so it is
// only of use when the result is true.
bool ParseInputScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  int number = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline: the search then gives npos and the rest is taken whole.
    // A newline at the very end does not count as one more line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    // Accepts scripts saved with CR LF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.find('\0') != std::string_view::npos) {
      error = "line " + std::to_string(number) + ": contains a NUL byte";
      return false;
    }
    if (!ParseLine(line, number, out, error)) return false;
  }
  return true;
}

bool LoadInputScript(const std::filesystem::path& path, std::vector<ScriptCommand>& out, std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot read script " + path.string();
    return false;
  }
  std::string text;
  // Room for one byte more than the limit tells a file of exactly 1 MiB, which passes, from a
  // larger one, without asking for its size.
  text.resize(kMaxScriptBytes + 1);
  in.read(text.data(), std::streamsize(text.size()));
  // A shorter file ends the read early, which is expected here; gcount() gives the bytes that did
  // arrive.
  text.resize(size_t(in.gcount()));
  if (text.size() > kMaxScriptBytes) {
    error = "script " + path.string() + " is larger than 1 MiB";
    return false;
  }
  if (!ParseInputScript(text, out, error)) {
    error = path.string() + ": " + error;
    return false;
  }
  return true;
}

}  // namespace ostrel::host
