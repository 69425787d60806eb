// The job-file targets' own reading of a job file: the test side's parser
// (desktop/jobwrite/job_file_writer.h), written from the file format alone and
// sharing no code with the program's loader, says which records a file
// holds whole; a load of the file must have taken every one of them, with
// their values where the model keeps them.
#pragma once
#include <string>

#include "gis/job/job_document.h"

namespace ostrel::fuzz {

// Checks a successful load of the file's bytes into the document: it took
// every record up to where the format's own reading ends (a damaged or cut
// record, or the end of the file), and nothing behind it; its feature types
// are the type records read, in order, with their names, geometry kinds and
// the kinds and names of the definitions behind each; its job-level record
// is the last one read with its values; its job kind the last job-kind
// record's. A text of 32768 bytes or more leaves the reading open (the
// program takes such a length as damage where the format has no sign):
// from a record holding one on, only what came before is judged.
void CheckLoadTookEveryRecord(const std::string& file, const JobDocument& document);

// The job-level record's values as text ("-" when the document has none),
// for the before-and-after comparisons.
std::string JobInfoText(const JobDocument& document);

}  // namespace ostrel::fuzz
