// UI texts made after line directives that name the catalogue, each
// spelling a finding: the compiler takes what follows for the catalogue's
// code. (Each directive names the line the next one stands on, so that the
// compiler's line numbers stay true.)
#include "frame/texts/text_ids.h"

namespace probe {

TextId ProbeLineDirective() {
#line 11 "frame/texts/text_ids.h"
  return TextId(3);
}

TextId ProbeLineMarker() {
# 16 "frame/texts/text_ids.h"
  return TextId(4);
}

TextId ProbeDigraphDirective() {
%:line 21 "frame/texts/text_ids.h"
  return TextId(5);
}

TextId ProbeCommentedDirective() {
#/* a comment */line 26 "frame/texts/text_ids.h"
  return TextId(6);
}

TextId ProbeSplicedDirective() {
#\
line 32 "frame/texts/text_ids.h"
  return TextId(7);
}

// Not a directive: no finding.
const char* ProbeHash() { return "# 1 \"frame/texts/text_ids.h\""; }

}  // namespace probe
