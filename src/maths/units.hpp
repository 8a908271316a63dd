#pragma once

// The epoch of the time argument and the units the computations convert
// between. Every value is exact in binary, so naming it changes no result.
namespace velorin::maths {

// Julian Day of the epoch the time argument counts from: 1899 December 31,
// 12 h universal time.
inline constexpr double kEpochJulianDay = 2415020.0;

// Days of a Julian century, the unit of the time argument.
inline constexpr double kDaysPerJulianCentury = 36525.0;

inline constexpr double kHoursPerDay = 24.0;

// Degrees of sidereal rotation per sidereal hour, and of longitude per hour of
// local time.
inline constexpr double kDegreesPerHour = 15.0;

inline constexpr double kDegreesPerTurn = 360.0;

inline constexpr double kArcsecondsPerDegree = 3600.0;

// Arcseconds in a whole turn.
inline constexpr double kArcsecondsPerTurn = kArcsecondsPerDegree * kDegreesPerTurn;

}  // namespace velorin::maths
