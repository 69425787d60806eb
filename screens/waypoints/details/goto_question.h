// The Goto command of the waypoint, search and result lists: the question
// (unless the caller says not to ask), the Goto itself through the navigation
// engine (navigation/guidance/goto_from_list.h), and the list screen's page
// key handed on so that the navigation pages come back.
#pragma once

namespace ostrel {
namespace gui {
class GuiWidget;
}

// screen: the list screen the command came from (owner of the question, and
// closed afterwards unless keepScreen). name, latitude and longitude (radians
// in the primary datum) describe waypoint 1003 when w is 1003; a caller that
// holds a WGS 84 map position converts it to the primary datum first. Result
// 1 when the Goto was asked for, 0 when the user said no.
int AskGotoFromList(gui::GuiWidget* screen, int w, const char* name, double latitude, double longitude,
                    bool noQuestion, bool keepScreen);

}  // namespace ostrel
