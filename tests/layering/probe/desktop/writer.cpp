// What a desktop library may include: the program.
#include "frame/base/base.h"
#include "gis/target.h"

namespace probe {

int DesktopWriter() { return BaseValue() + kGisTarget; }

}  // namespace probe
