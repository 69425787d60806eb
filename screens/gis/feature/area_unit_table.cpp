#include "screens/gis/feature/area_unit_table.h"

#include "frame/base/unit_lengths.h"
#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"

namespace ostrel {

// Square metres to each unit: an acre is 43560 square feet of its foot. The
// survey acre keeps its value as written (the survey foot squared over 43560
// rounds one bit apart).
const AreaUnitRow AreaUnitTable[kAreaUnitRows] = {
    {text::kSqMeters, 1.0},
    {text::kHectares, 0.0001},
    {text::kSqKilometers, 0.000001},
    {text::kSqFeet, kFeetPerMetre * kFeetPerMetre},
    {text::kSqSurveyFeet, kSurveyFeetPerMetre * kSurveyFeetPerMetre},
    {text::kAcres, kFeetPerMetre * kFeetPerMetre / 43560},
    {text::kSurveyAcres, 0.0002471043930466279},
    {text::kSqMiles, (1 / kMetresPerStatuteMile) * (1 / kMetresPerStatuteMile)},
    {text::kSqNautMiles, (1 / kMetresPerNauticalMile) * (1 / kMetresPerNauticalMile)},
};

const AreaUnitRow& AreaUnitRowAt(int32_t u) { return AreaUnitTable[u < 0 || u >= kAreaUnitRows ? 0 : u]; }

const AreaUnitRow& CurrentAreaUnit() { return AreaUnitRowAt(ReadSetting(setting::AreaUnit)); }

}  // namespace ostrel
