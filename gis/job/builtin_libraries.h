// The two feature libraries the system writes itself when they are missing:
// "GENERIC.QVF" (a point, a line, an area and a grid, each with a comment)
// and "TUTORIAL.QVF" (street lights, roads, parks and a soil-depth grid).
#pragma once
#include <string_view>

#include "gis/job/job_document.h"

namespace ostrel {

inline constexpr std::string_view kGenericLibraryName = "GENERIC.QVF";
inline constexpr std::string_view kTutorialLibraryName = "TUTORIAL.QVF";

// Fill an empty document with the library's feature types (job kind 0, no
// name).
void BuildGenericLibrary(JobDocument& document);
void BuildTutorialLibrary(JobDocument& document);

// Writes each library that cannot be opened for reading on the data storage
// root; existing files are left alone. Called when the job file list is
// shown.
void EnsureBuiltInLibraries();

}  // namespace ostrel
