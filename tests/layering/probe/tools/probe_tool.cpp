// A tool on test code: the check must find the include.
#include "tests/support/helper.h"

int main() { return probe::kSupportValue - 3; }
