// The pump of window-system messages into the kit: the kit queue calls it
// whenever it runs empty, so the desktop's execute loop is the program's only
// message loop. It takes one message (waiting for it): a quit becomes the
// kit's quit message (type 19) addressed to the desktop; anything else is
// dispatched to its window procedure.
#pragma once

namespace ostrel {

// True: input may come again (the kit loop keeps waiting).
bool PumpWin32Message();

}  // namespace ostrel
