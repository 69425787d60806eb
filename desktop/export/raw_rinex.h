// A raw-data file to RINEX 3.04: an observation file of the GPS and SBAS
// measurements (C1C, L1C, D1C, S1C) with the sites of the file's comments
// (the first in the header, later ones as events), and a GPS navigation
// file of the recorded ephemerides and ionosphere parameters.
//
// The file is read with the program's reader of the raw-data records
// (gis/raw/raw_file_reader.h): a file that is cut short, holds a record
// that fails its check, or does not start with its header record is
// refused whole. What the raw file does not hold (the antenna type, the
// receiver's serial number, the L2 fields of the ephemerides, a vertical
// antenna height where a slant one was measured) is left blank or noted in
// a comment, never made up. A code, carrier, Doppler or signal of 0 is a
// measurement the receiver did not make (a receiver without raw
// measurements gives positions and signals only): it is left blank, and a
// satellite without any value is left out of its epoch.
//
// Of the many copies of a satellite's ephemeris (an issue is recorded again
// and again, and its record has no check of its own) the content most
// copies of that issue hold is taken; a disagreement is told in warnings,
// and a tie leaves the issue out. What the file holds is written only where
// it fits its fixed columns: control characters of texts become blanks, a
// value beyond its field is left blank or out and told, and a header week
// beyond any calendar date refuses the file.
//
// Field meanings beyond the record layouts, as the receiver (and its
// stand-in) fills them: the range is the L1 C/A code range in metres, the
// phase the L1 carrier in cycles, the Doppler count units of 0.01 Hz, the
// signal byte dB-Hz; ephemeris angles are semicircles (rates semicircles a
// second); the "IREC" block holds the Klobuchar alpha0..3 and beta0..3 as
// eight big-endian doubles. A measurement whose code range is longer than
// any GPS satellite's (30000 km) is an SBAS GEO's: the file keeps only the
// low five bits of a satellite number, which GPS PRN 1..19 and SBAS 120..138
// share.
//
// The conversion reads the file twice: once to check it and gather what the
// headers, the navigation file and the summary say, and once more to write
// the epochs, which are never all kept (ScanRawToRinex, then
// AppendRinexObservationBody, which can give the text in pieces as it is
// made); ConvertRawToRinex does both.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::desktop {

struct RinexObservationPlan;  // what the body's writing takes from the first read

struct RinexConversion {
  bool ok = false;
  std::string error;        // why a file was refused
  std::string observation;  // the observation file's text (its header only after ScanRawToRinex)
  std::string navigation;   // the navigation file's text; empty when the raw file holds no ephemeris
  // What was written.
  size_t epochs = 0;
  std::vector<std::string> satellites;  // "G03", "S20", ... in order
  std::string firstEpoch, lastEpoch;    // "2024-02-07 12:00:00.000 GPS"
  size_t ephemerides = 0;
  bool ionosphere = false;
  size_t events = 0;
  // What was mended or left out, one sentence each (an ephemeris whose
  // copies disagree, measurements that fit no field).
  std::vector<std::string> warnings;
  std::shared_ptr<const RinexObservationPlan> plan;  // set when ok
};

// Converts the bytes of one raw-data file; runDate is the "PGM / RUN BY /
// DATE" stamp ("yyyymmdd hhmmss UTC").
RinexConversion ConvertRawToRinex(const std::string& bytes, const std::string& runDate);

// The first read: everything but the observation file's epochs, which
// AppendRinexObservationBody makes of the same bytes.
RinexConversion ScanRawToRinex(const std::string& bytes, const std::string& runDate);

// Appends the epochs and events of a scanned file (the same bytes) to out;
// whenever out holds at least `piece` bytes it is handed to `take`, which
// empties it (false from take stops the writing: false returned). What is
// left in out at the end is the caller's to write.
bool AppendRinexObservationBody(const std::string& bytes, const RinexConversion& scanned, std::string& out,
                                size_t piece, const std::function<bool(std::string&)>& take);

}  // namespace ostrel::desktop
