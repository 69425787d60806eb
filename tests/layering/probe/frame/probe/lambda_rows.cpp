// Text numbers that reach GetUiMessage through a lambda's parameter: a table
// of rows handed to a generic lambda, and a bare number handed to a lambda.
// The check finds both.
#include "frame/base/base.h"

namespace probe {

struct LambdaRow {
  int message;
  unsigned short id;
};
constexpr LambdaRow kTransportRows[] = {{523, 8}, {524, 9}};

int AddLambdaRows() {
  int shown = 0;
  auto add = [&shown](const auto& rows) {
    for (const auto& row : rows) shown += GetUiMessage(row.message)[0] != 0;
  };
  add(kTransportRows);
  auto show = [](int number) { return GetUiMessage(number); };
  return shown + (show(518)[0] != 0);
}

}  // namespace probe
