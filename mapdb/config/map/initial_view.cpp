/*
 * Keeps one shared rectangle, reset in place so references to it stay valid.
 */
#include "mapdb/config/map/initial_view.h"

namespace ostrel {
namespace {
InitialView gInitialView;
}  // namespace

InitialView& InitialViewRect() { return gInitialView; }

void ResetInitialView() { gInitialView = InitialView(); }

}  // namespace ostrel
