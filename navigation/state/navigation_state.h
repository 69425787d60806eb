// The start-up check of the navigation state (current fix block, fix
// history, track log, velocity and trip statistics): InitNavigationState,
// declared with the fix pipeline.
#pragma once

#include "navigation/track/fix_pipeline.h"
