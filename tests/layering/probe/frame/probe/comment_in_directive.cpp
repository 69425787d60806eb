/*
 * Reaches gis/ through an include with a comment between the hash and its keyword.
 */
#/**/include "gis/target.h"

namespace probe {

int CommentInDirective() { return kGisTarget; }

}  // namespace probe
