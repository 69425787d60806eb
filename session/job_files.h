// Job files (".QVJ") and feature libraries (".QVF") of any device root,
// read and written as values: a file given by its host path (a root's
// DeviceRoot::InternalFile), a document that is the caller's own, and the
// program's own job loader and record writer on them. Nothing here touches
// the program's open job (its one document and state, gis/job/job_state.h)
// or the storage layer's root, so one process may hold the jobs of several
// roots at once.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"

namespace ostrel::session {

// A job name as the device's new jobs have them: one to eight letters and
// digits.
bool IsDeviceJobName(std::string_view name);

enum class JobFileRead {
  kRead,
  kCannotOpen,  // no such file, a folder, unreadable
  kNotAJob,     // its header is wrong or cut short
  kTooLarge,    // more than the device loads (its record memory, 65535 entries ...)
};

// What the file's own bytes say beside the document the loader made.
struct JobFileFacts {
  uint32_t size = 0;              // its length in bytes
  uint16_t headerTypes = 0;       // the feature types its header names
  // Bytes other than zero after the last record the loader took (the
  // loader skips zeros between records, so a tail of zeros holds nothing):
  // a damaged or cut record, and whatever follows it.
  bool recordsAfterLoad = false;
};

// Reads the file into the document (emptied first) with the program's
// loader, opening it once; the observer, when given, follows every record
// (JobLoadObserver). The load is held to the device's record memory on its
// own: the counter starts from nothing, as when the device opens a job.
// The facts are set when the file was read.
JobFileRead ReadJobFile(const std::filesystem::path& file, JobDocument& document, JobFileFacts& facts,
                        JobLoadObserver* observer = nullptr);

// Writes the file (made, or cut to nothing when it exists): the document as
// JobDocument::Write writes it (header, job kind, the feature types with
// their definitions, and unless libraryOnly the job-level record), then
// what `more` writes (the features of a job), flushed and committed. False
// when anything could not be written (what was written stays; the caller
// writes under a temporary name).
bool WriteJobFile(const std::filesystem::path& file, const JobDocument& document, bool libraryOnly,
                  const std::function<bool(JobFileStream&)>& more = {});

}  // namespace ostrel::session
