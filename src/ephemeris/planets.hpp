#pragma once

#include "ephemeris/body_slots.hpp"
#include "ephemeris/real_stream.hpp"
#include "text/text.hpp"

namespace velorin::ephemeris {

// The Sun and the planets Mercury to Pluto from Keplerian elements that are
// quadratic in `centuries` (Julian centuries from JD 2415020.0), with the
// periodic corrections of Jupiter to Pluto.
//
// For each BodyIndex b from firstBody to lastBody in increasing order, takes
// b's 16 element values (and for b >= 9 its correction groups) from `stream`
// and writes, in `bodies`:
//   longitude[b]      geocentric ecliptic longitude, degrees, 0 <= value < 360
//   latitude[b]       geocentric ecliptic latitude, degrees
//   longitudeText[b]  the sign-mode long text of the longitude
//   latitudeText[b]   the short text of the latitude
//   retroText[b]      "retro" when the body moves backwards, else 5 blanks
// Body 1 (the Sun, from the Earth's orbit) also writes `earth`, which the
// planets read: a cycle makes one call (1, 13), or (1, 1) before (6, 13). The
// Sun takes 16 stream values, Mercury to Pluto 377, in that order. Bodies 2 to
// 5 have no elements and are passed over; indices outside 1 to 13 are ignored.
// The bodies of one call are computed side by side, each step for all of them
// before the next, and every body takes exactly the steps it would alone.
void computeBodies(int firstBody, int lastBody, double centuries, RealStream& stream,
                   const text::SignTable& signs, EarthState& earth, BodySlots& bodies);

}  // namespace velorin::ephemeris
