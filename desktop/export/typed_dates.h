// Dates and times the crew typed into a text attribute, read for a source
// field of OGR's date, time or date-time kind. The device keeps them as
// free text: the import gives them in OGR's form (2025/05/01 14:30:05),
// and the crew may type them so or as people write them. A text none of
// the forms below reads is no date: the export keeps the source's value
// and says so, never writing a null the merge would take for the crew's.
//
// Dates: 2025/05/01, 2025-05-01, 01.05.2025 (day first), 01 MAY 2025 or
// 01 MAY 25 (the device's own form: a two-digit year 80..99 is 19xx, else
// 20xx). Times: 14:30, 14:30:05, 14:30:05.5, and 2:30PM or 2:30 PM
// (12-hour). A date-time is a date, then a blank or 'T', then a time; a
// date alone is its midnight.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace ostrel::desktop {

enum class TemporalKind { kDate, kTime, kDateTime };

// The text in OGR's own form ("2025/05/01", "14:30:05", "2025/05/01
// 14:30:05"), or none when the text is no valid date or time of the kind.
std::optional<std::string> ReadTypedTemporal(TemporalKind kind, std::string_view typed);

// The forms read, for a message: "2025/05/01, 2025-05-01, ...".
const char* TypedTemporalForms(TemporalKind kind);

}  // namespace ostrel::desktop
