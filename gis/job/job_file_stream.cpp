/*
 * Reads and writes job files as big-endian numbers, length-prefixed strings and raw bytes over one
 * storage file. The typed calls end in ReadBytes or WriteBytes, which keep the file offset and a
 * running byte sum; Take sets offset, error and length afresh at each open. Short reads and failed
 * writes are remembered in flags besides the false result, so a caller can check once after many
 * calls. CutJobFileTail uses separate read streams to save and then remove what lies behind the
 * last good record.
 */
#include "gis/job/job_file_stream.h"

#include <algorithm>
#include <cstdio>

#include "frame/base/byte_order.h"
#include "frame/device/data_storage_root.h"
#include "gis/job/data_storage_room.h"
#include "gis/job/record_memory.h"

namespace ostrel {

// The byte sum is cleared here but not by Take, so without Init it runs on over the next file
// opened.
void JobFileStream::Init() {
  Close();
  sum_ = 0;
  count_ = 0;
  error_ = 0;
  length_ = 0;
  readShort_ = false;
}

bool JobFileStream::Open(std::string_view name, int mode) {
  Close();
  int root = GetStorageRoot();
  switch (mode) {
    case kJobFileRead:
      return Take(StorageOpenRead(name, root), mode);
    case kJobFileCreate:
      StorageDelete(name, root);
      return Take(StorageCreate(name, root), mode);
    case kJobFileAppend:
      return Take(StorageOpenAppend(name, root), mode);
    default:
      Take(nullptr, mode);
      return false;
  }
}

bool JobFileStream::OpenFile(const std::filesystem::path& file, int mode) {
  Close();
  switch (mode) {
    case kJobFileRead:
      return Take(StorageOpenHostRead(file), mode);
    case kJobFileCreate:
      return Take(StorageCreateHost(file), mode);
    default:
      Take(nullptr, mode);
      return false;
  }
}

bool JobFileStream::Take(StorageFile* file, int mode) {
  count_ = 0;
  error_ = 0;
  length_ = 0;
  readShort_ = false;
  mode_ = mode;
  file_ = file;
  if (file_ == nullptr) return false;
  // The length is found by seeking to the end; it bounds Remaining, and a file whose size cannot
  // be told is not opened. Sizes beyond 32 bits are capped at 0xFFFFFFFF.
  if (mode == kJobFileRead) {
    int64_t end = StorageSeek(file_, 0, SEEK_END) == 0 ? StorageTell(file_) : -1;
    if (end < 0 || StorageSeek(file_, 0, SEEK_SET) != 0) {
      Close();
      return false;
    }
    length_ = uint32_t(std::min<int64_t>(end, 0xFFFFFFFF));
  } else if (mode == kJobFileAppend) {
    int64_t end = StorageSeek(file_, 0, SEEK_END) == 0 ? StorageTell(file_) : -1;
    if (end < 0) {
      Close();
      return false;
    }
    // Counting starts at the old size, so count_ is the file offset of the next record also when
    // appending.
    count_ = uint32_t(std::max<int64_t>(end, 0));
  }
  return true;
}

void JobFileStream::Close() {
  if (file_ == nullptr) return;
  // Closing may be where a write finally fails, so the failure is kept in error_ for callers that
  // ask after Close; for a file only read, nothing is lost.
  if (StorageClose(file_) != kStorageOk && mode_ != kJobFileRead) error_ = kStorageShortWrite;
  file_ = nullptr;
}

bool JobFileStream::IsEof() const { return StorageIsEof(file_); }

bool JobFileStream::Flush() {
  if (file_ == nullptr) return false;
  StorageError result = StorageFlush(file_);
  if (result != kStorageOk) error_ = result;
  return result == kStorageOk;
}

void JobFileStream::AddToSum(const uint8_t* bytes, size_t n) {
  uint16_t sum = sum_;
  // The sum is taken modulo 65536: 0xFFFF plus a byte of 2 gives 1.
  for (size_t i = 0; i < n; ++i) sum = uint16_t(sum + bytes[i]);
  sum_ = sum;
}

bool JobFileStream::ReadBytes(void* buffer, size_t n) {
  size_t got = n == 0 ? 0 : StorageRead(file_, buffer, n);
  count_ += uint32_t(got);
  AddToSum(static_cast<const uint8_t*>(buffer), got);
  if (got == n) return true;
  readShort_ = true;
  return false;
}

bool JobFileStream::WriteBytes(const void* buffer, size_t n) {
  StorageError result = StorageWrite(file_, buffer, n);
  NoteDataStorageWritten(n);
  AddToSum(static_cast<const uint8_t*>(buffer), n);
  if (result != kStorageOk) {
    // The flag stays set: a record written after a broken one would be lost
    // behind it at the next load.
    error_ = result;
    return false;
  }
  count_ += uint32_t(n);
  return true;
}

bool JobFileStream::Seek(uint32_t offset) {
  if (file_ == nullptr || offset > 0x7FFFFFFF || StorageSeek(file_, int64_t(offset), SEEK_SET) != 0) {
    return false;
  }
  count_ = offset;
  return true;
}

uint32_t JobFileStream::Remaining() const {
  if (mode_ != kJobFileRead) return 0xFFFFFFFF;
  // With length_ 100 and count_ 96, 4 bytes remain; after a Seek to 120 the result is 0 instead of
  // a wrapped difference.
  return count_ < length_ ? length_ - count_ : 0;
}

bool JobFileStream::FitsInRemaining(uint32_t count, uint32_t itemBytes) {
  // The product is formed in 64 bits: 0x40000000 items of 8 bytes would wrap to 0 in 32 bits and
  // seem to fit. Callers can thus refuse a damaged count before they allocate for it.
  if (uint64_t(count) * itemBytes <= Remaining()) return true;
  readShort_ = true;
  return false;
}

// Reads the bytes instead of seeking past them, so they enter count_ and the byte sum; 600 bytes
// go as 256, 256 and 88.
bool JobFileStream::Skip(size_t n) {
  uint8_t scratch[256];
  while (n > 0) {
    size_t step = std::min(n, sizeof scratch);
    if (!ReadBytes(scratch, step)) return false;
    n -= step;
  }
  return true;
}

namespace {

// One big-endian number through the byte-order helpers.
template <typename T, size_t N, T (*Load)(const uint8_t*)>
bool ReadNumber(JobFileStream& stream, T& value) {
  uint8_t bytes[N] = {};
  bool ok = stream.ReadBytes(bytes, N);
  // A failed read yields zero, never a number made from some of its bytes.
  value = ok ? Load(bytes) : T{};
  return ok;
}

template <typename T, size_t N, void (*Store)(uint8_t*, T)>
bool WriteNumber(JobFileStream& stream, T value) {
  uint8_t bytes[N];
  Store(bytes, value);
  return stream.WriteBytes(bytes, N);
}

uint8_t LoadU8(const uint8_t* p) { return *p; }
void StoreU8(uint8_t* p, uint8_t v) { *p = v; }

}  // namespace

bool JobFileStream::ReadU8(uint8_t& value) { return ReadNumber<uint8_t, 1, LoadU8>(*this, value); }
bool JobFileStream::ReadU16(uint16_t& value) { return ReadNumber<uint16_t, 2, LoadU16Be>(*this, value); }
bool JobFileStream::ReadI16(int16_t& value) { return ReadNumber<int16_t, 2, LoadI16Be>(*this, value); }
bool JobFileStream::ReadU32(uint32_t& value) { return ReadNumber<uint32_t, 4, LoadU32Be>(*this, value); }
bool JobFileStream::ReadI32(int32_t& value) { return ReadNumber<int32_t, 4, LoadI32Be>(*this, value); }
bool JobFileStream::ReadF32(float& value) { return ReadNumber<float, 4, LoadF32Be>(*this, value); }
bool JobFileStream::ReadF64(double& value) { return ReadNumber<double, 8, LoadF64Be>(*this, value); }

bool JobFileStream::WriteU8(uint8_t value) { return WriteNumber<uint8_t, 1, StoreU8>(*this, value); }
bool JobFileStream::WriteU16(uint16_t value) { return WriteNumber<uint16_t, 2, StoreU16Be>(*this, value); }
bool JobFileStream::WriteU32(uint32_t value) { return WriteNumber<uint32_t, 4, StoreU32Be>(*this, value); }
bool JobFileStream::WriteF32(float value) { return WriteNumber<float, 4, StoreF32Be>(*this, value); }
bool JobFileStream::WriteF64(double value) { return WriteNumber<double, 8, StoreF64Be>(*this, value); }

bool JobFileStream::WriteString(std::string_view text) {
  uint16_t length = uint16_t(text.size());
  if (!WriteU16(length)) return false;
  if (length == 0 || int16_t(length) < 0) return true;
  return WriteBytes(text.data(), length);
}

bool JobFileStream::ReadString(std::span<char> buffer) {
  if (buffer.empty()) return false;
  buffer[0] = '\0';
  uint16_t length;
  if (!ReadU16(length) || !FitsInRemaining(length, 1)) return false;
  // A text of 30 in a 21-byte buffer keeps 20 and skips 10, which leaves the stream at the next
  // field. After a failure the buffer holds an empty string.
  size_t kept = std::min<size_t>(length, buffer.size() - 1);
  bool ok = ReadBytes(buffer.data(), kept) && Skip(length - kept);
  buffer[ok ? kept : 0] = '\0';
  return ok;
}

bool JobFileStream::ReadString(std::string& text) {
  uint16_t length;
  // Lengths from 0x8000 up are refused, and the rest of the file must hold the text, before resize
  // can allocate for it.
  if (!ReadU16(length) || int16_t(length) < 0 || !FitsInRemaining(length, 1)) return false;
  // Only a text that must grow allocates; reused texts charge nothing more.
  if (length > text.capacity()) ChargeRecordMemory(int64_t(length) + 1);
  text.resize(length);
  return ReadBytes(text.data(), length);
}

std::string JobSalvageFileName(std::string_view name) {
  size_t dot = name.rfind('.');
  std::string salvage(name.substr(0, dot));
  salvage += ".CUT";
  return salvage;
}

namespace {

// Copies bytes [from, end) of a job file to the end of the salvage file
// and commits it; with onlyCheck, tells whether they must be kept (any of
// them is not zero, or they could not be read to tell).
bool CopyTail(std::string_view name, uint32_t from, bool onlyCheck) {
  JobFileStream in;
  // When the check cannot read the tail it answers that the tail must be kept; a copy that then
  // fails too stops the cut.
  if (!in.Open(name, kJobFileRead) || !in.Seek(from)) return onlyCheck;
  StorageFile* salvage = nullptr;
  if (!onlyCheck) {
    salvage = StorageOpenAppend(JobSalvageFileName(name), GetStorageRoot());
    if (salvage == nullptr) return false;
  }
  uint8_t chunk[4096];
  bool ok = true;
  bool anyData = false;
  while (ok && in.Remaining() > 0) {
    size_t n = std::min<size_t>(in.Remaining(), sizeof chunk);
    ok = in.ReadBytes(chunk, n);
    if (onlyCheck) {
      anyData = anyData || std::any_of(chunk, chunk + n, [](uint8_t b) { return b != 0; });
    } else if (ok) {
      ok = StorageWrite(salvage, chunk, n) == kStorageOk;
    }
  }
  // A failed close counts as a failed copy, since the caller truncates the original next.
  if (salvage != nullptr && StorageClose(salvage) != kStorageOk) ok = false;
  return onlyCheck ? !ok || anyData : ok;
}

}  // namespace

bool CutJobFileTail(std::string_view name, uint32_t validLength) {
  if (validLength < kJobFileHeaderBytes) return false;
  uint32_t length;
  {
    JobFileStream in;
    if (!in.Open(name, kJobFileRead)) return false;
    length = in.Remaining();
  }
  if (validLength >= length) return validLength == length;
  // For a 5000-byte file valid to 4800, the last 200 bytes are checked first; zeros alone are
  // dropped, anything else must reach the salvage file before the truncation.
  if (CopyTail(name, validLength, true) && !CopyTail(name, validLength, false)) return false;
  return StorageTruncate(name, GetStorageRoot(), validLength);
}

}  // namespace ostrel
