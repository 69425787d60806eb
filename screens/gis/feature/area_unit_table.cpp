#include "screens/gis/feature/area_unit_table.h"

#include "frame/settings/settings_store.h"

namespace ostrel {

// Square metres to each unit: the international foot is 0.3048 m, the survey
// foot 1200/3937 m, an acre 43560 square feet of its foot, a statute mile
// 1609.344 m and a nautical mile 1852 m.
const AreaUnitRow AreaUnitTable[kAreaUnitRows] = {
    {862, 1.0},                          // sq. meters
    {864, 0.0001},                       // hectares
    {863, 0.000001},                     // sq. kilometers
    {860, 10.76391041670972},            // sq. feet
    {858, 10.763867361111114},           // sq. survey feet
    {861, 0.00024710538146716527},      // acres
    {859, 0.0002471043930466279},       // survey acres
    {857, 0.00000038610215854244577},   // sq. miles
    {856, 0.0000002915533495981229},    // sq. naut. miles
};

const AreaUnitRow& AreaUnitRowAt(int32_t u) { return AreaUnitTable[u < 0 || u >= kAreaUnitRows ? 0 : u]; }

const AreaUnitRow& CurrentAreaUnit() { return AreaUnitRowAt(ReadSetting(setting::AreaUnit)); }

}  // namespace ostrel
