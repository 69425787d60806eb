// A pseudo-terminal pair for serial tests: the program side opens SlavePath()
// like a serial device; the test plays the far end on the master.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace ostrel::testing {

class PtyPair {
 public:
  PtyPair();
  ~PtyPair();
  PtyPair(const PtyPair&) = delete;
  PtyPair& operator=(const PtyPair&) = delete;

  bool Ok() const { return master_ >= 0; }
  const std::string& SlavePath() const { return slavePath_; }
  int Master() const { return master_; }

  // Writes every byte to the master side.
  bool Send(std::string_view bytes) const;
  // Reads from the master until n bytes came or timeoutMs passed without any.
  std::string Receive(size_t n, int timeoutMs) const;
  // Closes the master (the line hangs up).
  void CloseMaster();

 private:
  int master_ = -1;
  std::string slavePath_;
};

}  // namespace ostrel::testing
