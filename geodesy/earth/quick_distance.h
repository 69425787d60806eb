// QuickDistance: an approximate distance for sorting lists and for map
// decisions, on a sphere of radius 6371000 m with sines and cosines of whole
// degrees from the table. Below ten degrees of latitude and longitude apart
// (the longitude difference taken the short way round, across the 180th
// meridian where that is shorter) it is the planar (equirectangular)
// distance; beyond, the spherical law of cosines. Not for navigation.
#pragma once

namespace ostrel {

// Radians in, metres out.
float QuickDistance(double lat1, double lon1, double lat2, double lon2);

}  // namespace ostrel
