// A reading of the RINEX 3.04 layout of the observation and GPS navigation
// files raw_to_rinex writes, from the format's column rules alone (it
// shares no code with the writer): header lines of exactly 80 columns with
// a known label from column 61, no control character; epoch records of
// 35 columns whose satellite count matches the lines that follow, event
// records followed by their header lines; observation values F14.3 within
// their 16 columns; navigation records of eight lines of D19.12 numbers.
// Each function returns the first fault ("line 12: ..."), empty when none.
#pragma once
#include <cctype>
#include <set>
#include <string>
#include <vector>

namespace ostrel::testing {

namespace rinex_layout {

// Lines come back without their line feed; a carriage return would stay and count as a column.
// Text that does not end in a line feed is a fault, while empty text gives no lines and no fault.
// The string fault is left alone on success, so callers pass it in empty.
inline std::vector<std::string> SplitLines(const std::string& text, std::string& fault) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      fault = "the last line has no line end";
      return lines;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

// The bounds test comes first, so callers may ask beyond the end of s and simply get false.
inline bool Digits(const std::string& s, size_t from, size_t n) {
  if (from + n > s.size()) return false;
  for (size_t i = from; i < from + n; ++i)
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
  return true;
}

// A right-aligned fixed-point number of decimals places filling field.
inline bool FixedNumber(const std::string& field, int decimals) {
  // Only leading blanks are skipped. For "  -0.123" and 3 decimals, at moves from 2 to 3 past the
  // sign, point is 4, and 4 + 1 + 3 equals the size of 8, so the number ends in the last column.
  size_t at = field.find_first_not_of(' ');
  if (at == std::string::npos) return false;
  if (field[at] == '-') ++at;
  const size_t point = field.find('.', at);
  if (point == std::string::npos || point == at || !Digits(field, at, point - at)) return false;
  return field.size() == point + 1 + size_t(decimals) && Digits(field, point + 1, size_t(decimals));
}

// A right-aligned number "d.ddddE+dd" of decimals places filling field.
inline bool ExponentNumber(const std::string& field, int decimals) {
  // With 12 decimals this is 18, which leaves one column of a 19-column field for the sign; with 4
  // decimals it is 10 of 12.
  const size_t length = 1 + 1 + size_t(decimals) + 4;  // digit, point, decimals, E+dd
  if (field.size() < length) return false;
  const size_t at = field.size() - length;
  for (size_t i = 0; i < at; ++i) {
    // Columns before the number must be blank, except that a minus may stand directly before the
    // first digit.
    if (field[i] != ' ' && !(i + 1 == at && field[i] == '-')) return false;
  }
  return Digits(field, at, 1) && field[at + 1] == '.' && Digits(field, at + 2, size_t(decimals)) &&
         field[at + 2 + size_t(decimals)] == 'E' &&
         (field[at + 3 + size_t(decimals)] == '+' || field[at + 3 + size_t(decimals)] == '-') &&
         Digits(field, at + 4 + size_t(decimals), 2);
}

inline bool Blank(const std::string& field) { return field.find_first_not_of(' ') == std::string::npos; }

inline std::string At(size_t line, const std::string& what) { return "line " + std::to_string(line + 1) + ": " + what; }

// A header line: 80 columns, no control character, a label of labels; its
// label in label.
inline std::string HeaderLineFault(const std::string& line, const std::set<std::string>& labels, std::string& label) {
  // The length is settled first because the fixed substr calls below rely on 80 columns.
  if (line.size() != 80) return "a header line of " + std::to_string(line.size()) + " columns";
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return "a control character in a header line";
  }
  label = line.substr(60);
  while (!label.empty() && label.back() == ' ') label.pop_back();
  if (labels.count(label) == 0) return "an unknown label \"" + label + "\"";
  auto numbers = [&](size_t count, size_t width, int decimals) {
    for (size_t i = 0; i < count; ++i)
      if (!FixedNumber(line.substr(i * width, width), decimals)) return false;
    return true;
  };
  if ((label == "APPROX POSITION XYZ" || label == "ANTENNA: DELTA H/E/N") && !numbers(3, 14, 4))
    return label + " without three F14.4 numbers";
  if (label == "INTERVAL" && !numbers(1, 10, 3)) return "INTERVAL without an F10.3 number";
  if (label == "IONOSPHERIC CORR") {
    // The first 5 columns are left unchecked; the four fields follow at indexes 5, 17, 29 and 41.
    for (size_t i = 0; i < 4; ++i)
      if (!ExponentNumber(line.substr(5 + 12 * i, 12), 4)) return "IONOSPHERIC CORR without four D12.4 numbers";
  }
  return {};
}

// The header up to END OF HEADER; the index of the first body line in body.
inline std::string HeaderFault(const std::vector<std::string>& lines, const std::set<std::string>& labels,
                               size_t& body) {
  // body is set only when END OF HEADER is reached, so it means nothing after a fault. No lines at
  // all end in the same fault as a header that never closes.
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string label;
    const std::string fault = HeaderLineFault(lines[i], labels, label);
    if (!fault.empty()) return At(i, fault);
    if (i == 0 && label != "RINEX VERSION / TYPE") return At(i, "the header does not start with its version");
    if (label == "END OF HEADER") {
      body = i + 1;
      return {};
    }
  }
  return "no END OF HEADER";
}

inline const std::set<std::string>& ObservationLabels() {
  static const std::set<std::string> labels = {
      "RINEX VERSION / TYPE", "PGM / RUN BY / DATE", "COMMENT",         "MARKER NAME",
      "MARKER NUMBER",        "MARKER TYPE",         "OBSERVER / AGENCY", "REC # / TYPE / VERS",
      "ANT # / TYPE",         "APPROX POSITION XYZ", "ANTENNA: DELTA H/E/N", "SYS / # / OBS TYPES",
      "SIGNAL STRENGTH UNIT", "INTERVAL",            "TIME OF FIRST OBS", "TIME OF LAST OBS",
      "SYS / PHASE SHIFT",    "END OF HEADER"};
  return labels;
}

}  // namespace rinex_layout

// The observation file's layout (four observation types a satellite).
inline std::string RinexObservationLayoutFault(const std::string& text) {
  using namespace rinex_layout;
  std::string fault;
  const std::vector<std::string> lines = SplitLines(text, fault);
  if (!fault.empty()) return fault;
  size_t i = 0;
  fault = HeaderFault(lines, ObservationLabels(), i);
  if (!fault.empty()) return fault;
  // The header lines inside an event record may carry any observation label but the one that
  // closes the header.
  std::set<std::string> eventLabels = ObservationLabels();
  eventLabels.erase("END OF HEADER");
  size_t epochs = 0;
  while (i < lines.size()) {
    // The size test stands first, so the single-column reads after it stay in range. The count is
    // checked as a whole number by adding a point: " 12" becomes " 12.", which FixedNumber accepts
    // with 0 decimals.
    const std::string& e = lines[i];
    // "> yyyy mm dd hh mm ss.sssssss  f nnn"
    if (e.size() != 35 || e.compare(0, 2, "> ") != 0 || !Digits(e, 2, 4) || e[6] != ' ' || !Digits(e, 7, 2) ||
        e[9] != ' ' || !Digits(e, 10, 2) || e[12] != ' ' || !Digits(e, 13, 2) || e[15] != ' ' || !Digits(e, 16, 2) ||
        !FixedNumber(e.substr(18, 11), 7) || e.compare(29, 2, "  ") != 0 || !Digits(e, 31, 1) ||
        !FixedNumber(e.substr(32, 3) + ".", 0))
      return At(i, "not an epoch record: \"" + e + "\"");
    const int flag = e[31] - '0';
    const size_t count = size_t(std::stoul(e.substr(32, 3)));
    // i moves on, so the epoch line's index is kept for faults that belong to the record and not
    // to a line in it.
    const size_t record = i;
    ++i;
    if (i + count > lines.size()) return At(record, "more lines counted than follow");
    for (size_t k = 0; k < count; ++k, ++i) {
      const std::string& line = lines[i];
      if (flag >= 2 && flag <= 5) {
        std::string label;
        const std::string lineFault = HeaderLineFault(line, eventLabels, label);
        if (!lineFault.empty()) return At(i, lineFault);
        continue;
      }
      // Satellite lines are accepted under flag 0 alone; flags 1 and 6 to 9 are reported at the
      // epoch line.
      if (flag != 0) return At(record, "an event flag of " + std::to_string(flag));
      if (line.size() < 3 || (line[0] != 'G' && line[0] != 'S') || !Digits(line, 1, 2))
        return At(i, "not a satellite's line: \"" + line + "\"");
      if (line.size() > 3 + 4 * 16) return At(i, "an observation line of " + std::to_string(line.size()) + " columns");
      if (line.size() == 3) return At(i, "a satellite without a value");
      if (line.back() == ' ') return At(i, "trailing blanks");
      // Trailing blanks are refused above, so a line may stop early. Padding to the full 64
      // columns lets each value be cut at a fixed place: a line of 17 columns holds one value and
      // gains 50 blanks.
      const std::string values = line.substr(3) + std::string(3 + 4 * 16 - line.size(), ' ');
      for (size_t v = 0; v < 4; ++v) {
        const std::string number = values.substr(16 * v, 14);
        const char lli = values[16 * v + 14], strength = values[16 * v + 15];
        if (Blank(number)) {
          if (lli != ' ' || strength != ' ') return At(i, "flags beside no value");
          continue;
        }
        if (!FixedNumber(number, 3)) return At(i, "value " + std::to_string(v + 1) + " is no F14.3: \"" + number + "\"");
        // Even beside a value the first flag column must be blank; the second is blank or 1 to 9.
        if (lli != ' ' || (strength != ' ' && (strength < '1' || strength > '9')))
          return At(i, "value " + std::to_string(v + 1) + "'s flags");
      }
    }
    // Event records do not count, so a file holding nothing else still ends in "no epoch".
    if (flag == 0) ++epochs;
  }
  if (epochs == 0) return "no epoch";
  return {};
}

// The GPS navigation file's layout.
inline std::string RinexNavigationLayoutFault(const std::string& text) {
  using namespace rinex_layout;
  std::string fault;
  const std::vector<std::string> lines = SplitLines(text, fault);
  if (!fault.empty()) return fault;
  static const std::set<std::string> labels = {"RINEX VERSION / TYPE", "PGM / RUN BY / DATE", "COMMENT",
                                               "IONOSPHERIC CORR",     "TIME SYSTEM CORR",    "LEAP SECONDS",
                                               "END OF HEADER"};
  size_t i = 0;
  fault = HeaderFault(lines, labels, i);
  if (!fault.empty()) return fault;
  // Checks up to most 19-column fields starting at from; the line may end early, but only after a
  // whole field, and a blank field passes. The line must hold at least from columns, since the
  // unsigned difference would otherwise wrap; both callers test this first.
  auto numbers = [&](const std::string& line, size_t from, size_t most) {
    if (line.size() > from + 19 * most || (line.size() - from) % 19 != 0) return false;
    for (size_t at = from; at < line.size(); at += 19) {
      const std::string field = line.substr(at, 19);
      if (!Blank(field) && !ExponentNumber(field, 12)) return false;
    }
    return true;
  };
  // A file whose header has no ephemeris after it passes, unlike an observation file without an
  // epoch.
  for (; i < lines.size(); i += 8) {
    if (i + 8 > lines.size()) return At(i, "an ephemeris of fewer than 8 lines");
    const std::string& first = lines[i];
    // "Gnn yyyy mm dd hh mm ss" and three numbers.
    if (first.size() != 80 || first[0] != 'G' || !Digits(first, 1, 2) || first[3] != ' ' || !Digits(first, 4, 4) ||
        first[8] != ' ' || !Digits(first, 9, 2) || first[11] != ' ' || !Digits(first, 12, 2) || first[14] != ' ' ||
        !Digits(first, 15, 2) || first[17] != ' ' || !Digits(first, 18, 2) || first[20] != ' ' ||
        !Digits(first, 21, 2) || !numbers(first, 23, 3))
      return At(i, "not an ephemeris' first line: \"" + first + "\"");
    for (size_t k = 1; k < 8; ++k) {
      const std::string& line = lines[i + k];
      // The last line holds at most 2 fields, or 42 columns, the others up to 4, or 80. The indent
      // is compared first, which also rejects an empty line before back() is called. As a line may
      // not end in a blank, unused fields at its end have to be cut off.
      if (line.compare(0, 4, "    ") != 0 || !numbers(line, 4, k == 7 ? 2 : 4) || line.back() == ' ')
        return At(i + k, "not an ephemeris line: \"" + line + "\"");
    }
  }
  return {};
}

}  // namespace ostrel::testing
