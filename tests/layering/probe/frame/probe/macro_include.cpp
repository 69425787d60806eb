// Reaches gis/ through an include whose path comes from a macro.
#define UP "gis/target.h"
#include UP

namespace probe {

int MacroInclude() { return kGisTarget; }

}  // namespace probe
