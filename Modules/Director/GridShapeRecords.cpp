/*
 * Defines the cell shapes as records that view constant point arrays without owning them. The
 * arrays have static storage, so the spans stay valid for the whole run.
 */
#include "Modules/Director/GridShapeRecords.h"

#include <array>

namespace
{
// Clockwise from the origin, with y up.
const std::array<Vector3f, 4> kSquarePoints = {{{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}};
const std::array<Vector3f, 6> kHexagonPoints = {{{0.0f, 0.5f, 0.0f},
                                                 {0.5f, 0.25f, 0.0f},
                                                 {0.5f, -0.25f, 0.0f},
                                                 {0.0f, -0.5f, 0.0f},
                                                 {-0.5f, -0.25f, 0.0f},
                                                 {-0.5f, 0.25f, 0.0f}}};
// It stands on the origin: x runs from -0.5 to 0.5 and y from 0 to 1.
const std::array<Vector3f, 4> kDiamondPoints = {{{0.0f, 0.0f, 0.0f}, {-0.5f, 0.5f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.5f, 0.5f, 0.0f}}};
} // namespace

namespace GridShapeRecords
{
const GridShapeRecord kRectangle{kSquarePoints, Vector3f(0.5f, 0.5f, 0.5f)};
const GridShapeRecord kHexagon{kHexagonPoints, Vector3f(0.0f, 0.0f, 0.0f)};
const GridShapeRecord kIsometric{kDiamondPoints, Vector3f(0.5f, 0.5f, 0.5f)};
// Views the same array as kIsometric, so a change to the points alters both.
const GridShapeRecord kIsometricZAsY{kDiamondPoints, Vector3f(0.5f, 0.5f, 0.5f)};
} // namespace GridShapeRecords
