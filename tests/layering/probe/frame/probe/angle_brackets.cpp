#include <gis/target.h>

namespace probe {

int AngleBrackets() { return kGisTarget; }

}  // namespace probe
