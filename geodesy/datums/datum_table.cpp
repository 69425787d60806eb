/*
 * Builds the datum records at compile time, one line of parameters per datum, and serves them by
 * index. Row turns the readable columns into the stored form, so the table is written with 1/f
 * while its users get f. GetDatum copies a record out, turns to UserDatumStore for the user index
 * and falls back to WGS 84 for an index out of range. DatumTableEntry and GetDatumName look only
 * at the constant table, so they never show what was stored as a user datum.
 */
#include "geodesy/datums/datum_table.h"

#include <array>
#include <cstring>

#include "geodesy/datums/user_datum_store.h"

namespace ostrel {
namespace {

// Makes one table record from the columns. The name parameter binds only to an array of six
// characters, five plus the NUL, so a literal of any other length does not compile; that is why
// short names carry blanks, as in "CAPE ".
constexpr DatumRecord Row(const char (&name)[6], double a, double inverseFlattening, double dx,
                          double dy, double dz, double rx, double ry, double rz, double scalePpm,
                          uint32_t mask) {
  // The empty braces zero the whole record, which leaves the last three name bytes NUL and the
  // field zero at 0 without further assignments.
  DatumRecord r{};
  for (int i = 0; i < kDatumNameLength; ++i) r.name[i] = name[i];
  // The column holds 1/f and the record f: 298.257223563 becomes about 0.00335281. The column must
  // not be 0, as a division by zero is no constant expression and the table would not compile.
  r.flattening = 1.0 / inverseFlattening;
  r.semiMajorAxis = a;
  // The shifts keep their sign and unit. HelmertWgs84ToDatum adds them, so the 8 in the NAD27 row
  // moves X by +8 m on the way from WGS 84 to the datum.
  r.dx = dx;
  r.dy = dy;
  r.dz = dz;
  // The rotations stay in arc-seconds here; MakeHelmert multiplies them by kArcSecondToRad, so a
  // row given in radians would be converted twice.
  r.rx = rx;
  r.ry = ry;
  r.rz = rz;
  // Kept as parts per million. MakeHelmert forms 1 + scalePpm * 1e-6, so the -8.3 of GERMA gives a
  // factor of 0.9999917.
  r.scalePpm = scalePpm;
  // One bit per MGRS style: 7 sets bits 0 to 2, 6 leaves bit 0 clear and 4 sets bit 2 alone.
  r.mgrsLetteringMask = mask;
  return r;
}

// Columns: name, a (m), 1/f, dx dy dz (m), rx ry rz (arc-seconds), scale
// (ppm), MGRS lettering mask. WGS 84 to the datum, coordinate frame.
// The shifts of GHANA (Leigon), SIERR (Sierra Leone 1968), VOIRO (Voirol
// 1875) and WGS72 are the published NIMA/EPSG transformations to WGS 84
// turned round into this direction (WGS72: dz 4.5 m, rz 0.554" and 0.2263
// ppm in the position-vector convention). A shift holds only on the
// ellipsoid its transformation was defined on, so these rows take that
// ellipsoid: Clarke 1880 (RGS) for Leigon and Sierra Leone 1968, Clarke
// 1880 (IGN) for Voirol 1875.
constexpr std::array<DatumRecord, kDatumCount> kDatumTable = {{
    Row("WGS84", 6378137, 298.257223563,  0, 0, 0,  0, 0, 0,  0, 7),  // 0
    Row("NAD27", 6378206.4, 294.9786982,  8, -160, -176,  0, 0, 0,  0, 6),  // 1
    Row("NAD83", 6378137, 298.257222101,  0, 0, 0,  0, 0, 0,  0, 7),  // 2
    Row("ADIND", 6378249.145, 293.465,  162, 12, -206,  0, 0, 0,  0, 6),  // 3
    Row("ALASK", 6378206.4, 294.9786982,  5, -135, -172,  0, 0, 0,  0, 6),  // 4
    Row("ARC50", 6378249.145, 293.465,  143, 90, 294,  0, 0, 0,  0, 6),  // 5
    Row("ARC60", 6378249.145, 293.465,  160, 8, 300,  0, 0, 0,  0, 6),  // 6
    Row("ASTRO", 6378388, 297,  104, 129, -239,  0, 0, 0,  0, 7),  // 7
    Row("AUS66", 6378160, 298.25,  133, 48, -148,  0, 0, 0,  0, 7),  // 8
    Row("AUS84", 6378160, 298.25,  117.763, 51.51, -139.061,  0.292, 0.443, 0.277,  0.191, 7),  // 9
    Row("BOGOT", 6378388, 297,  -307, -304, 318,  0, 0, 0,  0, 7),  // 10
    Row("BUKIT", 6377397.155, 299.15281285,  384, -664, 48,  0, 0, 0,  0, 4),  // 11
    Row("CAMPO", 6378388, 297,  148, -136, -90,  0, 0, 0,  0, 7),  // 12
    Row("CANAD", 6378206.4, 294.9786982,  10, -158, -187,  0, 0, 0,  0, 6),  // 13
    Row("CAPE ", 6378249.145, 293.465,  136, 108, 292,  0, 0, 0,  0, 6),  // 14
    Row("CARTH", 6378249.145, 293.465,  266.112, -7.984, -443.699,  0, 0, 0,  0, 6),  // 15
    Row("CENAM", 6378206.4, 294.9786982,  6, -127, -192,  0, 0, 0,  0, 6),  // 16
    Row("CHATH", 6378388, 297,  -175, 38, -113,  0, 0, 0,  0, 7),  // 17
    Row("CHUAA", 6378388, 297,  134, -229, 29,  0, 0, 0,  0, 7),  // 18
    Row("CORRE", 6378388, 297,  206, -172, 6,  0, 0, 0,  0, 7),  // 19
    Row("CYPRU", 6378388, 297,  104, 101, 140,  0, 0, 0,  0, 7),  // 20
    Row("DJAKA", 6377397.155, 299.15281285,  377, -681, 50,  0, 0, 0,  0, 4),  // 21
    Row("EGYPT", 6378388, 297,  130, 117, 151,  0, 0, 0,  0, 7),  // 22
    Row("EUROP", 6378388, 297,  87, 98, 121,  0, 0, 0,  0, 7),  // 23
    Row("EUR50", 6378388, 297,  87, 96, 120,  0, 0, 0,  0, 7),  // 24
    Row("EUR79", 6378388, 297,  86, 98, 119,  0, 0, 0,  0, 7),  // 25
    Row("FRENC", 6378249.2, 293.466021294,  168, 60, -320,  0, 0, 0,  0, 6),  // 26
    Row("GANDA", 6378388, 297,  133, 321, -50,  0, 0, 0,  0, 7),  // 27
    Row("GEO49", 6378388, 297,  -84, 22, -209,  0, 0, 0,  0, 7),  // 28
    Row("GERMA", 6377397.155, 299.15281285,  -582, -105, -414,  1.04, 0.35, -3.08,  -8.3, 4),  // 29
    Row("GHANA", 6378249.145, 293.465,  130, -29, -364,  0, 0, 0,  0, 7),  // 30 Leigon
    Row("GRB36", 6377563.396, 299.3249646,  -375, 111, -431,  0, 0, 0,  0, 7),  // 31
    Row("GUAM ", 6378206.4, 294.9786982,  100, 248, -259,  0, 0, 0,  0, 7),  // 32
    Row("GUNSG", 6377397.155, 299.15281285,  403, -684, -41,  0, 0, 0,  0, 4),  // 33
    Row("GUNSR", 6377397.155, 299.15281285,  0, 0, 0,  0, 0, 0,  0, 4),  // 34
    Row("HAWAI", 6378206.4, 294.9786982,  -89, 279, 183,  0, 0, 0,  0, 7),  // 35
    Row("HERAT", 6378388, 297,  333, 222, -114,  0, 0, 0,  0, 7),  // 36
    Row("HJORS", 6378388, 297,  73, -46, 86,  0, 0, 0,  0, 7),  // 37
    Row("HUTZU", 6378388, 297,  634, 549, 201,  0, 0, 0,  0, 7),  // 38
    Row("INDIA", 6377276.34518, 300.8017,  -289, -734, -257,  0, 0, 0,  0, 7),  // 39
    Row("IRAN ", 6378388, 297,  117, 132, 164,  0, 0, 0,  0, 7),  // 40
    Row("IRELA", 6377340.189, 299.3249646,  -506, 122, -611,  0, 0, 0,  0, 7),  // 41
    Row("KAUAI", 6378206.4, 294.9786982,  -45, 290, 172,  0, 0, 0,  0, 7),  // 42
    Row("KERTA", 6377304.063, 300.8017,  11, -851, -5,  0, 0, 0,  0, 7),  // 43
    Row("KKJ  ", 6378388, 297,  90.7, 106.1, 119.2,  4.09, 0.218, -1.05,  -1.37, 7),  // 44
    Row("LIBER", 6378249.145, 293.465,  90, -40, -88,  0, 0, 0,  0, 6),  // 45
    Row("LUZON", 6378206.4, 294.9786982,  133, 77, 51,  0, 0, 0,  0, 7),  // 46
    Row("MASSA", 6377397.155, 299.15281285,  -639, -405, -60,  0, 0, 0,  0, 4),  // 47
    Row("MAUI ", 6378206.4, 294.9786982,  -65, 290, 190,  0, 0, 0,  0, 7),  // 48
    Row("MERCH", 6378249.145, 293.465,  -31, -146, -47,  0, 0, 0,  0, 6),  // 49
    Row("MINNA", 6378249.145, 293.465,  92, 93, -122,  0, 0, 0,  0, 6),  // 50
    Row("MONTJ", 6377397.155, 299.15281285,  0, 0, 0,  0, 0, 0,  0, 4),  // 51
    Row("NAHRW", 6378249.145, 293.465,  247, 148, -369,  0, 0, 0,  0, 6),  // 52
    Row("OAHU ", 6378206.4, 294.9786982,  -56, 284, 181,  0, 0, 0,  0, 7),  // 53
    Row("OEGYP", 6378200, 298.3,  130, -110, 13,  0, 0, 0,  0, 7),  // 54
    Row("OHAWA", 6378206.4, 294.9786982,  -61, 285, 181,  0, 0, 0,  0, 7),  // 55
    Row("OMAN ", 6378249.145, 293.465,  346, 1, -224,  0, 0, 0,  0, 6),  // 56
    Row("PITCA", 6378388, 297,  -185, -165, -42,  0, 0, 0,  0, 7),  // 57
    Row("QATAR", 6378388, 297,  128, 283, -22,  0, 0, 0,  0, 7),  // 58
    Row("QORNO", 6378388, 297,  -164, -138, 189,  0, 0, 0,  0, 7),  // 59
    Row("RT90 ", 6377397.155, 299.15281285,  -419.3836, -99.3335, -591.3451,  0.850389, 1.817277, -7.862238,  0.99496, 4),  // 60
    Row("SAM56", 6378388, 297,  288, -175, 375,  0, 0, 0,  0, 7),  // 61
    Row("SAM69", 6378160, 298.25,  57, -1, 41,  0, 0, 0,  0, 7),  // 62
    Row("SCHWA", 6377397.155, 299.15281285,  -616, -97, 251,  0, 0, 0,  0, 7),  // 63
    Row("SICIL", 6378388, 297,  97, 88, 135,  0, 0, 0,  0, 7),  // 64
    Row("SIERR", 6378249.145, 293.465,  88, -4, -101,  0, 0, 0,  0, 6),  // 65 Sierra Leone 1968
    Row("SWISS", 6377397.155, 299.15281285,  -660.077, -13.551, -369.344,  -0.804816, -0.577692, -0.952236,  -5.66, 4),  // 66
    Row("TANAN", 6378388, 297,  189, 242, 91,  0, 0, 0,  0, 7),  // 67
    Row("THAI ", 6377276.34518, 300.8017,  -214, -836, -303,  0, 0, 0,  0, 7),  // 68
    Row("TIMBA", 6377276.34518, 300.8017,  689, -691, 46,  0, 0, 0,  0, 7),  // 69
    Row("TOKYO", 6377397.155, 299.15281285,  148, -507, -685,  0, 0, 0,  0, 4),  // 70
    Row("USER ", 6378137, 298.257223563,  0, 0, 0,  0, 0, 0,  0, 7),  // 71
    Row("VOIRO", 6378249.2, 293.466021294,  73, 247, -227,  0, 0, 0,  0, 6),  // 72 Voirol 1875
    Row("WGS72", 6378135, 298.26,  0, 0, -4.5,  0, 0, 0.554,  -0.2263, 7),  // 73
    Row("YACAR", 6378388, 297,  155, -171, -37,  0, 0, 0,  0, 7),  // 74
    Row("ZANDE", 6378388, 297,  265, -120, 358,  0, 0, 0,  0, 7),  // 75
}};

// The index is signed, so the lower bound needs its own test. 71 passes too: the user datum counts
// as a valid index.
bool IsDatumIndex(int16_t index) { return index >= 0 && index < kDatumCount; }

}  // namespace

// Does no range check, so the caller must keep to the valid indexes. The reference points into the
// constant table and stays valid for the whole run.
const DatumRecord& DatumTableEntry(int16_t index) { return kDatumTable[index]; }

// Fills record on every path, whatever it returns. Index 71 with selector 0 gives user datum 2 and
// returns 1; index 76 gives WGS 84 and returns 0.
int GetDatum(DatumRecord& record, uint8_t userSelector, int16_t index) {
  if (!IsDatumIndex(index)) {
    record = kDatumTable[kWgs84DatumIndex];
    return 0;
  }
  // This test has to come before the table copy: entry 71 is only a placeholder with the WGS 84
  // parameters, and copying it would silently ignore the stored user datum.
  if (index == kUserDatumIndex) {
    // The selector is reduced to 1 or 2 here, so 0, 2 and 255 all pick user datum 2. Get returns a
    // copy, so a later Put does not change the caller's record.
    record = UserDatumStore::Get(userSelector == 1 ? 1 : 2);
    return 1;
  }
  // A whole copy, which the caller may alter without touching the table.
  record = kDatumTable[index];
  return 1;
}

// The text buffer needs room for five characters, and the caller adds a NUL if it wants a C
// string. Index 71 gives "USER " from the table, not the USER1 or USER2 held in the store.
int GetDatumName(char* text, int16_t index) {
  if (!IsDatumIndex(index)) return 0;
  // Trailing blanks are copied as part of the name, so "KKJ  " keeps its two.
  std::memcpy(text, kDatumTable[index].name, kDatumNameLength);
  return 1;
}

}  // namespace ostrel
