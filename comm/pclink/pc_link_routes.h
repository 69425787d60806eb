// The PC link's route exchange: RTE sentences of the stored routes, the
// reader of received RTE sentences (also the route lines of ".QVW" files)
// that builds a route over several sentences, and the DRT delete request.
// Results are the dispatcher's reply codes.
#pragma once

#include "comm/pclink/pc_link_state.h"

namespace ostrel {

// The header of a received RTE sentence: total, number, type and the
// two-digit route number (1..20).
inline constexpr const char kRouteSentenceReadFormat[] = "%d%d%c%02d";

// Sends route 0..19 as L / 2 + 1 sentences of its L legs, each waiting for
// its acknowledgement: 0, or 3 when a send fails or the route is not in use.
int SendRoute(int route, PcLinkState& state);

// Sends every route in use: 2, or 4 when a send fails (the PC then gets no
// end reply).
int SendRoutes(PcLinkState& state);

// A route being received over several RTE sentences.
struct RouteReception {
  int route = -1;          // 0..19 while a route is under construction
  int total = 0;           // sentences announced
  int nextNumber = 0;      // the sentence expected next
  int previousPoint = -1;  // waypoint slot of the last point read
  int legs = 0;
};

// Reads one RTE sentence's fields (the text after "$PZTLRTE,") into the
// PC link's own reception: sentence 1 replaces the route, later ones continue
// it in order, the last commits it with its first leg active. 0, or 3 when
// the sentence is malformed, out of order or names an unknown waypoint (the
// route under construction is then dropped; a malformed header deletes
// nothing stored).
int ParseRteSentence(const char* fields);
// The same into another reception (a ".QVW" file has its own).
int ParseRteSentence(const char* fields, RouteReception& reception);

// Drops the reception's route under construction, if any, and ends it.
void ResetRouteReception(RouteReception& reception);
void ResetRouteReception();

// Reads a DRT sentence's fields: the route index 0..19. 0 when that route
// was in use and is deleted, else 3.
int DeleteRouteSentence(const char* fields);

}  // namespace ostrel
