// XMODEM over a pseudo-terminal: against a scripted peer written here from
// the protocol (exact blocks, retries, cancels, budgets), and against lrzsz's
// sx and rx (both block sizes, both checksum modes, a 1 MB file).
#include "comm/xmodem/xmodem.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <ostream>
#include <csignal>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "comm/pclink/pc_link_files.h"
#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem_files.h"
#include "frame/storage/storage_paths.h"
#include "tests/comm/port_registry_fixture.h"
#include "tests/support/pty_pair.h"

// Drives the XMODEM sender and receiver through a pseudo-terminal. A transfer runs on its own
// thread behind a future while the test body plays the other end of the line, byte by byte, or an
// lrzsz program takes that part. The scripted peer builds its blocks from checksums computed here,
// so the program's own checksum code is not used to judge itself. Both threads use one global
// timing record, which the fixture shortens before a transfer and restores afterwards. A test
// reads each answer before it puts the next bytes, and drains leftovers before it starts another
// transfer on the same line.
extern char** environ;

namespace ostrel {
namespace {

namespace fs = std::filesystem;
using testing::PtyPair;
using Clock = std::chrono::steady_clock;

constexpr char kSerialDriver[] = "Drivers\\BuiltIn\\Serial";
constexpr uint8_t kSoh = 0x01, kStx = 0x02, kEot = 0x04, kAck = 0x06, kNak = 0x15, kCan = 0x18;

// Reference checksums written from the protocol's definition, bit by bit.
uint16_t ReferenceCrc(const std::string& data) {
  // Starts at zero and works from the high bit down with polynomial 0x1021. The casts back to 16
  // bits drop the bit shifted out, which the plain int arithmetic would otherwise keep.
  uint16_t crc = 0;
  for (unsigned char c : data) {
    crc ^= static_cast<uint16_t>(c << 8);
    for (int i = 0; i < 8; ++i) crc = (crc & 0x8000) ? static_cast<uint16_t>((crc << 1) ^ 0x1021) : static_cast<uint16_t>(crc << 1);
  }
  return crc;
}

// Keeps the low 8 bits of the byte total: 200 + 100 = 300 gives 44.
uint8_t ReferenceSum(const std::string& data) {
  unsigned sum = 0;
  for (unsigned char c : data) sum += c;
  return static_cast<uint8_t>(sum);
}

// Repeatable test data. The factor 131 is odd, so 256 neighbouring bytes are all different, and i
// >> 8 shifts the sequence from one 256-byte stretch to the next. Without that term all 1024-byte
// blocks would be equal, and a swapped or repeated block would go unseen. With seed 7 the first
// byte is 7 * 17 = 119. Different seeds below 256 give different contents.
std::string Pattern(size_t n, unsigned seed = 7) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 131 + seed * 17 + (i >> 8)) & 0xFF);
  return s;
}

// One block as a sender puts it on the line.
std::string Block(uint8_t number, const std::string& data, bool crc) {
  // The layout is start byte, number, complement, data, check. A 128-byte block with CRC is 3 +
  // 128 + 2 = 133 bytes and a 1024-byte one 1029, the lengths the tests read; with the sum each is
  // one byte shorter. Data of a size other than 1024 gets SOH, so callers pass 128 or 1024 bytes.
  std::string b;
  b.push_back(static_cast<char>(data.size() == 1024 ? kStx : kSoh));
  b.push_back(static_cast<char>(number));
  b.push_back(static_cast<char>(255 - number));
  b += data;
  if (crc) {
    uint16_t c = ReferenceCrc(data);
    // The CRC goes out high byte first.
    b.push_back(static_cast<char>(c >> 8));
    b.push_back(static_cast<char>(c & 0xFF));
  } else {
    b.push_back(static_cast<char>(ReferenceSum(data)));
  }
  return b;
}

class XmodemTest : public testing::PortRegistryTest {
 protected:
  // The registry must name the pty before the ports are discovered and opened. The timing is saved
  // before it is changed, because GetXmodemTiming returns a reference to the record the transfers
  // use. The short waits let the tests of silence and retries finish quickly, yet stay below the
  // two seconds Get allows by default.
  void SetUp() override {
    PortRegistryTest::SetUp();
    ASSERT_TRUE(pty_.Ok());
    WriteRegistry({{"COM1:", kSerialDriver, pty_.SlavePath()}});
    DiscoverSerialPorts();
    SerialPortHub::OpenAll();
    SerialPortHub::SetActivePort(0);
    saved_ = GetXmodemTiming();
    XmodemTiming& t = GetXmodemTiming();
    t.byteMs = 300;
    t.firstBlockMs = 300;
    t.nextBlockMs = 600;
    t.answerMs = 600;
    t.eotAnswerMs = 300;
    t.silenceMs = 50;
    t.progressMs = 5000;
  }
  void TearDown() override {
    GetXmodemTiming() = saved_;
    SerialPortHub::CloseAll();
    PortRegistryTest::TearDown();
  }

  // The peer's side of the line.
  void Put(const std::string& bytes) { ASSERT_TRUE(pty_.Send(bytes)); }
  void PutByte(uint8_t b) { Put(std::string(1, static_cast<char>(b))); }
  std::string Get(size_t n, int timeoutMs = 2000) { return pty_.Receive(n, timeoutMs); }
  // Returns 0 when nothing came in time, so a zero byte and silence look the same. The protocol
  // bytes the tests expect are all nonzero.
  uint8_t GetByte(int timeoutMs = 2000) {
    std::string s = Get(1, timeoutMs);
    return s.empty() ? 0 : static_cast<uint8_t>(s[0]);
  }
  // Drops what the program sent so far.
  void Flush() { Get(100000, 20); }

  // Gives a marker text for an absent file, so that a comparison fails with a readable message,
  // and an absent file differs from an empty one.
  std::string Stored(const std::string& name) {
    fs::path p = root_.Internal() / name;
    return fs::exists(p) ? root_.ReadFile(fs::path("DaVadero") / name) : std::string("<missing>");
  }
  // Compares by prefix, so asking for "UP.BIN" also finds "UP.BIN.$$$": one call covers the target
  // and its temporary files.
  bool NoFileLike(const std::string& name) {
    for (const auto& e : fs::directory_iterator(root_.Internal())) {
      if (e.path().filename().string().rfind(name, 0) == 0) return false;
    }
    return true;
  }

  // The name is captured by value because the thread may outlive the caller's string. The future
  // of std::async waits in its destructor, so a test that returns early on a failed ASSERT still
  // blocks until the transfer has ended.
  std::future<int> StartSend(const std::string& name) {
    return std::async(std::launch::async, [name] { return XmodemSendFile(name, kStorageRootInternal); });
  }
  std::future<int> StartReceive(const std::string& name) {
    return std::async(std::launch::async, [name] { return XmodemReceiveFile(name, kStorageRootInternal); });
  }

  PtyPair pty_;
  XmodemTiming saved_;
};

// Besides the known check value, this pins the start argument: an empty input returns it
// unchanged, and a checksum taken over 4 and then 5 bytes equals the one taken over all 9.
TEST(XmodemChecksums, CrcAndSumMatchTheirDefinitions) {
  const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
  EXPECT_EQ(Crc16Xmodem(check, 9), 0x31C3) << "the CRC-16/XMODEM check value";
  EXPECT_EQ(Crc16Xmodem(check, 0, 0x1234), 0x1234);
  EXPECT_EQ(Crc16Xmodem(check + 4, 5, Crc16Xmodem(check, 4)), 0x31C3) << "continues from start";
  std::string data = Pattern(1024);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  EXPECT_EQ(Crc16Xmodem(bytes, data.size()), ReferenceCrc(data));
  EXPECT_EQ(Sum8(bytes, data.size()), ReferenceSum(data));
  EXPECT_EQ(Sum8(check, 0, 9), 9);
}

// ---- sending to a scripted receiver ----

struct SendCase {
  // Shown as the case name in failures; the blocks list must add up to at least size, the excess
  // being the expected zero padding.
  const char* what;
  size_t size;
  bool crc;
  std::vector<size_t> blocks;  // data sizes on the line
};

// GoogleTest names a failing case by what it sends; as bytes it would read
// the padding nobody set.
void PrintTo(const SendCase& c, std::ostream* os) { *os << c.what; }

class XmodemSendCases : public XmodemTest, public ::testing::WithParamInterface<SendCase> {};

// The byte that opens the transfer chooses the check: 'C' asks for the CRC, NAK for the 8-bit sum.
// The peer acknowledges a block only after reading it whole, so each Get lines up with one block.
TEST_P(XmodemSendCases, BlocksArePaddedWithZerosAndEndWithEot) {
  const SendCase& c = GetParam();
  std::string data = Pattern(c.size);
  root_.WriteFile("DaVadero/DATA.BIN", data);
  auto result = StartSend("DATA.BIN");
  PutByte(c.crc ? 'C' : kNak);
  size_t offset = 0;
  for (size_t k = 0; k < c.blocks.size(); ++k) {
    size_t n = c.blocks[k];
    // substr returns fewer bytes at the end of the file and resize fills up with zeros. For 500
    // bytes the fourth block holds 500 - 384 = 116 bytes of data and 12 zeros.
    std::string expected = data.substr(offset, n);
    expected.resize(n, '\0');
    offset += n;
    std::string frame = Get(3 + n + (c.crc ? 2 : 1));
    EXPECT_EQ(frame, Block(static_cast<uint8_t>(k + 1), expected, c.crc)) << c.what << " block " << k;
    PutByte(kAck);
  }
  EXPECT_EQ(GetByte(), kEot);
  PutByte(kAck);
  EXPECT_EQ(result.get(), kXmodemOk);
}

// The sizes sit around the choice between block lengths. 896 bytes are exactly seven short blocks;
// 897 would need eight, as much as one long block, so a long one is sent. 2500 bytes take two long
// blocks, leaving 452, which go in four short blocks with 60 zeros.
INSTANTIATE_TEST_SUITE_P(
    Sizes, XmodemSendCases,
    ::testing::Values(SendCase{"1000 bytes: one long block", 1000, true, {1024}},
                      SendCase{"500 bytes: four short blocks, 8-bit sum", 500, false, {128, 128, 128, 128}},
                      SendCase{"897 bytes remain: long", 897, true, {1024}},
                      SendCase{"896 bytes remain: short", 896, true, {128, 128, 128, 128, 128, 128, 128}},
                      SendCase{"2500 bytes: long, long, then short", 2500, true,
                               {1024, 1024, 128, 128, 128, 128}}),
    [](const auto& info) { return std::to_string(info.param.size) + (info.param.crc ? "Crc" : "Sum"); });

TEST_F(XmodemTest, NakRepeatsTheBlockAndTheBlockNumberWraps) {
  // 300 blocks of 1024: numbers run 1..255, 0, 1 ...; the first block is
  // refused once and must come again unchanged.
  std::string data = Pattern(300 * 1024);
  // The size is a whole number of long blocks, so no block needs padding and the expected data can
  // be cut straight from the pattern.
  root_.WriteFile("DaVadero/BIG.BIN", data);
  auto result = StartSend("BIG.BIN");
  PutByte('C');
  std::string first = Get(1029);
  PutByte(kNak);
  EXPECT_EQ(Get(1029), first);
  PutByte(kAck);
  for (int k = 2; k <= 300; ++k) {
    std::string frame = Get(1029);
    // The number is checked before the whole block, so a wrap error is reported as a number and
    // not as a dump of 1029 bytes. Only the low 8 bits count: block 256 carries 0 and block 300
    // carries 44.
    ASSERT_EQ(static_cast<uint8_t>(frame[1]), static_cast<uint8_t>(k)) << k;
    ASSERT_EQ(frame, Block(static_cast<uint8_t>(k), data.substr((k - 1) * 1024, 1024), true));
    PutByte(kAck);
  }
  EXPECT_EQ(GetByte(), kEot);
  PutByte(kAck);
  EXPECT_EQ(result.get(), kXmodemOk);
}

struct EotCase {
  const char* what;
  // Each entry stands for one EOT the peer waits for and how it answers it.
  std::vector<uint8_t> answers;  // 0: stay silent
  int result;
  int eotsSent;
};

void PrintTo(const EotCase& c, std::ostream* os) { *os << c.what; }

class XmodemEotCases : public XmodemTest, public ::testing::WithParamInterface<EotCase> {};

// Every block was acknowledged: EOT is repeated while refused and once when
// it meets silence (rx may have emptied its input over it), and silence after
// that counts as taken (rx may drop its answer from the line as it ends).
TEST_P(XmodemEotCases, EndOfFileIsBoundedAndRepeatedOnlyWhenRefused) {
  const EotCase& c = GetParam();
  root_.WriteFile("DaVadero/A.BIN", Pattern(100));
  auto result = StartSend("A.BIN");
  PutByte('C');
  // 100 bytes travel as one short block with 28 zeros, 133 bytes on the line with its CRC.
  Get(133);
  PutByte(kAck);
  int eots = 0;
  for (uint8_t answer : c.answers) {
    // The one-second limit is longer than the 300 ms the sender waits for an answer to EOT, so a
    // repeat after silence is still caught. In "refused, then silent" the NAK brings the second
    // EOT, the first silence the third, and the second silence ends the send with success.
    if (GetByte(1000) == kEot) ++eots;
    if (answer != 0) PutByte(answer);
  }
  EXPECT_EQ(result.get(), c.result) << c.what;
  EXPECT_EQ(eots, c.eotsSent) << c.what;
  // Looks only for a further EOT and not for an empty line, since a send that ends in failure may
  // put other bytes there.
  std::string rest = Get(100, 50);
  EXPECT_EQ(rest.find(static_cast<char>(kEot)), std::string::npos) << c.what << ": EOT sent again";
}

// Success and failure both have a limit: three refusals end in kXmodemEotFailed, while two
// silences in a row count as success.
INSTANTIATE_TEST_SUITE_P(
    Answers, XmodemEotCases,
    ::testing::Values(EotCase{"acknowledged", {kAck}, kXmodemOk, 1},
                      EotCase{"refused once", {kNak, kAck}, kXmodemOk, 2},
                      EotCase{"silent", {0, 0}, kXmodemOk, 2},
                      EotCase{"lost once", {0, kAck}, kXmodemOk, 2},
                      EotCase{"refused, then silent", {kNak, 0, 0}, kXmodemOk, 3},
                      EotCase{"always refused", {kNak, kNak, kNak}, kXmodemEotFailed, 3},
                      EotCase{"cancelled", {kCan}, kXmodemCancelled, 1}),
    [](const auto& info) { return std::to_string(info.index); });

// Only the empty file has a peer that asks for data; the other sends must fail on the name or the
// open, with no byte from the far end.
TEST_F(XmodemTest, SendFailuresGiveTheirCodes) {
  root_.WriteFile("DaVadero/EMPTY.BIN", "");
  auto empty = StartSend("EMPTY.BIN");
  PutByte('C');
  EXPECT_EQ(empty.get(), kXmodemEmptyFile);
  EXPECT_EQ(XmodemSendFile("MISSING.BIN", kStorageRootInternal), kXmodemOpenFailed);
  // This file really exists one folder above the storage root, so the two sends that climb out of
  // the root with either separator cannot fail merely because nothing is there.
  root_.WriteFile("registry.copy", "secret");
  EXPECT_EQ(XmodemSendFile("..\\registry.copy", kStorageRootInternal), kXmodemOpenFailed);
  EXPECT_EQ(XmodemSendFile("../registry.copy", kStorageRootInternal), kXmodemOpenFailed);
  EXPECT_EQ(XmodemSendFile("", kStorageRootInternal), kXmodemOpenFailed);
}

// The descriptor this process holds open on path, or -1.
int OpenDescriptorOf(const fs::path& path) {
  // The links under /proc/self/fd hold resolved paths, so the wanted path is resolved as well
  // before comparing. It must exist, or canonical throws.
  const fs::path target = fs::canonical(path);
  for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
    // A descriptor may be closed by another thread while the folder is listed; with the error code
    // such an entry is skipped instead of throwing.
    std::error_code ec;
    const fs::path link = fs::read_symlink(e.path(), ec);
    if (!ec && link == target) return std::stoi(e.path().filename().string());
  }
  return -1;
}

// A file that stops reading in the middle (a card pulled out) must not end
// in EOT and success: the PC would keep a truncated file as complete.
TEST_F(XmodemTest, AReadErrorInTheMiddleOfTheFileFailsTheSend) {
  struct stat info {};
  const fs::path file = root_.Internal() / "BIG.BIN";
  // A one-byte file is written first only to learn the block size of the file system, from which
  // the real length is worked out.
  root_.WriteFile("DaVadero/BIG.BIN", "x");
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  if (info.st_blksize > 65536) GTEST_SKIP() << "stdio buffer would hold the whole file";
  // Makes the file several times longer than a buffer of st_blksize bytes, so that further disk
  // reads are needed after the first. For 4096 this gives 4 * 5119 / 1024 = 19, plus 4, so 23
  // blocks.
  const size_t blocks = 4 * (static_cast<size_t>(info.st_blksize) + 1023) / 1024 + 4;
  root_.WriteFile("DaVadero/BIG.BIN", Pattern(blocks * 1024));
  auto result = StartSend("BIG.BIN");
  PutByte('C');
  ASSERT_EQ(Get(1029).size(), 1029u);
  // From the next read of the disk on, the file's descriptor reads a folder.
  const int fd = OpenDescriptorOf(file);
  // The sender has put its first block on the line and still lacks the ACK, so the file is open
  // now and the exchange is in place before the sender is let on.
  ASSERT_GE(fd, 0);
  const int folder = open(root_.Internal().c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(folder, 0);
  // dup2 replaces what the number refers to while the sender's open file keeps using that number;
  // reading a folder then fails. The descriptor remains the sender's to close, and only the extra
  // one, folder, is closed here.
  ASSERT_EQ(dup2(folder, fd), fd);
  close(folder);
  PutByte(kAck);
  bool eot = false;
  // Blocks already buffered may still arrive and are acknowledged. The loop ends at the first byte
  // that does not start a long block: an EOT, a cancel, or 0 for silence. The bound allows for the
  // remaining blocks and one byte after them.
  for (size_t k = 2; k <= blocks + 1; ++k) {
    const uint8_t start = GetByte();
    if (start == kEot) eot = true;
    if (start != kStx) break;
    ASSERT_EQ(Get(1028).size(), 1028u);
    PutByte(kAck);
  }
  // Answers an EOT if one was sent, so that a wrong ending shows at once as success instead of
  // after the sender's repeats.
  PutByte(kAck);
  EXPECT_FALSE(eot);
  EXPECT_EQ(result.get(), kXmodemReadFailed);
}

// The first transmission counts as one of the ten tries: ten copies are read and ten refused, and
// no eleventh may follow.
TEST_F(XmodemTest, AReceiverThatAlwaysRefusesEndsAfterTenTries) {
  root_.WriteFile("DaVadero/A.BIN", Pattern(100));
  auto result = StartSend("A.BIN");
  PutByte('C');
  for (int k = 0; k < 10; ++k) {
    ASSERT_EQ(Get(133).size(), 133u) << k;
    PutByte(kNak);
  }
  EXPECT_EQ(result.get(), kXmodemTooManyRetries);
  // What follows the tenth refusal is ten CANs and ten backspaces, 20 bytes in all.
  std::string tail = Get(20, 500);
  EXPECT_EQ(tail, std::string(10, kCan) + std::string(10, '\b')) << "the cancel sequence";
}

// No peer byte is ever put, so the send can run on the test's own thread. It must end through the
// 800 ms budget; three seconds leave room for a slow machine while still showing that the wait is
// bounded.
TEST_F(XmodemTest, ASilentReceiverEndsAtTheProgressBudget) {
  GetXmodemTiming().progressMs = 800;
  root_.WriteFile("DaVadero/A.BIN", Pattern(100));
  auto start = Clock::now();
  EXPECT_EQ(XmodemSendFile("A.BIN", kStorageRootInternal), kXmodemNoAnswer);
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(3));
}

// The CANs arrive in place of the answer to the first block, with two more blocks of the file
// still to go.
TEST_F(XmodemTest, CancelFromTheReceiverEndsTheSend) {
  root_.WriteFile("DaVadero/A.BIN", Pattern(3000));
  auto result = StartSend("A.BIN");
  PutByte('C');
  Get(1029);
  Put(std::string(2, kCan));
  EXPECT_EQ(result.get(), kXmodemCancelled);
}

TEST_F(XmodemTest, AbortEndsAWaitingSendAtOnce) {
  // With a budget of a minute, only the abort can end the send quickly. The 200 ms limit below is
  // also under the 600 ms answer wait, so a sender that noticed the request only after its wait
  // ran out would fail here.
  GetXmodemTiming().progressMs = 60000;
  root_.WriteFile("DaVadero/A.BIN", Pattern(3000));
  auto result = StartSend("A.BIN");
  PutByte('C');
  Get(1029);
  auto start = Clock::now();
  XmodemAbort();
  EXPECT_EQ(result.get(), kXmodemCancelled);
  EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(200));
  // The request is consumed: the next transfer runs normally.
  auto next = StartSend("A.BIN");
  // Removes what the aborted send left on the line. The new block is asked for only by the 'C'
  // that follows, so the next read starts at its first byte.
  Flush();
  PutByte('C');
  EXPECT_EQ(static_cast<uint8_t>(Get(1029)[1]), 1);
  Put(std::string(2, kCan));
  EXPECT_EQ(next.get(), kXmodemCancelled);
}

// ---- receiving from a scripted sender ----

TEST_F(XmodemTest, ReceivedBlocksAreStoredWholeAndARepeatOnlyOnce) {
  // The second copy of block 1 stands for a sender that missed the ACK. It has to be acknowledged
  // again or the sender would be stuck, yet stored once: the result is 128 + 1024 bytes, not 1280.
  auto result = StartReceive("UP.BIN");
  EXPECT_EQ(GetByte(), 'C');
  std::string a = Pattern(128, 1), b = Pattern(1024, 2);
  Put(Block(1, a, true));
  EXPECT_EQ(GetByte(), kAck);
  Put(Block(1, a, true));
  EXPECT_EQ(GetByte(), kAck) << "a repeat is acknowledged";
  Put(Block(2, b, true));
  EXPECT_EQ(GetByte(), kAck);
  // Checked with two blocks already accepted and before EOT, the last moment at which the target
  // name must still be absent.
  EXPECT_FALSE(fs::exists(root_.Internal() / "UP.BIN")) << "nothing under the name before the end";
  PutByte(kEot);
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(result.get(), kXmodemOk);
  EXPECT_EQ(Stored("UP.BIN"), a + b);
  EXPECT_TRUE(NoFileLike(XmodemUpload::TemporaryName("UP.BIN")));
}

// Each bad block breaks one rule: the CRC, the complement (0 where 254 belongs), the expected
// number (3 instead of 1, otherwise valid) and the length. The cut block is refused only after the
// line falls silent. Reading each NAK before the next Put keeps the blocks from running together.
TEST_F(XmodemTest, DamagedBlocksAreRefusedAndTheGoodOneKept) {
  auto result = StartReceive("UP.BIN");
  EXPECT_EQ(GetByte(), 'C');
  std::string a = Pattern(128, 3);
  std::string badCrc = Block(1, a, true);
  badCrc.back() ^= 0x01;
  std::string badComplement = Block(1, a, true);
  badComplement[2] = 0;
  std::string wrongNumber = Block(3, a, true);
  std::string truncated = Block(1, a, true).substr(0, 60);
  for (const std::string& bad : {badCrc, badComplement, wrongNumber, truncated}) {
    Put(bad);
    EXPECT_EQ(GetByte(), kNak);
  }
  Put(Block(1, a, true));
  EXPECT_EQ(GetByte(), kAck);
  PutByte(kEot);
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(result.get(), kXmodemOk);
  EXPECT_EQ(Stored("UP.BIN"), a);
}

// The receiver asks with 'C' three times, 300 ms apart here, before it turns to NAK. After that
// both block lengths must be accepted with a single check byte.
TEST_F(XmodemTest, ASenderThatIgnoresCrcGetsNakAfterThreeWaits) {
  auto result = StartReceive("SUM.BIN");
  for (int k = 0; k < 3; ++k) EXPECT_EQ(GetByte(), 'C') << k;
  EXPECT_EQ(GetByte(), kNak) << "falls back to the 8-bit sum";
  std::string a = Pattern(128, 4), b = Pattern(1024, 5);
  Put(Block(1, a, false));
  EXPECT_EQ(GetByte(), kAck);
  Put(Block(2, b, false));
  EXPECT_EQ(GetByte(), kAck);
  PutByte(kEot);
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(result.get(), kXmodemOk);
  EXPECT_EQ(Stored("SUM.BIN"), a + b);
}

// Covers three ways to fail: cancel, silence and abort. Each comes after one accepted block, so
// there is partial data to discard.
TEST_F(XmodemTest, AFailedUploadLeavesNoFileAndKeepsTheOldOne) {
  root_.WriteFile("DaVadero/KEEP.TXT", "old contents");
  auto cancelled = StartReceive("KEEP.TXT");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128), true));
  EXPECT_EQ(GetByte(), kAck);
  Put(std::string(2, kCan));
  EXPECT_EQ(cancelled.get(), kXmodemCancelled);
  EXPECT_EQ(Stored("KEEP.TXT"), "old contents");
  // Drops whatever the ended receiver still sent; otherwise the next GetByte could read that
  // instead of the new transfer's 'C'.
  Flush();

  // Ten waits of 150 ms take about 1.5 seconds instead of 6. TearDown puts the old value back.
  GetXmodemTiming().nextBlockMs = 150;
  auto silent = StartReceive("NEW.TXT");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128), true));
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(silent.get(), kXmodemNoAnswer) << "ten silent waits";
  EXPECT_TRUE(NoFileLike("NEW.TXT"));
  Flush();

  auto aborted = StartReceive("ABORT.TXT");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128), true));
  EXPECT_EQ(GetByte(), kAck);
  XmodemAbort();
  EXPECT_EQ(aborted.get(), kXmodemCancelled);
  EXPECT_TRUE(NoFileLike("ABORT.TXT"));
}

// The user's own files named like an upload's temporary file under an
// earlier scheme ("Z.BIN.part") are neither deleted by a cancelled upload
// nor overwritten by a completed one; the temporary name is one the PC's
// name check refuses.
TEST_F(XmodemTest, AnUploadNeverTouchesAUserFileNamedLikeItsTemporaryFile) {
  root_.WriteFile("DaVadero/Z.BIN.part", "user data");
  root_.WriteFile("DaVadero/Z.BIN.tmp", "more user data");
  auto cancelled = StartReceive("Z.BIN");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128, 7), true));
  EXPECT_EQ(GetByte(), kAck);
  Put(std::string(2, kCan));
  EXPECT_EQ(cancelled.get(), kXmodemCancelled);
  EXPECT_EQ(Stored("Z.BIN.part"), "user data");
  Flush();

  auto completed = StartReceive("Z.BIN");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128, 8), true));
  EXPECT_EQ(GetByte(), kAck);
  PutByte(kEot);
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(completed.get(), kXmodemOk);
  EXPECT_EQ(Stored("Z.BIN"), Pattern(128, 8));
  EXPECT_EQ(Stored("Z.BIN.part"), "user data");
  EXPECT_EQ(Stored("Z.BIN.tmp"), "more user data");
  EXPECT_TRUE(NoFileLike(XmodemUpload::TemporaryName("Z.BIN")));

  // Both name checks must refuse the temporary name, whatever the shape of the target: without an
  // extension, with blanks or with several dots.
  for (const char* name : {"Z.BIN", "A", "NAME WITH BLANKS.TXT", "x.y.z"}) {
    const std::string temporary = XmodemUpload::TemporaryName(name);
    EXPECT_FALSE(IsPlainFileName(temporary.c_str())) << temporary;
    char copy[kPcLinkMaxFileName + 8];
    EXPECT_EQ(CopyFileName(temporary.c_str(), copy), -1) << temporary;
  }
}

// Files that have the upload's temporary names already (copied from the
// card or the host; names compare without case) are neither truncated by
// the upload, nor deleted when it is cancelled, nor put in the target's
// place when it completes: the upload writes under the next free name.
TEST_F(XmodemTest, AnUploadLeavesFilesWithItsTemporaryNamesAlone) {
  const std::string first = XmodemUpload::TemporaryName("KEEP.BIN");
  const std::string second = XmodemUpload::TemporaryName("KEEP.BIN", 1);
  EXPECT_EQ(first, "KEEP.BIN.$$$");
  EXPECT_EQ(second, "KEEP.BIN.$01");
  // Written in lower case on purpose: on a host file system that tells case apart, a lookup of the
  // exact upper-case name would find nothing and take the name as free.
  root_.WriteFile("DaVadero/keep.bin.$$$", "copied from the card");
  root_.WriteFile("DaVadero/" + second, "copied from the host");
  auto cancelled = StartReceive("KEEP.BIN");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128, 9), true));
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_TRUE(fs::exists(root_.Internal() / XmodemUpload::TemporaryName("KEEP.BIN", 2))) << "written under the third name";
  Put(std::string(2, kCan));
  EXPECT_EQ(cancelled.get(), kXmodemCancelled);
  EXPECT_EQ(Stored("keep.bin.$$$"), "copied from the card");
  EXPECT_EQ(Stored(second), "copied from the host");
  // The cancelled upload must not have put one of the existing files under the target name either.
  EXPECT_EQ(Stored("KEEP.BIN"), "<missing>");
  Flush();

  auto completed = StartReceive("KEEP.BIN");
  EXPECT_EQ(GetByte(), 'C');
  Put(Block(1, Pattern(128, 10), true));
  EXPECT_EQ(GetByte(), kAck);
  PutByte(kEot);
  EXPECT_EQ(GetByte(), kAck);
  EXPECT_EQ(completed.get(), kXmodemOk);
  EXPECT_EQ(Stored("KEEP.BIN"), Pattern(128, 10));
  EXPECT_EQ(Stored("keep.bin.$$$"), "copied from the card");
  EXPECT_EQ(Stored(second), "copied from the host");
  EXPECT_TRUE(NoFileLike(XmodemUpload::TemporaryName("KEEP.BIN", 2)));
}

TEST_F(XmodemTest, TenDamagedBlocksInARowEndTheUpload) {
  auto result = StartReceive("UP.BIN");
  EXPECT_EQ(GetByte(), 'C');
  std::string bad = Block(1, Pattern(128), true);
  // Changes the first data byte and leaves the header valid, so only the CRC can reveal the
  // damage.
  bad[3] ^= 0x40;
  for (int k = 0; k < 10; ++k) {
    Put(bad);
    ASSERT_EQ(GetByte(), kNak) << k;
  }
  EXPECT_EQ(result.get(), kXmodemTooManyRetries);
  EXPECT_TRUE(NoFileLike("UP.BIN"));
}

// These calls run on the test's own thread with no sender: a refused name must fail before the
// line is waited on.
TEST_F(XmodemTest, UploadNamesStayInsideTheRoot) {
  for (const char* name : {"../evil.txt", "..\\evil.txt", "/tmp/evil.txt", "a:b", "", ".."}) {
    EXPECT_EQ(XmodemReceiveFile(name, kStorageRootInternal), kXmodemOpenFailed) << name;
  }
  // The folder above the storage root is where "../evil.txt" would have landed.
  EXPECT_FALSE(fs::exists(root_.Path() / "evil.txt"));
}

// ---- against lrzsz ----

// Runs an lrzsz program with the pty's far end as its standard input and
// output, in folder.
class LrzszProcess {
 public:
  // The argument strings need to live only until posix_spawn returns. The chdir action applies to
  // the child alone, so args may name files relative to folder while the test's own working folder
  // stays as it was.
  LrzszProcess(const std::vector<std::string>& args, int line, const fs::path& folder) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, line, 0);
    posix_spawn_file_actions_adddup2(&actions, line, 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    ok_ = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
  }
  // Ends a program that is still running when a test returns early, and collects it so no zombie
  // remains. Once reaped_ is set the pid may belong to another process, so it is not signalled
  // again.
  ~LrzszProcess() {
    if (ok_ && !reaped_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  bool Ok() const { return ok_; }
  // The exit status, or -1 when it did not end within timeoutMs.
  int Wait(int timeoutMs) {
    // Polls with WNOHANG because waitpid has no timeout. A program ended by a signal gives 128, so
    // it is not mistaken for a clean exit. Call it after Ok() returned true; once a status has
    // been returned, the child is collected and a further call cannot get it again.
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return -1;
  }

 private:
  pid_t pid_ = -1;
  bool ok_ = false;
  bool reaped_ = false;
};

bool HaveLrzsz() { return access("/usr/bin/sx", X_OK) == 0 && access("/usr/bin/rx", X_OK) == 0; }

class XmodemLrzszTest : public XmodemTest {
 protected:
  void SetUp() override {
    if (!HaveLrzsz()) GTEST_SKIP() << "lrzsz is not installed (scripts/deps)";
    // Has to run before the times below are set, since it saves the old timing and writes the
    // short values that these replace.
    XmodemTest::SetUp();
    XmodemTiming& t = GetXmodemTiming();
    t.byteMs = 1000;
    t.firstBlockMs = 1000;
    t.nextBlockMs = 2000;
    t.answerMs = 2000;
    t.eotAnswerMs = 1500;  // rx answers EOT after 1 s of silence
    t.progressMs = 10000;
    // Lies beside the internal storage folder, not in it, so lrzsz's files cannot be taken for the
    // program's when names are looked up there.
    work_ = root_.Path() / "pc";
    fs::create_directories(work_);
  }
  fs::path work_;
};

struct DownloadCase {
  const char* what;
  size_t size;
  bool crc;
};

void PrintTo(const DownloadCase& c, std::ostream* os) { *os << c.what; }

class XmodemDownloadToRx : public XmodemLrzszTest, public ::testing::WithParamInterface<DownloadCase> {};

TEST_P(XmodemDownloadToRx, RxReceivesTheFileAndItsPadding) {
  const DownloadCase& c = GetParam();
  std::string data = Pattern(c.size, 9);
  root_.WriteFile("DaVadero/OUT.BIN", data);
  auto result = StartSend("OUT.BIN");
  std::vector<std::string> args = {"/usr/bin/rx", "-q"};
  // With -c rx opens with 'C' and gets the CRC; without it rx opens with NAK and gets the 8-bit
  // sum.
  if (c.crc) args.push_back("-c");
  args.push_back("out.bin");
  LrzszProcess rx(args, pty_.Master(), work_);
  ASSERT_TRUE(rx.Ok());
  // The send is waited for first, so the five seconds given to rx cover only its own ending.
  int sent = result.get();
  EXPECT_EQ(rx.Wait(5000), 0) << c.what;
  EXPECT_TRUE(sent == kXmodemOk) << c.what << ": " << sent;
  std::string got;
  std::ifstream in(work_ / "out.bin", std::ios::binary);
  got.assign(std::istreambuf_iterator<char>(in), {});
  ASSERT_GE(got.size(), data.size()) << c.what;
  EXPECT_EQ(got.substr(0, data.size()), data) << c.what;
  EXPECT_EQ(got.find_first_not_of('\0', data.size()), std::string::npos) << "zero padding";
  // The padding stays below one long block: 700 bytes go as six short blocks, 768 bytes, with 68
  // zeros; 5000 go as five long ones, 5120 bytes, with 120.
  EXPECT_LT(got.size() - data.size(), 1024u);
}

INSTANTIATE_TEST_SUITE_P(Modes, XmodemDownloadToRx,
                         ::testing::Values(DownloadCase{"short blocks, 8-bit sum", 700, false},
                                           DownloadCase{"short blocks, CRC", 700, true},
                                           DownloadCase{"long blocks, 8-bit sum", 5000, false},
                                           DownloadCase{"long blocks, CRC", 5000, true},
                                           DownloadCase{"1 MB, CRC", 1 << 20, true}),
                         [](const auto& info) {
                           // The size alone would give duplicate test names, which GoogleTest
                           // rejects, as 700 and 5000 each occur with both checks.
                           return std::to_string(info.param.size) + (info.param.crc ? "Crc" : "Sum");
                         });

struct UploadCase {
  const char* what;
  size_t size;
  bool longBlocks;
};

void PrintTo(const UploadCase& c, std::ostream* os) { *os << c.what; }

class XmodemUploadFromSx : public XmodemLrzszTest, public ::testing::WithParamInterface<UploadCase> {};

TEST_P(XmodemUploadFromSx, TheFileArrivesWithTheSendersPadding) {
  const UploadCase& c = GetParam();
  std::string data = Pattern(c.size, 11);
  {
    std::ofstream out(work_ / "in.bin", std::ios::binary);
    out << data;
  }
  auto result = StartReceive("IN.BIN");
  std::vector<std::string> args = {"/usr/bin/sx", "-q"};
  // -k asks sx for 1024-byte blocks; without it the blocks are 128 bytes long.
  if (c.longBlocks) args.push_back("-k");
  args.push_back("in.bin");
  LrzszProcess sx(args, pty_.Master(), work_);
  ASSERT_TRUE(sx.Ok());
  EXPECT_EQ(result.get(), kXmodemOk) << c.what;
  EXPECT_EQ(sx.Wait(5000), 0) << c.what;
  std::string got = Stored("IN.BIN");
  ASSERT_GE(got.size(), data.size()) << c.what;
  EXPECT_EQ(got.substr(0, data.size()), data) << c.what;
  EXPECT_EQ(got.find_first_not_of('\x1a', data.size()), std::string::npos) << "sx pads with 0x1A";
  // XMODEM carries no file length, so the receiver keeps the padding. For 3000 bytes in short
  // blocks that is 24 * 128 = 3072, with 72 bytes of 0x1A. Both block lengths are multiples of
  // 128.
  EXPECT_EQ(got.size() % 128, 0u);
}

INSTANTIATE_TEST_SUITE_P(Modes, XmodemUploadFromSx,
                         ::testing::Values(UploadCase{"short blocks", 3000, false},
                                           UploadCase{"long blocks", 5000, true},
                                           UploadCase{"1 MB, long blocks", 1 << 20, true}),
                         [](const auto& info) {
                           return std::to_string(info.param.size) + (info.param.longBlocks ? "K" : "");
                         });

TEST_F(XmodemLrzszTest, AnUploadAbortedMidwayLeavesNoFile) {
  std::string data = Pattern(200 * 1024, 13);
  {
    std::ofstream out(work_ / "in.bin", std::ios::binary);
    out << data;
  }
  auto result = StartReceive("PART.BIN");
  LrzszProcess sx({"/usr/bin/sx", "-q", "-k", "in.bin"}, pty_.Master(), work_);
  ASSERT_TRUE(sx.Ok());
  // Abort once some blocks have been stored.
  auto deadline = Clock::now() + std::chrono::seconds(5);
  // Nothing else has used this name in the test's storage, so the upload writes under the first
  // temporary name and its progress can be read from that file's size.
  const fs::path temporary = root_.Internal() / XmodemUpload::TemporaryName("PART.BIN");
  // Waits for 20 KB, about 20 of the 200 long blocks, so the abort falls in the middle. Existence
  // is tested first because file_size throws for a missing file; the deadline ends the loop if the
  // upload never gets that far.
  while (Clock::now() < deadline && (!fs::exists(temporary) || fs::file_size(temporary) < 20 * 1024)) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  XmodemAbort();
  EXPECT_EQ(result.get(), kXmodemCancelled);
  EXPECT_NE(sx.Wait(5000), 0) << "sx sees the cancel";
  EXPECT_TRUE(NoFileLike("PART.BIN"));
}

}  // namespace
}  // namespace ostrel
