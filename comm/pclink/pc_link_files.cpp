/*
 * Serves the file words of the PC link: listing, information, download, upload and deletion.
 * HandleFileCommand picks the operation by the text of the fields, and most operations first read
 * a name and an optional root through ReadRequest, which refuses names that are not plain. FIRST
 * and NEXT share one listing whose walk and counter persist between sentences, so NEXT continues
 * where the last lookup stopped. Transfers take over the port for their duration, and afterwards
 * its input is purged and the framer reset before the result is returned.
 */
#include "comm/pclink/pc_link_files.h"

#include <cstring>
#include <string_view>

#include "comm/pclink/pc_link_commands.h"
#include "comm/pclink/pc_link_dispatch.h"
#include "comm/pclink/pc_link_framer.h"
#include "comm/pclink/pc_link_sender.h"
#include "comm/pclink/pc_link_sentence.h"
#include "comm/pclink/pc_link_worker.h"
#include "comm/serial/serial_port_hub.h"
#include "comm/xmodem/xmodem.h"
#include "frame/settings/settings_store.h"
#include "frame/device/data_storage_root.h"
#include "frame/storage/storage_entries.h"
#include "frame/storage/storage_files.h"
#include "frame/storage/storage_paths.h"

namespace ostrel {
namespace {

constexpr char kFirstFormat[] = ",FIRST,OK%d%s%s%02d%02d%03d%s%ld*";
constexpr char kNextFormat[] = ",NEXT,OK%d%s%s%02d%02d%03d%s%ld*";
// INFO has one conversion more than the other two formats, the root at its end; SendEntry passes
// the matching number of values.
constexpr char kInfoFormat[] = ",INFO,OK%d%s%s%02d%02d%03d%s%ld%d*";
// The prefixes start with "FIL" because the text compared begins at the command word, not behind
// it.
constexpr std::string_view kFirst = "FIL,FIRST,";
constexpr std::string_view kNext = "FIL,NEXT";
constexpr std::string_view kInfo = "FIL,INFO,";
constexpr std::string_view kDownload = "FIL,DOWNLOAD,";
constexpr std::string_view kUpload = "FIL,UPLOAD,";
constexpr std::string_view kDelete = "FIL,DELETE,";
constexpr char kSafePunctuation[] = " !#&'()+-.@_~";
constexpr int kInfoCardRoot = 2;
constexpr int kInfoBestRoot = 1;

// The listing of FIRST / NEXT: the PC-link worker's alone.
struct FileListing {
  int counter = 0;
  StorageWalk walk;
};

FileListing& Listing() {
  static auto* listing = new FileListing;
  return *listing;
}

bool StartsWith(const char* text, std::string_view prefix) {
  return std::strncmp(text, prefix.data(), prefix.size()) == 0;
}

bool EndsName(char c) { return c == '\0' || c == ',' || c == '*' || c == '\r' || c == '\n'; }

// A file request: the name and the root field that may follow it.
struct FileRequest {
  // Holds the longest name CopyFileName yields and its NUL, with a byte to spare.
  char name[kPcLinkMaxFileName + 2] = {};
  bool valid = false;
  bool hasRoot = false;
  char root = '\0';
};

FileRequest ReadRequest(const char* text) {
  FileRequest request;
  request.valid = CopyFileName(text, request.name) > 0;
  size_t n = 0;
  while (!EndsName(text[n])) ++n;
  // The root is the first character after the name's comma: "A.TXT,2" gives the name "A.TXT" and
  // root '2'. In "A.TXT,*" the field is empty and counts as no root.
  if (text[n] == ',' && !EndsName(text[n + 1])) {
    request.hasRoot = true;
    request.root = text[n + 1];
  }
  return request;
}

// Running out of entries is the normal end of a listing and gets the end reply; other errors get
// the unable reply.
int FailedLookup(StorageError error) { return error == kStorageNoMoreFiles ? kPcLinkEnd : kPcLinkUnable; }

void SendEntry(PcLinkState& state, const char* format, const FileEntry& entry, int counter, const int* root) {
  char attributes[6];
  FormatAttributeBits(entry.attributes, attributes);
  char sentence[kPcLinkSentenceBytes + 1];
  PcLinkValue values[] = {int32_t{counter}, entry.name, entry.timeText, int32_t{entry.day},
                          int32_t{entry.month}, int32_t{entry.yearSince1900}, attributes,
                          uint32_t{entry.size}, int32_t{root ? *root : 0}};
  // The root is the last value, so leaving it out for FIRST and NEXT is a matter of passing one
  // value fewer.
  size_t count = root ? std::size(values) : std::size(values) - 1;
  size_t length = FormatPcLinkSentence(sentence, format, kPcLinkFil, std::span(values, count));
  PcLinkSendSentence(sentence, length, state, true);
}

int ListFirst(PcLinkState& state) {
  FileListing& listing = Listing();
  // Reset before the lookup, so a listing that finds nothing leaves the counter at 0.
  listing.counter = 0;
  FileEntry entry{};
  StorageError error = StorageFindEntry(listing.walk, entry, true, GetStorageRoot());
  if (error != kStorageOk) return FailedLookup(error);
  listing.counter = 1;
  SendEntry(state, kFirstFormat, entry, listing.counter, nullptr);
  return kPcLinkNoReply;
}

int ListNext(PcLinkState& state) {
  FileListing& listing = Listing();
  FileEntry entry{};
  StorageError error = StorageFindEntry(listing.walk, entry, false, GetStorageRoot());
  if (error != kStorageOk) return FailedLookup(error);
  // Counts only entries that were found; a failed lookup keeps the last number.
  ++listing.counter;
  SendEntry(state, kNextFormat, entry, listing.counter, nullptr);
  return kPcLinkNoReply;
}

int Info(PcLinkState& state, const char* text) {
  FileRequest request = ReadRequest(text);
  if (!request.valid) return kPcLinkUnable;
  int root = PcLinkDataStorageRoot();
  // For INFO '2' asks for the card and any other character gives kInfoBestRoot; with no root field
  // the DataStorage setting decides.
  if (request.hasRoot) root = request.root == '2' ? kInfoCardRoot : kInfoBestRoot;
  FileEntry entry{};
  StorageError error = StorageGetEntry(request.name, entry, root);
  if (error != kStorageOk) return FailedLookup(error);
  SendEntry(state, kInfoFormat, entry, 1, &root);
  return kPcLinkNoReply;
}

int TransferRoot(const FileRequest& request) {
  if (!request.hasRoot) return PcLinkDataStorageRoot();
  // Here '1' means internal storage and any other character the card, unlike in INFO.
  return request.root == '1' ? kStorageRootInternal : kStorageRootCard;
}

// Runs one transfer on the port. What cursor B holds before it is the
// command that asked for it, never transfer data.
int RunTransfer(PcLinkState& state, int (*transfer)(std::string_view, int), const char* name, int root) {
  // When the transfer cannot begin, the port is not touched and EndPcLinkTransfer must not run,
  // since nothing was begun.
  if (!BeginPcLinkTransfer()) return kXmodemCancelled;
  SerialPortHub::DiscardInputB(state.port);
  int error = transfer(name, root);
  EndPcLinkTransfer();
  return error;
}

// Whatever the transfer left in the port's ring (blocks, the PC's answers)
// is dropped for both cursors, and the framer starts at the next '$'.
void EndTransfer(PcLinkState& state) {
  SerialPortHub::PurgeInput(state.port);
  PcLinkReset(state);
}

int Download(PcLinkState& state, const char* text) {
  FileRequest request = ReadRequest(text);
  if (!request.valid) return kPcLinkUnable;
  int root = TransferRoot(request);
  StorageFile* file = StorageOpenRead(request.name, root);
  if (!file) return kPcLinkUnable;
  // The file is opened only to learn that it can be read. A missing file is thus refused before
  // any XMODEM traffic starts, and the handle is closed before XmodemSendFile works with the name.
  StorageClose(file);
  int error = RunTransfer(state, XmodemSendFile, request.name, root);
  // Runs before the error is looked at, because a failed transfer can leave blocks in the port
  // too.
  EndTransfer(state);
  if (error != kXmodemOk) return kPcLinkUnable;
  // Reached only after a complete transfer, so a failed download keeps the attribute.
  StorageClearArchiveAttribute(request.name, root);
  return kPcLinkNoReply;
}

int Upload(PcLinkState& state, const char* text) {
  FileRequest request = ReadRequest(text);
  if (!request.valid) return kPcLinkUnable;
  int error = RunTransfer(state, XmodemReceiveFile, request.name, TransferRoot(request));
  EndTransfer(state);
  return error == kXmodemOk ? kPcLinkNoReply : kPcLinkUnable;
}

int Delete(const char* text) {
  FileRequest request = ReadRequest(text);
  if (!request.valid) return kPcLinkUnable;
  // A root field in the request is not used here; the DataStorage setting alone chooses where to
  // delete.
  return StorageDelete(request.name, PcLinkDataStorageRoot()) == kStorageOk ? kPcLinkAck : kPcLinkUnable;
}

bool IsSafeCharacter(char c) {
  // NUL is excluded first, because strchr would find it at the end of the list.
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         (c != '\0' && std::strchr(kSafePunctuation, c) != nullptr);
}

}  // namespace

int PcLinkDataStorageRoot() {
  return ReadSetting(setting::DataStorage) != 0 ? kStorageRootCard : kStorageRootInternal;
}

bool IsPlainFileName(const char* name) {
  size_t n = std::strlen(name);
  if (n == 0 || n > kPcLinkMaxFileName) return false;
  // Slash, backslash and colon are not among the accepted characters and ".." is refused anywhere,
  // so a name cannot carry a path.
  if (std::strcmp(name, ".") == 0 || std::strstr(name, "..") != nullptr) return false;
  for (size_t i = 0; i < n; ++i) {
    if (!IsSafeCharacter(name[i])) return false;
  }
  return true;
}

int CopyFileName(const char* text, std::span<char> out) {
  size_t n = 0;
  while (!EndsName(text[n]) && n <= kPcLinkMaxFileName) ++n;
  bool hasDot = std::memchr(text, '.', n) != nullptr;
  // A name without a dot gets one at its end: "TRACK" has n = 5 and becomes "TRACK." with length
  // 6. The added dot counts towards kPcLinkMaxFileName.
  size_t length = n + (hasDot ? 0 : 1);
  if (n == 0 || length + 1 > out.size() || length > kPcLinkMaxFileName) return -1;
  std::memcpy(out.data(), text, n);
  if (!hasDot) out[n] = '.';
  out[length] = '\0';
  if (!IsPlainFileName(out.data())) {
    out[0] = '\0';
    return -1;
  }
  return static_cast<int>(length);
}

void FormatAttributeBits(uint8_t attributes, char (&out)[6]) {
  // Bit 5 comes first and bit 0 is left out: 0x22 gives "10001", and 0x01 gives "00000".
  for (int bit = 5; bit >= 1; --bit) out[5 - bit] = (attributes >> bit) & 1 ? '1' : '0';
  out[5] = '\0';
}

int HandleFileCommand(PcLinkState& state, const char* fields) {
  if (StartsWith(fields, kFirst)) return ListFirst(state);
  if (StartsWith(fields, kNext)) return ListNext(state);
  if (StartsWith(fields, kInfo)) return Info(state, fields + kInfo.size());
  if (StartsWith(fields, kDownload)) return Download(state, fields + kDownload.size());
  if (StartsWith(fields, kUpload)) return Upload(state, fields + kUpload.size());
  if (StartsWith(fields, kDelete)) return Delete(fields + kDelete.size());
  // A FIL sentence with an unknown or incomplete operation gets the unable reply.
  return kPcLinkUnable;
}

int GetFileListCounter() { return Listing().counter; }

}  // namespace ostrel
