/*
 * Expands a command template character by character: index 1 with port letter B gives
 * "$PKVRS,SPD,B,8" plus CR LF.
 */
#include "comm/receiver/setup/receiver_setup_commands.h"

#include <string_view>

namespace ostrel {

std::string FormatReceiverCommand(int index, char portLetter) {
  if (index < 0 || index >= kReceiverCommandCount) return {};
  std::string out;
  std::string_view text = ReceiverCommandList[index];
  for (size_t i = 0; i < text.size(); ++i) {
    // The length check keeps a '%' at the very end as plain text.
    if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == 'c') {
      out.push_back(portLetter);
      ++i;
    } else {
      out.push_back(text[i]);
    }
  }
  return out + "\r\n";
}

}  // namespace ostrel
