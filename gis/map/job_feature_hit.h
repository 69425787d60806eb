// The hit test of the open job's features under a map image point for the
// cursor's identification: PickedFeature and PickedFeatureIndex of the job
// state. Distances are measured in job vertex units; the tolerance is what
// 4 pixels across the view's diagonal amount to at the point. A point
// within the tolerance wins over any line; among lines the last one hit in
// entry order wins. Hidden feature types and parts out of view are never
// hit. GUI thread; the job model lock is held while the entries are walked.
#pragma once
#include <cstdint>
#include <string>

#include "gis/job/geometry_records.h"

namespace ostrel {

// Sets the picked feature (null and -1 when nothing is hit). A repeated
// test at the same point of the same view finds the previous result again
// without searching, unless the job's entries or the types' visibility
// changed in between.
void HitTestJobFeature(int32_t x, int32_t y);
// Whether a feature is picked; then typeName gets the name of its type
// (empty when the type is unknown).
bool GetPickedFeatureType(std::string& typeName);
// Both: the hit test at the point, then the picked feature's type name (the
// map cursor's identification).
bool IdentifyJobFeatureAt(int32_t x, int32_t y, std::string& typeName);

// The vertex under a map image point (vertex_conversion.h units).
Vertex ScreenToVertex(int32_t x, int32_t y);
// Whether the part passes within the tolerance t of p: one of its vertices
// within t (Manhattan distance), or one of its segments within t / 2.
bool HitTestPolyline(const LineGeometryRecord& part, Vertex p, int64_t t);
// The same for any line or area part of a multi-part geometry.
bool HitTestMultiPart(const MultiPartGeometry& geometry, Vertex p, int64_t t);

}  // namespace ostrel
