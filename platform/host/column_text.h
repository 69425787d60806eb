// Text for a terminal of 80 columns (a --help, which help2man also reads):
// lines wrapped at blanks with a hanging indent, words never cut.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::host {

// The width a --help keeps to.
inline constexpr size_t kTerminalColumns = 80;

// `lead` ("Reads:", "  --format NAME", "usage: tool"), then `text` from
// column `indent` on (on the next line when the lead reaches that column),
// wrapped to `columns`, every line after the first indented by `indent`.
//
// The text's own lines are read as paragraphs: a line of prose (one that
// starts with a letter and has no run of two blanks) continues the
// paragraph of prose before it; a line that starts with blanks where the
// row before it has its second column (or a list item its text) continues
// that cell; an empty line, a row of a table (a line with a run of two
// blanks or more between its words, or one that starts with a blank) and
// a list item ("- ") stand apart, as written. A paragraph is filled word by word; the blanks
// between its words are kept where no line ends (a table's columns stay
// aligned), and a line it wraps continues under the text after the first
// run of two blanks or more (a table's second column), under the text
// after "- " for a list item, or under its own start. A group in square
// brackets or double quotes ("[--format NAME]") is kept on one line when
// it fits on a line at all; a word (a path, an option) longer than the line
// stands on a line of its own, whole. Ends with a newline.
std::string ColumnText(std::string_view lead, std::string_view text, size_t indent,
                       size_t columns = kTerminalColumns);

// The width of the widest line of `text`, in characters (UTF-8 sequences
// count once).
size_t WidestLine(std::string_view text);

}  // namespace ostrel::host
