// The stream through which job files (".QVJ") and feature libraries (".QVF")
// are read and written: a storage-layer file on the data storage root
// (GetStorageRoot), every number big-endian, with a running byte sum that
// makes the check word of each record (job_record_io.h) and a byte count
// that is always the current file offset.
//
// A read that comes short (the end of the file, a length that runs past it)
// marks the stream, and the record being read fails: a cut record never
// passes its check sum with stale bytes. A failed write sets the error flag,
// which stays set until the stream is opened again.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

#include "frame/storage/storage_files.h"

namespace ostrel {

// The header at the start of every job and library file (JobFileHeader).
inline constexpr uint32_t kJobFileHeaderBytes = 28;

enum JobFileMode : int {
  kJobFileRead = 0,    // StorageOpenRead
  kJobFileCreate = 1,  // delete any file of the name, then create it
  kJobFileAppend = 2,  // never truncates; the byte count starts at the file length
};

class JobFileStream {
 public:
  JobFileStream() = default;
  ~JobFileStream() { Close(); }
  JobFileStream(const JobFileStream&) = delete;
  JobFileStream& operator=(const JobFileStream&) = delete;

  // No file, sum 0, count 0, error 0 (an open file is closed first).
  void Init();
  // Opens the named file of the data storage root in a JobFileMode; the byte
  // count and the error flag are cleared first. False when it could not be
  // opened (a name the storage layer refuses never opens).
  bool Open(std::string_view name, int mode);
  // The same for a file given by its host path (kJobFileRead or
  // kJobFileCreate): a job of a device root a desktop tool holds, whatever
  // root the data storage root names.
  bool OpenFile(const std::filesystem::path& file, int mode);
  void Close();
  bool IsOpen() const { return file_ != nullptr; }
  bool IsEof() const;
  // Flushes and commits a file opened for writing; false on failure.
  bool Flush();

  // Reads n bytes; the count and the running sum grow by the bytes that
  // came. False (and the stream marked short) when fewer than n came.
  bool ReadBytes(void* buffer, size_t n);
  // Writes n bytes; the running sum takes them in any case, the count only
  // on success. False on failure, which sets the error flag.
  bool WriteBytes(const void* buffer, size_t n);
  // Absolute positioning of a file opened for reading.
  bool Seek(uint32_t offset);

  // Big-endian numbers. A short read leaves 0.
  bool ReadU8(uint8_t& value);
  bool ReadU16(uint16_t& value);
  bool ReadI16(int16_t& value);
  bool ReadU32(uint32_t& value);
  bool ReadI32(int32_t& value);
  bool ReadF32(float& value);
  bool ReadF64(double& value);
  bool WriteU8(uint8_t value);
  bool WriteU16(uint16_t value);
  bool WriteU32(uint32_t value);
  bool WriteI32(int32_t value) { return WriteU32(uint32_t(value)); }
  bool WriteF32(float value);
  bool WriteF64(double value);

  // u16 length (the text's length modulo 65536), then the bytes; the length
  // alone when it is 0 or negative as an i16.
  bool WriteString(std::string_view text);
  // Into a buffer of L characters and a terminator (L = size - 1): reads the
  // u16 length n, keeps the first min(n, L) bytes, reads past the others and
  // terminates the text.
  bool ReadString(std::span<char> buffer);
  // Into a heap text: a length of 0x8000 or more (negative as i16) reads
  // nothing more, leaves the text unchanged and returns false; otherwise n
  // bytes replace the text. A text that must grow for them charges n + 1 to
  // the record memory counter; a length that runs past the end of the file
  // fails before anything is allocated.
  bool ReadString(std::string& text);

  uint16_t RunningSum() const { return sum_; }
  void ResetRunningSum() { sum_ = 0; }
  uint32_t ByteCount() const { return count_; }
  int Error() const { return error_; }
  // A read came short since ClearReadShort.
  bool IsReadShort() const { return readShort_; }
  void ClearReadShort() { readShort_ = false; }
  // Bytes between the offset and the end of a file opened for reading; a
  // length read from the file that exceeds it cannot be honest. Unlimited
  // in the writing modes.
  uint32_t Remaining() const;
  // A count read from the file of items of at least itemBytes each fits in
  // what remains; otherwise the stream is marked short.
  bool FitsInRemaining(uint32_t count, uint32_t itemBytes);
  StorageFile* File() const { return file_; }

 private:
  // Takes a file just opened in the mode; false (and closed) when it is
  // null or its length cannot be read.
  bool Take(StorageFile* file, int mode);
  void AddToSum(const uint8_t* bytes, size_t n);
  bool Skip(size_t n);

  StorageFile* file_ = nullptr;
  uint16_t sum_ = 0;
  uint32_t count_ = 0;
  int error_ = 0;
  int mode_ = kJobFileRead;
  uint32_t length_ = 0;  // file length when opened for reading
  bool readShort_ = false;
};

// Before a job file is opened for appending: cuts what follows the last
// record the loader accepted (a record cut by a crash or a full store), so
// records appended later are not lost behind it at the next load. The bytes
// cut, unless they are all zero, are first appended to the salvage file of
// the job (its name with the extension ".CUT") and committed, so nothing
// stored is thrown away. True when the file now ends at validLength. A
// length inside the header (a document that was never loaded) cuts nothing
// and gives false.
bool CutJobFileTail(std::string_view name, uint32_t validLength);
// The salvage file name of a job file: "JOB1.QVJ" gives "JOB1.CUT".
std::string JobSalvageFileName(std::string_view name);

}  // namespace ostrel
