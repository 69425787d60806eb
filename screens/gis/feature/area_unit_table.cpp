#include "screens/gis/feature/area_unit_table.h"

#include "frame/settings/settings_store.h"
#include "frame/texts/text_ids.h"

namespace ostrel {

// Square metres to each unit: the international foot is 0.3048 m, the survey
// foot 1200/3937 m, an acre 43560 square feet of its foot, a statute mile
// 1609.344 m and a nautical mile 1852 m.
const AreaUnitRow AreaUnitTable[kAreaUnitRows] = {
    {text::kSqMeters, 1.0},
    {text::kHectares, 0.0001},
    {text::kSqKilometers, 0.000001},
    {text::kSqFeet, 10.76391041670972},
    {text::kSqSurveyFeet, 10.763867361111114},
    {text::kAcres, 0.00024710538146716527},
    {text::kSurveyAcres, 0.0002471043930466279},
    {text::kSqMiles, 0.00000038610215854244577},
    {text::kSqNautMiles, 0.0000002915533495981229},
};

const AreaUnitRow& AreaUnitRowAt(int32_t u) { return AreaUnitTable[u < 0 || u >= kAreaUnitRows ? 0 : u]; }

const AreaUnitRow& CurrentAreaUnit() { return AreaUnitRowAt(ReadSetting(setting::AreaUnit)); }

}  // namespace ostrel
