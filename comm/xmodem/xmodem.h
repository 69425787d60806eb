// XMODEM file transfer over the PC link's active hub port: 128-byte (SOH) and
// 1024-byte (STX) blocks, each with its number and the number's complement,
// checked by CRC-16 ('C' asks for it) or by the 8-bit sum (NAK asks for it).
// Input is read through cursor B of the port's ring, output is written with
// the hub port's write lock, so NMEA output never lands inside a block.
//
// Budgets (XmodemTiming): 1 s per byte, at most 10 tries per block and 10
// consecutive receive errors, and 60 s without progress (no block accepted)
// ends a transfer with kXmodemNoAnswer. XmodemAbort ends a running transfer
// at once (it wakes the wait). No wait spins: a read that finds the ring
// empty sleeps until a byte comes.
// After the last block the sender repeats EOT while it is refused, and once
// when it meets silence (a receiver that empties its input right after its
// last ACK, as lrzsz's rx does, may have dropped it); silence after that
// counts as taken, since every block was acknowledged and a receiver may drop
// its last answer from the line as it ends.
//
// Received files are written to a temporary name in the same root and renamed
// over the target only after the sender's EOT; any failure deletes the
// temporary file, so a partial upload never looks like a complete file.
// XMODEM carries no file length: a received file keeps the pad bytes of its
// last block (the sender's choice: 0x1A, zeros ...).
//
// Threads: the transfers run on the PC-link worker thread, one at a time;
// XmodemAbort may be called from any thread.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ostrel {

// Results of XmodemSendFile and XmodemReceiveFile.
enum XmodemError : int {
  kXmodemOk = 0,
  kXmodemOpenFailed = -902,     // the file does not open (or the name is not allowed)
  kXmodemEmptyFile = -903,      // nothing to send
  kXmodemWriteFailed = -904,    // a received block could not be stored
  kXmodemReadFailed = -905,     // the file could not be read after its first block
  kXmodemTooManyRetries = -908,
  kXmodemNoAnswer = -909,
  kXmodemEotFailed = -912,
  kXmodemCancelled = -914,      // two CAN from the peer, or XmodemAbort
  kXmodemNoMemory = -920,
  kXmodemBadBlockStart = -921,
  kXmodemSendFailed = -925,
};

// Control characters.
inline constexpr uint8_t kXmodemSoh = 0x01;
inline constexpr uint8_t kXmodemStx = 0x02;
inline constexpr uint8_t kXmodemEot = 0x04;
inline constexpr uint8_t kXmodemAck = 0x06;
inline constexpr uint8_t kXmodemNak = 0x15;
inline constexpr uint8_t kXmodemCan = 0x18;
inline constexpr uint8_t kXmodemCrcRequest = 'C';

// CRC-16/XMODEM (polynomial 0x1021, no reflection), continued from start; a
// length of 0 returns start.
uint16_t Crc16Xmodem(const uint8_t* block, size_t length, uint16_t start = 0);
// The 8-bit arithmetic sum of the bytes, continued from start.
uint8_t Sum8(const uint8_t* block, size_t length, uint8_t start = 0);

// Sends a file of the storage root (handheld to PC). The name is a plain
// file name inside the root.
int XmodemSendFile(std::string_view name, int root);
// Receives a file into the storage root (PC to handheld); the file appears
// under its name only when the transfer succeeded.
int XmodemReceiveFile(std::string_view name, int root);
// Ends a running transfer at its next poll (kXmodemCancelled). The request
// is consumed by the transfer it ends; one made while no transfer runs ends
// the next transfer at once (the worker is stopping).
void XmodemAbort();

// The waits of a transfer, in milliseconds. Tests shorten them.
struct XmodemTiming {
  uint32_t byteMs = 1000;         // each byte of a block, each answer read
  uint32_t firstBlockMs = 5000;   // receiver: wait for the first block start
  uint32_t nextBlockMs = 10000;   // receiver: wait for a later block start
  uint32_t answerMs = 30000;      // sender: wait for the answer to a block
  uint32_t eotAnswerMs = 2000;    // sender: wait for the answer to EOT
  int eotTries = 3;               // sender: sends of a refused EOT
  uint32_t silenceMs = 1000;      // line silence that ends a drain
  uint32_t progressMs = 60000;    // longest time without an accepted block
  int blockTries = 10;            // sender: sends of one block
  int receiveErrors = 10;         // receiver: consecutive errors
};
XmodemTiming& GetXmodemTiming();

}  // namespace ostrel
