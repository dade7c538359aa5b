#pragma once
// Box2D keeps its asserts, and a NaN or infinite value reaching a world ends in one of them (or spreads
// through every body it touches), so every value script code hands the layer is checked first.
#include <initializer_list>

namespace GamePhysics
{
// True, after logging one error naming the operation, when any of the values is NaN or infinite.
bool RefuseNonFinite(const char* operation, std::initializer_list<float> values);
// Logs one error: the operation and why it was refused; nothing changed.
void ReportRefusal(const char* operation, const char* reason);
} // namespace GamePhysics
