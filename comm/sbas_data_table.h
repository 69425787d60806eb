// The table of SBAS data the receiver decoders collect. It does not exist
// yet; clearing it at start-up does nothing.
#pragma once

namespace ostrel {

void ClearSbasDataTable();

}  // namespace ostrel
