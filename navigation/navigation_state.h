// The start-up check of the navigation state (current fix block, fix
// history, track ring). So far it checks nothing: the stores keep what
// MEMORY.DAT gave them.
#pragma once

namespace ostrel {

void InitNavigationState(int mode);

}  // namespace ostrel
