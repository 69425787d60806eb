// Grid features and the feature goto. A grid feature type lays out columns
// x rows point features at its spacing, turned by its heading, starting at
// the current position; the user then walks the grid point by point in a
// serpentine order with a goto to each. Any logged feature, or the map
// view's position, can be the target of a goto as well.
//
// Each operation takes the job model lock; all run on the GUI thread.
#pragma once
#include <cstdint>
#include <string>

#include "geodesy/datums/ecef.h"

namespace ostrel {

struct EcefOffset {
  double dx;
  double dy;
  double dz;
};

// A local east, north, up step (metres) as an earth-centred offset at a
// geodetic latitude and longitude (radians).
EcefOffset LocalToEcefOffset(double latitude, double longitude, double east, double north, double up);
// A WGS 84 position (its earth-centred point, and its latitude and
// longitude in radians) moved by a local east and north step (metres): the
// step made an earth-centred offset at the position and converted back. The
// grid's points are laid out by it.
void StepWgs84Position(EcefPoint& ecef, double& latitude, double& longitude, double east, double north);

// Feature type t is a grid whose points fit the job: columns x rows x the
// bytes a point charges stay below 4,980,000 - the record memory counter,
// and the entry array has room for every point.
bool CanCreateGridFeatures(int typeIndex);
// Lays out the grid's points around the current fix, each written to the
// job file with its default values and its vertex, then reopens the first
// point as the open feature and starts the walk there. False (nothing
// created) when logging is stopped, t is not a grid type, there is no fix
// or the grid does not fit.
bool CreateGridFeatures(int typeIndex);
// Ends any feature goto and starts one to the next grid point not yet
// visited, walking the rows in a serpentine order and wrapping once to the
// first point.
void GotoNextGridPoint();

// A goto to PickedFeature when it is a point, else to the map view's
// position, through waypoint 1006 named after the feature type ("Map Pos"
// when there is none).
void GotoSelectedFeature();
// Ends the feature goto: the goto, waypoints 1003 and 1006, GotoFeature and
// the arrival alarms.
void ClearFeatureGoto();
// Whether a goto to a job feature is pending (GotoFeature is set); then
// `typeName` gets the name of that feature's type (empty when the type is
// unknown).
bool GetPendingGotoFeatureType(std::string& typeName);

}  // namespace ostrel
