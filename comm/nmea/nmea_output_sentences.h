// The NMEA 0183 sentences about the fix and the guidance: what the output
// scheduler sends for each sentence set. Each builder appends one whole
// sentence to the text, or nothing when its data is missing (the guidance
// sentences need a valid navigation solution).
//
// Units on the wire: knots (m/s x 1.9438444924406049), km/h, nautical miles
// (metres / 1852), degrees; positions in the PrimaryDatum, times in UTC.
// Magnetic values are true values minus the magnetic variation: at the fix
// for bearings from the fix, at the leg's start for the desired track.
#pragma once
#include "comm/nmea/nmea_sentence_text.h"
#include "navigation/guidance/nav_solution.h"
#include "navigation/fix/position_fix.h"

namespace ostrel {

struct NmeaFixData {
  PositionFix fix;
  VelocityRecord velocity;
  NavSolution nav;
  bool navValid = false;
  bool stale = false;  // the fix is more than 30 s old
};

// Set 1 and 2 (no checksum).
void BuildVtgSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildBwcSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildShortGllSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildApaSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildXteSentence(const NmeaFixData& d, NmeaSentenceText& out);
// Set 3 (with checksum).
void BuildGllSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildGgaSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildRmbSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildRmcSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildApbSentence(const NmeaFixData& d, NmeaSentenceText& out);
void BuildGsaSentence(const NmeaFixData& d, NmeaSentenceText& out);

// The 8-character names of the followed route leg's start and end, or 8
// blanks each when no route leg is followed (Goto, backtrack, a route or leg
// that does not exist).
void GetLegWaypointNames(const NavSolution& nav, char (&origin)[8], char (&destination)[8]);

}  // namespace ostrel
