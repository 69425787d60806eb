// The data-collection key's action (key 9 of the navigation pages and the
// map): by the job's state it opens the Welcome screen (no job), the
// logging screen of the open feature, resumes the feature the user went to
// (a logged feature or the next grid point), opens the New Feature list, or
// asks whether to close the job. Nothing in reference-station mode.
#pragma once
#include "platform/gui/core/gui_widget.h"

namespace ostrel {

// Non-zero when it did nothing (reference-station mode, or a goto feature
// that cannot be resumed); the caller is the owner of its boxes.
int OpenDataCollection(gui::GuiWidget* caller);

}  // namespace ostrel
