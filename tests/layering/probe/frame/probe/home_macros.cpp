// Macros named as words of the catalogue, defined before it is read, each a
// finding: they change what the compiler reads there (an access, the
// compile-time-only constructor, a name of the catalogue), and a macro of
// this file's compile command too (CMakeLists.txt: number_). A macro of
// another name is none.
#define private public
#define consteval constexpr
#define kXte kProbeForged{3}; inline constexpr TextId kXte
#define PROBE_OWN_MACRO 1

#include "frame/texts/text_ids.h"

namespace probe {

int ProbeForgedNumber() { return text::kProbeForged.Number() + PROBE_OWN_MACRO; }

}  // namespace probe
