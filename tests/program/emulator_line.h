// The receiver emulator's line read by a test: a second opening of its
// pty, set to 9600 baud, the emulator's rate at the start, so that its bytes
// arrive unchanged; and the fields of a sentence it sent.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

namespace ostrel::testing {

// The emulator's line, opened as the program would, at 9600 baud.
class EmulatorLine {
 public:
  explicit EmulatorLine(const std::string& path) : fd_(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    termios tio{};
    if (fd_ < 0 || tcgetattr(fd_, &tio) != 0) return;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    tcsetattr(fd_, TCSANOW, &tio);
  }
  ~EmulatorLine() {
    if (fd_ >= 0) close(fd_);
  }
  bool Ok() const { return fd_ >= 0; }
  // Sends the bytes as the handheld would; whether all went.
  bool Write(const std::string& bytes) {
    return fd_ >= 0 && write(fd_, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  }
  // Everything the emulator sends until the text came, the line hung up
  // (the emulator ended) or ms passed.
  std::string ReadUntil(const std::string& text, int ms) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (got.find(text) == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
      pollfd p{fd_, POLLIN, 0};
      if (left <= 0 || poll(&p, 1, int(left)) <= 0) break;
      char chunk[512];
      const ssize_t n = read(fd_, chunk, sizeof chunk);
      if (n <= 0) break;
      got.append(chunk, size_t(n));
    }
    return got;
  }

 private:
  int fd_;
};

// The comma-separated fields of the first sentence in `sent` that starts
// with `head` (up to its checksum's '*'); none when no sentence does.
inline std::vector<std::string> SentenceFields(const std::string& sent, const std::string& head) {
  const size_t at = sent.find(head);
  if (at == std::string::npos) return {};
  const size_t end = sent.find('*', at);
  std::vector<std::string> fields;
  std::stringstream line(sent.substr(at, end == std::string::npos ? std::string::npos : end - at));
  std::string field;
  while (std::getline(line, field, ',')) fields.push_back(field);
  return fields;
}

}  // namespace ostrel::testing
