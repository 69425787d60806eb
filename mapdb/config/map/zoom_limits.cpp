/*
 * Holds one changeable copy of each zoom-limit table for the whole process, returned by reference,
 * so an edit stays visible to later callers until the matching reset.
 */
#include "mapdb/config/map/zoom_limits.h"

namespace ostrel {
namespace {

constexpr ZoomLimitTable kFirstBuiltIn = {9, 8, 7, 7, 7};
constexpr ZoomLimitTable kSecondBuiltIn = {11, 10, 10, 10, 10};

}  // namespace

ZoomLimitTable& GetFirstZoomLimitTable() {
  static ZoomLimitTable table = kFirstBuiltIn;
  return table;
}

ZoomLimitTable& GetSecondZoomLimitTable() {
  static ZoomLimitTable table = kSecondBuiltIn;
  return table;
}

void ResetZoomLimitTable() { GetFirstZoomLimitTable() = kFirstBuiltIn; }

void ResetSecondZoomLimitTable() { GetSecondZoomLimitTable() = kSecondBuiltIn; }

}  // namespace ostrel
