#pragma once
// The grid module's constant cell shapes, defined during static start-up beside the director module and
// read by nothing here: each a list of points (z is 0) and one offset vector. Its message,
// "OnGridDimensionsChanged", is declared with the engine's messages (Runtime/BaseClasses/MessageIdentifiers.h).
#include "Runtime/Math/Vector3f.h"

#include <span>

struct GridShapeRecord
{
    std::span<const Vector3f> points;
    Vector3f offset;
};

namespace GridShapeRecords
{
// The corners of the unit square.
extern const GridShapeRecord kRectangle;
// A hexagon of width 1 and height 1 around the origin.
extern const GridShapeRecord kHexagon;
// A diamond, for isometric cells.
extern const GridShapeRecord kIsometric;
// The same diamond, for isometric cells sorted by height.
extern const GridShapeRecord kIsometricZAsY;
} // namespace GridShapeRecords
