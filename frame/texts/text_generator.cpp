// Build-time generator of the built-in UI texts.
//
// Reads the UTF-8 text files of the ten built-in languages (en, fr, de, nl,
// fi, es, it, pt, sv, ja: one "NUMBER<TAB>TEXT" line per message number,
// '#' header lines first, "\n" a line feed and "\\" a backslash), converts
// each text with iconv to the language's code page (Latin-1, or code page 932
// for Japanese) and writes one C++ source with the LanguageTable records.
//
// A language without its file takes the English texts, and so does one whose
// file stops early at a line end (a translation still being written; a
// warning says so). Otherwise every line must be sound: the numbers from 0
// in order and none past 1153, no stray escapes or control characters, every
// character present in the target code page. Anything else stops the build
// with the file, line and reason.
//
// usage: text_generator OUT.cpp TEXTS_DIR
#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kMessageCount = 1154;

struct Language {
  const char* code;
  const char* charset;
};
// In language-number order.
constexpr Language kLanguages[] = {
    {"en", "ISO-8859-1"}, {"fr", "ISO-8859-1"}, {"de", "ISO-8859-1"}, {"nl", "ISO-8859-1"},
    {"fi", "ISO-8859-1"}, {"es", "ISO-8859-1"}, {"it", "ISO-8859-1"}, {"pt", "ISO-8859-1"},
    {"sv", "ISO-8859-1"}, {"ja", "CP932"},
};
constexpr int kLanguageCount = sizeof kLanguages / sizeof kLanguages[0];

[[noreturn]] void Fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "text_generator: %s: %s\n", where.c_str(), why.c_str());
  std::exit(1);
}

// "\n" becomes a line feed, "\\" a backslash; any other escape, and any
// control character, is an error.
std::string DecodeEscapes(const std::string& raw, const std::string& where) {
  std::string out;
  for (size_t i = 0; i < raw.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(raw[i]);
    if (c < 0x20 || c == 0x7F) Fail(where, "control character in the text");
    if (c != '\\') {
      out += raw[i];
      continue;
    }
    if (i + 1 >= raw.size()) Fail(where, "backslash at the end of the text");
    char next = raw[++i];
    if (next == 'n') {
      out += '\n';
    } else if (next == '\\') {
      out += '\\';
    } else {
      Fail(where, std::string("unknown escape \\") + next);
    }
  }
  return out;
}

// The texts of one file in UTF-8, or an empty vector when the file is absent
// or not finished.
std::vector<std::string> ReadTextFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::vector<std::string> texts;
  std::string line;
  int lineNumber = 0;
  while (std::getline(in, line)) {
    ++lineNumber;
    const std::string where = path + ":" + std::to_string(lineNumber);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (texts.empty() && !line.empty() && line[0] == '#') continue;
    size_t tab = line.find('\t');
    if (tab == std::string::npos) Fail(where, "no tab after the message number");
    const std::string number = line.substr(0, tab);
    if (number != std::to_string(texts.size())) {
      Fail(where, "message number \"" + number + "\" where " + std::to_string(texts.size()) + " belongs");
    }
    if (texts.size() >= kMessageCount) Fail(where, "more than 1154 messages");
    texts.push_back(DecodeEscapes(line.substr(tab + 1), where));
  }
  if (texts.empty()) Fail(path, "no messages");
  if (texts.size() != kMessageCount) {
    // A translation still being written: every line so far is sound, it just
    // stops early. Its language keeps the English texts for now, and the
    // suite's check of the text files fails until the file is whole.
    std::fprintf(stderr, "text_generator: warning: %s: %zu messages of 1154, not finished: English stands in\n",
                 path.c_str(), texts.size());
    return {};
  }
  return texts;
}

// The text in the target code page; every character must convert.
std::string Convert(const std::string& utf8, const char* charset, const std::string& where) {
  iconv_t cd = iconv_open(charset, "UTF-8");
  if (cd == reinterpret_cast<iconv_t>(-1)) Fail(where, std::string("iconv cannot convert to ") + charset);
  std::string in = utf8;
  std::string out(utf8.size() * 2 + 4, '\0');
  char* inPtr = in.data();
  size_t inLeft = in.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  size_t result = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
  iconv_close(cd);
  if (result == static_cast<size_t>(-1) || result != 0) {
    Fail(where, std::string("not convertible to ") + charset + " at \"" + utf8.substr(utf8.size() - inLeft) + "\"");
  }
  out.resize(out.size() - outLeft);
  return out;
}

// Latin-1 texts hold no C1 control codes (0x80..0x9F).
void CheckLatin1(const std::string& text, const std::string& where) {
  for (unsigned char c : text) {
    if (c >= 0x80 && c <= 0x9F) Fail(where, "C1 control character in the text");
  }
}

// A C++ string literal: printable ASCII as it is, anything else as a
// three-digit octal escape (never ambiguous with a following digit).
std::string Literal(const std::string& bytes) {
  std::string s = "\"";
  for (unsigned char c : bytes) {
    if (c == '"' || c == '\\' || c == '?') {
      s += '\\';
      s += static_cast<char>(c);
    } else if (c >= 0x20 && c < 0x7F) {
      s += static_cast<char>(c);
    } else {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\%03o", c);
      s += esc;
    }
  }
  return s + "\"";
}

struct LanguageTexts {
  bool ownFile = false;
  std::vector<std::string> texts;  // in the language's code page
};

LanguageTexts LoadLanguage(const std::string& dir, const Language& language,
                           const std::vector<std::string>& englishUtf8) {
  const std::string path = dir + "/" + language.code + ".txt";
  std::vector<std::string> utf8 = ReadTextFile(path);
  LanguageTexts result;
  result.ownFile = !utf8.empty();
  if (!result.ownFile) utf8 = englishUtf8;
  bool latin1 = std::string(language.charset) == "ISO-8859-1";
  for (size_t n = 0; n < utf8.size(); ++n) {
    const std::string where = path + ": message " + std::to_string(n);
    std::string converted = Convert(utf8[n], language.charset, where);
    if (latin1) CheckLatin1(converted, where);
    result.texts.push_back(std::move(converted));
  }
  return result;
}

void WriteLanguage(FILE* out, int index, const LanguageTexts& language) {
  std::fprintf(out, "constexpr const char* kTexts%d[kUiMessageCount] = {\n", index);
  for (const std::string& text : language.texts) std::fprintf(out, "    %s,\n", Literal(text).c_str());
  std::fputs("};\n\n", out);
}

void WriteSource(const std::string& path, const std::vector<LanguageTexts>& languages) {
  const std::string temp = path + ".tmp";
  FILE* out = std::fopen(temp.c_str(), "w");
  if (!out) Fail(temp, "cannot write");
  std::fputs("// Generated by text_generator at build time. Do not edit.\n"
             "#include \"frame/language/ui_messages_table.h\"\n\n"
             "namespace ostrel {\nnamespace {\n\n",
             out);
  for (int i = 0; i < kLanguageCount; ++i) WriteLanguage(out, i, languages[i]);
  std::fputs("constexpr bool kOwnTexts[kBuiltInLanguageCount] = {", out);
  for (const LanguageTexts& l : languages) std::fputs(l.ownFile ? "true, " : "false, ", out);
  std::fputs("};\n\nconstexpr LanguageTableRecord kRecords[kUiMessageCount] = {\n", out);
  for (int n = 0; n < kMessageCount; ++n) {
    std::fputs("    {{", out);
    for (int i = 0; i < kLanguageCount; ++i) std::fprintf(out, "%skTexts%d[%d]", i ? ", " : "", i, n);
    std::fputs("}, nullptr},\n", out);
  }
  std::fputs("};\n\n}  // namespace\n\n"
             "const LanguageTableRecord* LanguageTable() { return kRecords; }\n\n"
             "bool LanguageHasOwnTexts(int language) {\n"
             "  return language >= 0 && language < kBuiltInLanguageCount && kOwnTexts[language];\n}\n\n"
             "}  // namespace ostrel\n",
             out);
  if (std::fclose(out) != 0 || std::rename(temp.c_str(), path.c_str()) != 0) Fail(path, "cannot write");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) Fail("usage", "text_generator OUT.cpp TEXTS_DIR");
  const std::string dir = argv[2];
  const std::vector<std::string> english = ReadTextFile(dir + "/en.txt");
  if (english.empty()) Fail(dir + "/en.txt", "the English texts are missing");
  std::vector<LanguageTexts> languages;
  for (const Language& language : kLanguages) languages.push_back(LoadLanguage(dir, language, english));
  WriteSource(argv[1], languages);
  return 0;
}
