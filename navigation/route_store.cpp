/*
 * Holds the single, zero-initialised route table and hands out a mutable reference.
 */
#include "navigation/route_store.h"

namespace ostrel {
namespace {

RouteRecords routeRecords{};

}  // namespace

RouteRecords& GetRouteRecords() { return routeRecords; }

}  // namespace ostrel
