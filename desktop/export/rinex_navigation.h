// The GPS navigation file of a raw-data file's conversion (raw_rinex.h):
// the ephemerides its copies confirm and the ionosphere parameters.
//
// The recorder writes a satellite's ephemeris again and again (at every new
// issue, every 15 minutes, on request), and the record carries no check of
// its own: a copy damaged on the medium reads like any other. Of the copies
// of one satellite and issue of data, the content that most of them hold
// (the transmission time aside, which may move on between copies) is
// taken; a disagreement is told, and a tie leaves the issue out. Two issues
// of a satellite for one time of ephemeris (a damaged issue number) are
// settled the same way.
#pragma once
#include <string>
#include <vector>

#include "gis/raw/raw_file_reader.h"

namespace ostrel::desktop::rinex {

// The ephemerides chosen from efils (GPS satellites' copies in the file's
// order), in order of week, time of ephemeris and satellite; what was
// settled or left out goes to warnings.
std::vector<const RawEfil*> ChooseEphemerides(const std::vector<const RawEfil*>& efils,
                                              std::vector<std::string>& warnings);

// "G05 issue of data 23", as warnings name an ephemeris.
std::string IssueName(int prn, int issue);

// The eight D12.4 fields of the ionosphere lines (alpha0..3, beta0..3);
// empty when any value fits no field.
std::vector<std::string> IonosphereFields(const std::vector<double>& values);

// The navigation file: its header (with the ionosphere lines when
// ionosphere holds its eight fields) and the records.
std::string NavigationText(const std::string& runDate, const std::vector<std::string>& ionosphere,
                           const std::string& records);

}  // namespace ostrel::desktop::rinex
