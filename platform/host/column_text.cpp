#include "platform/host/column_text.h"

#include <algorithm>
#include <vector>

namespace ostrel::host {
namespace {

// Characters, not bytes: a UTF-8 sequence takes one column.
size_t ColumnsOf(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return count;
}

bool StartsList(std::string_view line) { return line.substr(0, 2) == "- "; }

size_t Indent(std::string_view line) {
  const size_t start = line.find_first_not_of(' ');
  return start == std::string_view::npos ? line.size() : start;
}

size_t HangOf(std::string_view paragraph);

// The text's lines gathered into paragraphs (see the header).
std::vector<std::string> Paragraphs(std::string_view text) {
  std::vector<std::string> paragraphs;
  bool mayContinue = false;  // the paragraph before takes a line of prose
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    const bool prose = !line.empty() && line[0] != ' ' && !StartsList(line) && HangOf(line) == 0;
    // The rest of a cell: a line that starts where the row's second column
    // (or a list item's text) does.
    const bool cell = !paragraphs.empty() && !line.empty() && line[0] == ' ' && Indent(line) < line.size() &&
                      Indent(line) > Indent(paragraphs.back()) && Indent(line) == HangOf(paragraphs.back());
    if ((prose && mayContinue) || cell) {
      paragraphs.back() += ' ';
      paragraphs.back() += line.substr(cell ? Indent(line) : 0);
    } else {
      paragraphs.emplace_back(line);
    }
    // A paragraph of prose takes the next line of prose; a list item or a
    // row takes only the rest of its cell.
    mayContinue = prose || (cell && mayContinue);
  }
  return paragraphs;
}

// A word with the blanks before it; a group in brackets or quotes is one.
struct Piece {
  std::string blanks;
  std::string word;
};

std::vector<Piece> Pieces(std::string_view text, bool grouped) {
  std::vector<Piece> pieces;
  size_t at = 0;
  while (at < text.size()) {
    Piece piece;
    while (at < text.size() && text[at] == ' ') piece.blanks += text[at++];
    int depth = 0;
    bool quoted = false;
    while (at < text.size() && (text[at] != ' ' || (grouped && (depth > 0 || quoted)))) {
      const char c = text[at++];
      if (c == '"') quoted = !quoted;
      else if (c == '[') ++depth;
      else if (c == ']' && depth > 0) --depth;
      piece.word += c;
    }
    if (!piece.word.empty()) pieces.push_back(std::move(piece));
  }
  return pieces;
}

// Where a paragraph's wrapped lines begin, counted from its own start.
size_t HangOf(std::string_view paragraph) {
  size_t start = 0;
  while (start < paragraph.size() && paragraph[start] == ' ') ++start;
  if (StartsList(paragraph.substr(start))) return start + 2;
  const size_t gap = paragraph.find("  ", start);
  if (gap == std::string_view::npos) return start;
  const size_t next = paragraph.find_first_not_of(' ', gap);
  return next == std::string_view::npos ? start : ColumnsOf(paragraph.substr(0, next));
}

// Wraps one paragraph whose first line begins at column `indent` (the
// caller wrote that far).
void Fill(std::string& out, std::string_view paragraph, size_t indent, size_t columns) {
  size_t start = 0;
  while (start < paragraph.size() && paragraph[start] == ' ') ++start;
  size_t hang = indent + HangOf(paragraph);
  // A second column too far right leaves its cells no room: they wrap under
  // the row's start instead.
  if (hang + 20 > columns) hang = indent + start;
  out.append(start, ' ');
  size_t column = indent + start;
  bool lineHasWords = false;
  const auto place = [&](const Piece& piece) {
    const size_t width = ColumnsOf(piece.word);
    if (lineHasWords && column + ColumnsOf(piece.blanks) + width <= columns) {
      out += piece.blanks;
      column += ColumnsOf(piece.blanks);
    } else if (lineHasWords) {
      out += '\n';
      out.append(hang, ' ');
      column = hang;
    }
    out += piece.word;
    column += width;
    lineHasWords = true;
  };
  for (const Piece& piece : Pieces(paragraph.substr(start), true)) {
    // A group longer than a whole line is wrapped inside; a word is never cut.
    if (piece.word.find(' ') != std::string::npos && ColumnsOf(piece.word) > columns - hang) {
      std::vector<Piece> words = Pieces(piece.word, false);
      words.front().blanks = piece.blanks;
      for (const Piece& word : words) place(word);
    } else {
      place(piece);
    }
  }
  out += '\n';
}

}  // namespace

std::string ColumnText(std::string_view lead, std::string_view text, size_t indent, size_t columns) {
  std::string out(lead);
  const size_t leadColumns = ColumnsOf(lead);
  if (leadColumns < indent || (leadColumns == indent && lead.empty())) {
    out.append(indent - leadColumns, ' ');
  } else {
    out += '\n';
    out.append(indent, ' ');
  }
  const std::vector<std::string> paragraphs = Paragraphs(text);
  if (paragraphs.empty()) {
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out + "\n";
  }
  for (size_t i = 0; i < paragraphs.size(); ++i) {
    if (i > 0 && !paragraphs[i].empty()) out.append(indent, ' ');
    if (paragraphs[i].empty()) {
      while (!out.empty() && out.back() == ' ') out.pop_back();
      out += '\n';
      continue;
    }
    Fill(out, paragraphs[i], indent, columns);
  }
  return out;
}

size_t WidestLine(std::string_view text) {
  size_t widest = 0;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    widest = std::max(widest, ColumnsOf(text.substr(0, end)));
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return widest;
}

}  // namespace ostrel::host
