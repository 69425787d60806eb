// The records a job made from a GIS source holds for each of the source's
// features, as the job engine leaves a finished feature: its entry record,
// the import's own records (job_origin.h), a value record per attribute, a
// block record, its geometry. Written by the import, and again by a refresh
// for what the office changed since.
#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "desktop/import/import_source.h"
#include "gis/job/attribute_values.h"
#include "gis/job/job_document.h"
#include "gis/job/job_file_stream.h"

namespace ostrel::desktop {

// A tagged-value record of the text; false when it does not fit one.
bool WriteTagged(const std::string& text, JobFileStream& stream);

// A value record of the definition's kind; a null value takes the
// definition's default (the device has no null), and the export gives the
// null back while the value stays as it was.
std::unique_ptr<AttributeValue> ValueRecord(const ImportValue& value, const AttributeDefinition& definition);

// The geometry records of parts of a layer's kind (none for no parts).
bool WriteGeometry(FeatureGeometryKind kind, const std::vector<std::vector<Vertex>>& parts, JobFileStream& stream);

// The feature's records, its entry record selecting `id` (a new entry when
// `id` is the document's count).
bool WriteFeature(const JobDocument& document, const ImportLayer& layer, uint16_t typeIndex, uint16_t id,
                  const ImportFeature& feature, JobFileStream& stream);

// The job as the device loads it: `features` features there, and room to
// log. False with the reason.
bool LoadsOnTheDevice(const std::filesystem::path& file, size_t features, std::string& reason);

}  // namespace ostrel::desktop
