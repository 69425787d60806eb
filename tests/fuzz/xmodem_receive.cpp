// A hostile sender on the PC link's port: the program receives a file by
// XMODEM over a pseudo-terminal while the sender answers each byte the
// receiver sends (its start request, ACK or NAK) with the next part of the
// input: blocks whole or cut, wrong numbers and checksums, repeats, EOT, CAN,
// noise. Whatever comes, the transfer ends. The file appears under its name
// only when the transfer succeeded, and then holds exactly the data of
// blocks 1, 2, 3 ... (numbers modulo 256) that the sender sent whole, each
// with its number's complement and a true CRC-16 or 8-bit sum, in order; any
// other end leaves the old file as it was; no temporary file is left.
//
// Input: the sender's parts, each a big-endian 16-bit length and its bytes.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <string>
#include <utility>

#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem.h"
#include "comm/xmodem/xmodem_files.h"
#include "frame/storage/storage_paths.h"
#include "tests/fuzz/support/fuzz_world.h"
#include "tests/support/pty_pair.h"

namespace {

using namespace ostrel;

constexpr char kName[] = "UPLOAD.BIN";
constexpr char kOldFile[] = "the file as it was before the transfer";
// The longest the sender waits for the receiver's next byte; the receiver
// answers within its own short waits.
constexpr int kAnswerWaitMs = 2000;
constexpr int kAnswerPollMs = 2;

// The port COM1: on a pseudo-terminal, opened once for the process and
// closed (its reader thread stopped) before the process's objects go.
class PortOnPty {
 public:
  PortOnPty() {
    fuzz::Check(pty_.Ok(), "a pseudo-terminal opens");
    fuzz::World().WriteFile("registry.txt", "DRIVERS\\ACTIVE\\01\\NAME = COM1:\n"
                                            "DRIVERS\\ACTIVE\\01\\KEY = Drivers\\BuiltIn\\Serial\n"
                                            "DRIVERS\\ACTIVE\\01\\HostPath = " +
                                                pty_.SlavePath() + "\n");
    DiscoverSerialPorts();
    SerialPortHub::OpenAll();
    SerialPortHub::SetActivePort(0);
    fuzz::Check(SerialPortHub::IsPortOpen(0), "the port opens");
    // Short waits: a silent sender ends the transfer within a few tenths of
    // a second.
    GetXmodemTiming() = XmodemTiming{.byteMs = 20,
                                     .firstBlockMs = 20,
                                     .nextBlockMs = 20,
                                     .answerMs = 20,
                                     .eotAnswerMs = 20,
                                     .eotTries = 3,
                                     .silenceMs = 5,
                                     .progressMs = 5000,
                                     .blockTries = 10,
                                     .receiveErrors = 10};
  }
  ~PortOnPty() { SerialPortHub::CloseAll(); }
  PortOnPty(const PortOnPty&) = delete;
  PortOnPty& operator=(const PortOnPty&) = delete;

  testing::PtyPair& Line() { return pty_; }

 private:
  testing::PtyPair pty_;
};

testing::PtyPair& Line() {
  static PortOnPty port;
  return port.Line();
}

uint16_t Crc16(const std::string& data) {
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= uint16_t(c << 8);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x8000) ? uint16_t((crc << 1) ^ 0x1021) : uint16_t(crc << 1);
  }
  return crc;
}

uint8_t Sum8(const std::string& data) {
  unsigned sum = 0;
  for (unsigned char c : data) sum += c;
  return uint8_t(sum);
}

// Whether the sender sent block `number` with these data whole and well
// checked (either checksum).
bool SentWhole(const std::string& sent, uint8_t number, const std::string& data) {
  std::string frame(1, char(data.size() == 1024 ? 0x02 : 0x01));
  frame += char(number);
  frame += char(255 - number);
  frame += data;
  const uint16_t crc = Crc16(data);
  return sent.find(frame + char(crc >> 8) + char(crc & 0xFF)) != std::string::npos ||
         sent.find(frame + char(Sum8(data))) != std::string::npos;
}

// Whether the file from `at` on is blocks number, number + 1 ... as sent.
bool MadeOfSentBlocks(const std::string& file, size_t at, uint8_t number, const std::string& sent,
                      std::map<std::pair<size_t, uint8_t>, bool>& known) {
  if (at == file.size()) return true;
  auto [it, fresh] = known.try_emplace({at, number}, false);
  if (!fresh) return it->second;
  bool made = false;
  for (size_t block : {size_t(128), size_t(1024)}) {
    if (made || file.size() - at < block) continue;
    made = SentWhole(sent, number, file.substr(at, block)) &&
           MadeOfSentBlocks(file, at + block, uint8_t(number + 1), sent, known);
  }
  known[{at, number}] = made;
  return made;
}

// Waits for the receiver's next byte: false when it has ended instead.
bool NextAnswer(testing::PtyPair& line, std::future<int>& receiving) {
  for (int waited = 0; waited < kAnswerWaitMs; waited += kAnswerPollMs) {
    if (!line.Receive(1, kAnswerPollMs).empty()) return true;
    if (receiving.wait_for(std::chrono::seconds(0)) == std::future_status::ready) return false;
  }
  return false;
}

std::string Stored() {
  const std::filesystem::path path = fuzz::World().Internal() / kName;
  return std::filesystem::exists(path) ? fuzz::World().ReadFile(std::string("DaVadero/") + kName) : "<missing>";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  testing::PtyPair& line = Line();
  line.Receive(1 << 20, 0);  // what the last transfer left on the line
  fuzz::World().WriteFile(std::string("DaVadero/") + kName, kOldFile);

  std::future<int> receiving =
      std::async(std::launch::async, [] { return XmodemReceiveFile(kName, kStorageRootInternal); });
  fuzz::InputCursor in(data, size);
  std::string sent;
  while (!in.Empty()) {
    const std::string part(in.Part());
    if (!NextAnswer(line, receiving)) break;
    fuzz::Check(line.Send(part), "the sender's bytes go out");
    sent += part;
  }
  const int result = receiving.get();

  const std::string stored = Stored();
  if (result == kXmodemOk) {
    std::map<std::pair<size_t, uint8_t>, bool> known;
    fuzz::Check(MadeOfSentBlocks(stored, 0, 1, sent, known),
                "the received file is the data of blocks 1, 2, 3 ... sent whole and well checked");
  } else {
    fuzz::Check(stored == kOldFile, "a failed transfer leaves the old file as it was");
  }
  for (int n = 0; n < 100; ++n) {
    fuzz::Check(!std::filesystem::exists(fuzz::World().Internal() / XmodemUpload::TemporaryName(kName, n)),
                "no temporary file is left");
  }
  return 0;
}
