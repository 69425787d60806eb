// The route memberships of the waypoint slots, one word per slot, in memory
// only: bit r (0..19) while route r passes through the waypoint, 0x100000
// while it is the start or destination of the Goto, 0x200000 while it is a
// backtrack point. A waypoint with any bit set cannot be deleted. The words
// are rebuilt at start-up from the routes and are read and changed under
// GlobalDataLock.
#pragma once
#include <cstdint>

namespace ostrel {

using RouteMembership = uint32_t;

constexpr RouteMembership kGotoMembership = 0x100000;
constexpr RouteMembership kBacktrackMembership = 0x200000;

constexpr RouteMembership RouteMembershipBit(int route) { return RouteMembership{1} << route; }

// The word of slot i; 0 for an index outside 0..1007.
RouteMembership GetRouteMembership(int i);
// Sets or clears bits in the word of slot i; other indices are ignored.
void SetRouteMembership(int i, RouteMembership bits);
void ClearRouteMembership(int i, RouteMembership bits);
// Every word 0.
void ClearAllRouteMemberships();

}  // namespace ostrel
