// The bottom of the probe tree.
#pragma once

namespace probe {
int BaseValue();
// The text of a UI text number.
const char* GetUiMessage(int number);
}
