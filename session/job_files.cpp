/*
 * Reads and writes job files on a stream local to each call, with the document supplied by the
 * caller. Reading loads the records first, then returns to the file's bytes for facts that the
 * document does not give.
 */
#include "session/job_files.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace ostrel::session {
namespace {

// Whether any byte from the offset to the end of the stream's file is not 0.
bool NonZeroFrom(JobFileStream& stream, uint32_t offset) {
  // A failed seek answers true, so an unreadable tail is reported rather than passed over as
  // zeros.
  if (!stream.Seek(offset)) return true;
  std::array<uint8_t, 65536> buffer;
  for (;;) {
    const uint32_t before = stream.ByteCount();
    const bool whole = stream.ReadBytes(buffer.data(), buffer.size());
    // The count difference shows how much a short read delivered. A zero tail of 70000 bytes takes
    // two rounds: 65536 bytes, then 4464 with whole false, which ends the loop.
    const uint32_t got = stream.ByteCount() - before;
    if (std::any_of(buffer.begin(), buffer.begin() + got, [](uint8_t b) { return b != 0; })) return true;
    if (!whole) return false;
  }
}

}  // namespace

bool IsDeviceJobName(std::string_view name) {
  return !name.empty() && name.size() <= 8 &&
         std::all_of(name.begin(), name.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

JobFileRead ReadJobFile(const std::filesystem::path& file, JobDocument& document, JobFileFacts& facts,
                        JobLoadObserver* observer) {
  document.Clear();
  facts = JobFileFacts{};
  JobFileStream stream;
  if (!stream.OpenFile(file, kJobFileRead)) return JobFileRead::kCannotOpen;
  facts.size = stream.Remaining();
  if (!LoadJobFile(document, stream, true, observer)) {
    // The loaded length must be read before Clear; it tells a file that failed within its header
    // from one that failed later.
    const bool header = document.loadedLength >= kJobFileHeaderBytes;
    document.Clear();
    return header ? JobFileRead::kTooLarge : JobFileRead::kNotAJob;
  }
  uint16_t types = 0;
  if (stream.Seek(offsetof(JobFileHeader, featureTypeCount)) && stream.ReadU16(types)) facts.headerTypes = types;
  facts.recordsAfterLoad = document.loadedLength < facts.size && NonZeroFrom(stream, document.loadedLength);
  return JobFileRead::kRead;
}

bool WriteJobFile(const std::filesystem::path& file, const JobDocument& document, bool libraryOnly,
                  const std::function<bool(JobFileStream&)>& more) {
  JobFileStream stream;
  if (!stream.OpenFile(file, kJobFileCreate)) return false;
  bool written = document.Write(stream, libraryOnly) && (!more || more(stream)) && stream.Flush();
  stream.Close();
  // The error is checked after Close, so a failure recorded during closing also makes the result
  // false.
  return written && stream.Error() == 0;
}

}  // namespace ostrel::session
