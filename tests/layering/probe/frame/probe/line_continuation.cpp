/*
 * Reaches gis/ through an include that a backslash splits over two lines.
 */
#include \
  "gis/target.h"

namespace probe {

int LineContinuation() { return kGisTarget; }

}  // namespace probe
