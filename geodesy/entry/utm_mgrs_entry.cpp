// Entry of UTM and MGRS positions: the starting texts with their edit masks,
// and the edited texts read back into a position.
//
// A text names a cell (the metre square of UTM text, the cell of the MGRS
// precision). The parsers accept a text when some part of its cell lies in
// the entered zone and square, so that a text written for a point near a
// zone or band edge reads back; they return a point of that cell.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "geodesy/datums/geodesy_constants.h"
#include "geodesy/grids/grid_entry_text.h"
#include "geodesy/projections/transverse_mercator.h"
#include "geodesy/grids/utm_grid_point.h"
#include "geodesy/grids/utm_mgrs.h"
#include "geodesy/grids/utm_zone.h"

namespace ostrel {
namespace {

constexpr char kUtmMask1[] = "nnsnnnnnns";
constexpr char kUtmMask2[] = "nnnnnnns";
constexpr char kMgrsMask1[] = "nnaaa";
// Line 2 masks by precision 0..4.
constexpr const char* kMgrsMask2[] = {"nnnnnsnnnnn", "nnnnsnnnn", "nnnsnnn", "nnsnn", "nsn"};

// The start position shown when the position lies outside the grid: zone 1
// at the equator.
constexpr double kStartLatitude = 1e-8;
constexpr double kStartLongitude = -177.0 * kDegToRad;
// Its text, for a datum whose projection gives no number at all.
constexpr char kUtmStartLine1[] = "01 500000E";
constexpr char kUtmStartLine2[] = "0000000N";

constexpr int kZoneCount = 60;
constexpr double kRowCycleMetres = 2000000.0;
// Rows below the band's southern edge that still belong to its cycle.
constexpr double kRowTolerance = 200000.0;
// Distance of a returned point from its cell's edges: MGRS cells, and the
// metre squares of UTM text (whose centre is preferred).
constexpr double kCellInset = 0.2;
constexpr double kUtmCellInset = 0.05;
// How far a cell's corners are widened when the cell straddles a zone or
// band edge: more than the few centimetres by which the inverse projection
// misses the forward one at the far edges of the widened zones.
constexpr double kEdgeTolerance = 0.1;

void CopyLine(char* line, const char* text) {
  std::strncpy(line, text, kGridLineBytes - 1);
  line[kGridLineBytes - 1] = '\0';
}

// Index of c among the letters of a table (never its terminator); -1.
template <size_t N>
int IndexIn(const char (&letters)[N], char c) {
  for (size_t i = 0; i + 1 < N; ++i)
    if (letters[i] == c) return static_cast<int>(i);
  return -1;
}

int ParseZone(const char* line1) {
  const auto zone = static_cast<int>(ReadDigitGroup(line1, 0, 2));
  return zone >= 1 && zone <= kZoneCount ? zone : 0;
}

struct GridPosition {
  double east;   // zone easting, false easting included
  double north;  // y, negative in the south
};

// True when the point lies inside the grid, in the zone and, for a band of
// 0 or more, in that band; latitude and longitude are written either way.
bool PointFits(int zone, int band, GridPosition at, const DatumRecord& datum, double& latitude,
               double& longitude) {
  UtmGridPoint point;
  if (!UtmPointToLatLon(zone, at.east, at.north, datum, latitude, longitude)) return false;
  if (!ProjectUtm(latitude, longitude, datum, point)) return false;
  return point.zone == zone && (band < 0 || point.band == band);
}

// The corners of a cell moved by `inward` towards its inside (outward when
// negative).
void CellCorners(GridPosition southWest, double size, double inward, GridPosition (&corners)[4]) {
  const double west = southWest.east + inward;
  const double south = southWest.north + inward;
  const double east = southWest.east + size - inward;
  const double north = southWest.north + size - inward;
  corners[0] = {west, south};
  corners[1] = {east, south};
  corners[2] = {west, north};
  corners[3] = {east, north};
}

// A point of the cell that fits the entered zone and band: the preferred one,
// else a corner just inside the cell (a text written for a point near a zone
// or band edge names a cell that straddles the edge), else a corner widened
// by the projection's round-trip tolerance (the part of the cell beyond the
// edge is thinner than the inset).
bool FindCellPoint(int zone, int band, GridPosition preferred, GridPosition southWest,
                   double size, double inset, const DatumRecord& datum, double& latitude,
                   double& longitude) {
  GridPosition candidates[9];
  candidates[0] = preferred;
  GridPosition inside[4];
  GridPosition widened[4];
  CellCorners(southWest, size, inset, inside);
  CellCorners(southWest, size, -kEdgeTolerance, widened);
  for (int i = 0; i < 4; ++i) {
    candidates[1 + i] = inside[i];
    candidates[5 + i] = widened[i];
  }
  double lat = 0.0;
  double lon = 0.0;
  for (const GridPosition& at : candidates) {
    if (!PointFits(zone, band, at, datum, lat, lon)) continue;
    latitude = lat;
    longitude = lon;
    return true;
  }
  return false;
}

// The entered MGRS text, decoded up to the cell's south-west corner.
struct MgrsEntry {
  int zone = 0;
  int band = 0;
  int column = 0;
  int row = 0;  // lettering offset removed
  double cellSize = 1.0;
  double easting = 0.0;  // cell's west edge, false easting included
  double y = 0.0;        // cell's south edge, negative in the south
};

bool DecodeMgrsLetters(const char* line1, const DatumRecord& datum, int32_t style,
                       MgrsEntry& entry) {
  entry.zone = ParseZone(line1);
  entry.band = IndexIn(kMgrsBandLetters, line1[2]);
  const int column = IndexIn(kMgrsColumnLetters, line1[3]);
  const int rowLetter = IndexIn(kMgrsRowLetters, line1[4]);
  if (entry.zone == 0 || entry.band < 0 || column < 0 || rowLetter < 0) return false;
  // A column letter of another zone's set, or a row letter beyond the
  // twenty of the cycle, names no square of this zone.
  entry.column = column - (entry.zone % 3) * kMgrsColumnsPerZone;
  if (entry.column < 0 || entry.column >= kMgrsColumnsPerZone || rowLetter >= kMgrsRowCycle)
    return false;
  entry.row = rowLetter - MgrsRowOffset(datum, style, entry.zone);
  if (entry.row < 0) entry.row += kMgrsRowCycle;
  return true;
}

// Southern edge of the band at the central meridian, northing with the
// false northing in the south.
bool BandEdgeNorthing(const MgrsEntry& entry, const DatumRecord& datum, double& northing,
                      bool& southern) {
  ProjectedPoint p{(entry.band - 10) * 8.0 * kDegToRad, 0.0, 0.0, 0.0};
  p.lon = UtmZoneCentralMeridian(static_cast<int16_t>(entry.zone));
  TransverseMercator(1, 0.0, p.lon, kUtmScaleFactor, p, datum);
  if (!std::isfinite(p.y)) return false;
  southern = p.y < 0.0;
  northing = southern ? p.y + kUtmFalseNorthing : p.y;
  return true;
}

bool DecodeMgrsDigits(const char* line2, int precision, const DatumRecord& datum,
                      MgrsEntry& entry) {
  const int width = 5 - precision;
  entry.cellSize = std::pow(10.0, precision);
  entry.easting = (entry.column + 1) * kMgrsSquareMetres +
                  ReadDigitGroup(line2, 0, width) * entry.cellSize;
  double bandEdge = 0.0;
  bool southern = false;
  if (!BandEdgeNorthing(entry, datum, bandEdge, southern)) return false;
  double base = entry.row * kMgrsSquareMetres;
  while (base < bandEdge && bandEdge - base > kRowTolerance) base += kRowCycleMetres;
  entry.y = base + ReadDigitGroup(line2, width + 1, width) * entry.cellSize;
  if (southern) entry.y -= kUtmFalseNorthing;
  return true;
}

}  // namespace

void BuildUtmEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                   char* mask2, const DatumRecord& datum, const GridSettings& settings) {
  if (!FormatUtm(latitude, longitude, line1, line2, datum, settings) &&
      !FormatUtm(kStartLatitude, kStartLongitude, line1, line2, datum, settings)) {
    CopyLine(line1, kUtmStartLine1);
    CopyLine(line2, kUtmStartLine2);
  }
  CopyLine(mask1, kUtmMask1);
  CopyLine(mask2, kUtmMask2);
}

int ParseUtmEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                  const DatumRecord& datum, const GridSettings& settings) {
  if (!TextFitsMask(line1, kUtmMask1) || !TextFitsMask(line2, kUtmMask2)) return 0;
  const int zone = ParseZone(line1);
  if (zone == 0) return 0;
  const double easting = ReadDigitGroup(line1, 3, 6);
  double y = ReadDigitGroup(line2, 0, 7);
  if (settings.utmHemisphere == 1) y -= kUtmFalseNorthing;
  // The text names the metre square around (easting, y).
  const GridPosition centre{easting, y};
  const GridPosition southWest{easting - 0.5, y - 0.5};
  return FindCellPoint(zone, -1, centre, southWest, 1.0, kUtmCellInset, datum, latitude,
                       longitude)
             ? 1
             : 0;
}

void BuildMgrsEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                    char* mask2, const DatumRecord& datum, const GridSettings& settings) {
  if (!FormatMgrs(latitude, longitude, line1, line2, datum, settings)) {
    latitude = kStartLatitude;
    longitude = kStartLongitude;
    if (!FormatMgrs(latitude, longitude, line1, line2, datum, settings)) {
      MgrsCell start;
      start.zone = 1;
      start.band = 10;
      start.column = 4;
      start.row = MgrsRowOffset(datum, settings.mgrsStyle, 1);
      start.digits = 5 - ClampMgrsPrecision(settings.mgrsPrecision);
      WriteMgrsLines(start, line1, line2);
    }
  }
  CopyLine(mask1, kMgrsMask1);
  CopyLine(mask2, kMgrsMask2[ClampMgrsPrecision(settings.mgrsPrecision)]);
}

int ParseMgrsEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                   const DatumRecord& datum, const GridSettings& settings) {
  const int precision = ClampMgrsPrecision(settings.mgrsPrecision);
  if (!TextFitsMask(line1, kMgrsMask1) || !TextFitsMask(line2, kMgrsMask2[precision])) return 0;
  MgrsEntry entry;
  if (!DecodeMgrsLetters(line1, datum, settings.mgrsStyle, entry)) return 0;
  if (!DecodeMgrsDigits(line2, precision, datum, entry)) return 0;
  // The column and row follow from the cell; the zone and band must be those
  // of a point of it. The point returned lies just inside the south-west
  // corner, so that it is not on the cell's edge.
  const GridPosition southWest{entry.easting, entry.y};
  const GridPosition inside{entry.easting + kCellInset, entry.y + kCellInset};
  return FindCellPoint(entry.zone, entry.band, inside, southWest, entry.cellSize, kCellInset,
                       datum, latitude, longitude)
             ? 1
             : 0;
}

}  // namespace ostrel
