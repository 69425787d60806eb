// The job lifecycle: creating a job from a feature library, opening a job
// file (and the waypoints and routes of its ".QVW" file), reopening the job
// file for appending, and closing the job; names for new jobs and for raw
// data files; the job whose detail map is chosen for the next start. A
// post-processing job's raw recording is started and stopped through the
// job's hooks (job_hooks.h).
//
// Each operation takes the job model lock; all run on the GUI thread
// (closing also at shutdown).
#pragma once
#include <string>
#include <string_view>

namespace ostrel {

// The user's job name for the next CreateJob (at most 12 characters kept;
// new jobs use 8).
void SetJobName(std::string_view name);
std::string GetJobName();
std::string GetJobFileName();
// The job file CreateJob makes for the job name: "<first 8 characters>.QVJ".
std::string NewJobFileName();

// A new job from a feature library: the library is loaded, the job file
// "<first 8 characters of the job name>.QVJ" is created with the library's
// feature types and stays open for appending. A post-processing job starts
// raw recording. False on an empty library or job name, a library that
// cannot be loaded (status 1) or a job file that cannot be created or
// written (status 2). An open job is closed first.
bool CreateJob(std::string_view libraryName, bool postProcessing);
// Opens an existing job file (its first 12 characters name it): the file is
// loaded, the job name is its name up to the first '.', and its ".QVW"
// file's waypoints and routes are stored. The job file is not opened for
// writing here (ReopenJobFile). False, with status 1 and no job open, when
// the file cannot be loaded. An open job is closed first.
bool OpenJob(std::string_view fileName);
// Opens the job file for appending: what follows the last record the load
// accepted is cut first (and kept in the salvage file), then a job-kind
// record is appended; a post-processing job starts raw recording. True at
// once when the file is open already; false when no job is open or the file
// cannot be cut or opened.
bool ReopenJobFile();
// Finishes every open feature (nested first) and, with full, closes the job
// file, stops raw recording and resets the job and its state, restoring the
// track settings saved when the job was opened; without full the job file is
// only flushed. Nothing when no job is open.
void CloseJob(bool full);

bool IsJobOpen();
bool IsJobFileOpen();
bool IsLoggingStopped();
// 0 opened, 1 the file could not be loaded, 2 the job file could not be created.
int GetJobOpenStatus();

// "JOB1", "JOB2" ... the first whose ".QVJ" file does not exist on the data
// storage root (99999 tries); empty when none is free.
std::string MakeNewJobName();
// The raw data file for the job: "<job name>.R00" to ".R99", the first that
// does not exist. In reference-station mode true with an empty name; false
// with an empty name when all exist.
bool MakeRawFileName(std::string& name);
// Stores the waypoints and routes of the job's ".QVW" file (its sentences
// read by the PC link's readers); nothing when there is none.
void ImportJobWaypoints();
// Finds a detail map on the data storage root whose name begins with the
// job's base name; when one is found the map and the job are chosen for the
// next start (DetailMapChoice, DetailMapFile, PendingJobFile) and true is
// returned.
bool SelectJobMapAndPendingJob(std::string_view jobFileName);

}  // namespace ostrel
