// A tool on the program's composition root: the check must find the include.
#include "app/app_api.h"

int main() { return probe::kAppValue - 4; }
