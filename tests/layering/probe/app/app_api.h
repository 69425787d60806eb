// The composition root: the program's start-up, above everything.
#pragma once

namespace probe {
constexpr int kAppValue = 4;
int AppValue();
}
