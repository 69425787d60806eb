// Dates and times as a crew types them into a text attribute, against
// OGR's own form the export writes: each form read, the calendar's limits
// (a 29 February only in a leap year, the twelve-hour clock's 12), and
// texts that are no date refused rather than guessed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "desktop/export/typed_dates.h"

namespace ostrel::desktop::typed_dates_test {
namespace {

struct Case {
  TemporalKind kind;
  const char* typed;
  std::optional<std::string> read;
};

TEST(TypedDates, EachFormIsReadAndWhatIsNoDateIsRefused) {
  const Case cases[] = {
      {TemporalKind::kDate, "2025/05/01", "2025/05/01"},
      {TemporalKind::kDate, "2025-5-1", "2025/05/01"},
      {TemporalKind::kDate, " 01.05.2025 ", "2025/05/01"},
      {TemporalKind::kDate, "1.5.2025", "2025/05/01"},
      {TemporalKind::kDate, "01 MAY 25", "2025/05/01"},
      {TemporalKind::kDate, "12 mar 99", "1999/03/12"},
      {TemporalKind::kDate, "29 FEB 2024", "2024/02/29"},
      {TemporalKind::kDate, "29.02.2025", std::nullopt},
      {TemporalKind::kDate, "29.02.1900", std::nullopt},
      {TemporalKind::kDate, "31.04.2025", std::nullopt},
      {TemporalKind::kDate, "2025/13/01", std::nullopt},
      {TemporalKind::kDate, "2025/05-01", std::nullopt},
      {TemporalKind::kDate, "01/05/2025", std::nullopt},  // day or month first: not guessed
      {TemporalKind::kDate, "01.05.25", std::nullopt},
      {TemporalKind::kDate, "01 MAY 202", std::nullopt},
      {TemporalKind::kDate, "soon", std::nullopt},
      {TemporalKind::kDate, "2025/05/01 x", std::nullopt},
      {TemporalKind::kTime, "14:30", "14:30:00"},
      {TemporalKind::kTime, "14:30:05.25", "14:30:05.25"},
      {TemporalKind::kTime, "2:30PM", "14:30:00"},
      {TemporalKind::kTime, "12:05 am", "00:05:00"},
      {TemporalKind::kTime, "12:05 PM", "12:05:00"},
      {TemporalKind::kTime, "13:05 PM", std::nullopt},
      {TemporalKind::kTime, "24:00", std::nullopt},
      {TemporalKind::kTime, "14:60", std::nullopt},
      {TemporalKind::kTime, "14", std::nullopt},
      {TemporalKind::kDateTime, "2024/03/09 14:30:05", "2024/03/09 14:30:05"},
      {TemporalKind::kDateTime, "2024-03-09T14:30", "2024/03/09 14:30:00"},
      {TemporalKind::kDateTime, "09.03.2024 2:30 PM", "2024/03/09 14:30:00"},
      {TemporalKind::kDateTime, "09.03.2024", "2024/03/09 00:00:00"},
      {TemporalKind::kDateTime, "09.03.2024 noon", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadTypedTemporal(c.kind, c.typed), c.read) << "\"" << c.typed << "\"";
  }
}

}  // namespace
}  // namespace ostrel::desktop::typed_dates_test
