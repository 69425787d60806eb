// A source field's domain written back with its layer: a menu's coded
// values, a range or a glob, where the output's format keeps domains.
#pragma once

#include <string>

#include "desktop/export/job_origin.h"

class GDALDataset;
class GDALDriver;

namespace ostrel::desktop {

// Adds the field's domain to the dataset unless it has one of the name or
// the driver keeps no domains.
void AddFieldDomain(GDALDriver& driver, GDALDataset& dataset, const OriginField& field);
// What the field's domain held, for a note that it is lost (", the range
// 1 to 9"...); empty for none.
std::string FieldDomainWhat(const OriginField& field);

}  // namespace ostrel::desktop
