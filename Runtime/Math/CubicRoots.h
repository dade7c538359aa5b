#pragma once
// Real roots of a cubic, for the extremum search of integrated polynomial curves. Pure function.

// Roots of a t^3 + b t^2 + c t + d = 0 into roots[0..count-1]; returns the count (0 to 3). With
// three real roots the first is the largest. |a| < 0.0001 solves the quadratic instead.
int CubicRoots(double a, double b, double c, double d, float roots[3]);
