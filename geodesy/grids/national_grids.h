// The national grids: British (OSGB), Irish, Swiss, Swedish, Finnish uniform,
// German Gauss-Krueger and French Lambert. Each has a converter (position ->
// two text lines), an entry builder (starting texts and edit masks) and a
// parser (edited texts -> position), following the contracts of grid_types.h.
// All but the Swiss grid project on the ellipsoid of the datum passed in; the
// Swiss grid uses its fixed projection and ignores the datum.
#pragma once

#include "geodesy/grids/grid_types.h"

namespace ostrel {

int FormatOsgbGrid(double latitude, double longitude, char* line1, char* line2,
                   const DatumRecord& datum, const GridSettings& settings);
int FormatIrishGrid(double latitude, double longitude, char* line1, char* line2,
                    const DatumRecord& datum, const GridSettings& settings);
int FormatSwissGrid(double latitude, double longitude, char* line1, char* line2,
                    const DatumRecord& datum, const GridSettings& settings);
int FormatSwedishGrid(double latitude, double longitude, char* line1, char* line2,
                      const DatumRecord& datum, const GridSettings& settings);
int FormatFinnishGrid(double latitude, double longitude, char* line1, char* line2,
                      const DatumRecord& datum, const GridSettings& settings);
int FormatGermanGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord& datum, const GridSettings& settings);
int FormatFrenchGrid(double latitude, double longitude, char* line1, char* line2,
                     const DatumRecord& datum, const GridSettings& settings);

void BuildOsgbEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                    char* mask2, const DatumRecord& datum, const GridSettings& settings);
void BuildIrishEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                     char* mask2, const DatumRecord& datum, const GridSettings& settings);
void BuildSwissEntry(double& latitude, double& longitude, char* line1, char* line2, char* mask1,
                     char* mask2, const DatumRecord& datum, const GridSettings& settings);
void BuildSwedishEntry(double& latitude, double& longitude, char* line1, char* line2,
                       char* mask1, char* mask2, const DatumRecord& datum,
                       const GridSettings& settings);
void BuildFinnishEntry(double& latitude, double& longitude, char* line1, char* line2,
                       char* mask1, char* mask2, const DatumRecord& datum,
                       const GridSettings& settings);
void BuildGermanEntry(double& latitude, double& longitude, char* line1, char* line2,
                      char* mask1, char* mask2, const DatumRecord& datum,
                      const GridSettings& settings);
void BuildFrenchEntry(double& latitude, double& longitude, char* line1, char* line2,
                      char* mask1, char* mask2, const DatumRecord& datum,
                      const GridSettings& settings);

int ParseOsgbEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                   const DatumRecord& datum, const GridSettings& settings);
int ParseIrishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                    const DatumRecord& datum, const GridSettings& settings);
int ParseSwissEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                    const DatumRecord& datum, const GridSettings& settings);
int ParseSwedishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                      const DatumRecord& datum, const GridSettings& settings);
int ParseFinnishEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                      const DatumRecord& datum, const GridSettings& settings);
int ParseGermanEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                     const DatumRecord& datum, const GridSettings& settings);
int ParseFrenchEntry(double& latitude, double& longitude, const char* line1, const char* line2,
                     const DatumRecord& datum, const GridSettings& settings);

// The 5 x 5 square letters of the British and Irish grids, row by row from
// the south, columns from the west (index = 5 row + column).
constexpr char kSquareLetterTable[] = "VWXYZQRSTULMNOPFGHJKABCDE";

// 1 and the letter's column and row in kSquareLetterTable; 0 when absent.
int LocateSquareLetter(char letter, int& column, int& row);

}  // namespace ostrel
