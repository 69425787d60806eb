// The lengths of the units of distance in metres, and the factors between
// them, each named once: every conversion of the program takes its factor
// from here. The single-precision paths take the float twins, which are the
// doubles rounded once.
#pragma once

namespace ostrel {

// The international foot and yard, the US survey foot (1200/3937 m), the
// statute mile and the nautical mile.
inline constexpr double kMetresPerFoot = 0.3048;
inline constexpr double kMetresPerYard = 0.9144;
inline constexpr double kMetresPerSurveyFoot = 1200.0 / 3937.0;
inline constexpr double kMetresPerStatuteMile = 1609.344;
inline constexpr double kMetresPerNauticalMile = 1852.0;
inline constexpr double kFeetPerStatuteMile = 5280.0;

// Feet per metre: 1 / 0.3048 and 1 / (1200/3937 m).
inline constexpr double kFeetPerMetre = 1.0 / ostrel::kMetresPerFoot;
inline constexpr double kSurveyFeetPerMetre = 1.0 / ostrel::kMetresPerSurveyFoot;

inline constexpr float kMetresPerFootFloat = static_cast<float>(ostrel::kMetresPerFoot);
inline constexpr float kMetresPerSurveyFootFloat = static_cast<float>(ostrel::kMetresPerSurveyFoot);
inline constexpr float kMetresPerStatuteMileFloat = static_cast<float>(ostrel::kMetresPerStatuteMile);
inline constexpr float kMetresPerNauticalMileFloat = static_cast<float>(ostrel::kMetresPerNauticalMile);
inline constexpr float kFeetPerMetreFloat = static_cast<float>(ostrel::kFeetPerMetre);
inline constexpr float kSurveyFeetPerMetreFloat = static_cast<float>(ostrel::kSurveyFeetPerMetre);

// Values of their own that a feature fixes, kept as they are:
// - the map attributes' nautical mile ("nm") is 1853 m, as the map files
//   define their length units;
inline constexpr double kAttributeMetresPerNauticalMile = 1853.0;
// - the scale bar's table quotes the large units per metre to six figures,
//   a little off the single-precision inverses of 1852 m and 1609.344 m;
inline constexpr float kScaleBarNauticalMilesPerMetre = 0.000539957f;
inline constexpr float kScaleBarStatuteMilesPerMetre = 0.000621371f;
// - the elevation profile snaps its axis to hundreds of survey feet with the
//   survey foot quoted to eight and ten figures.
inline constexpr double kProfileSurveyFeetPerMetre = 3.2808333;
inline constexpr double kProfileMetresPerSurveyFoot = 0.3048006096;

}  // namespace ostrel
