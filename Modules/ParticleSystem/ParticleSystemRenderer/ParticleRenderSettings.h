#pragma once
// The particle renderer's setting enumerations, shared by the renderer component and the geometry
// job that reads a copy of its settings.
#include <cstdint>

// How each particle is drawn; stored as a UInt16.
enum class ParticleRenderMode : uint16_t
{
    Billboard = 0,
    StretchedBillboard = 1,
    HorizontalBillboard = 2,
    VerticalBillboard = 3,
    Mesh = 4,
    None = 5, // nothing is drawn
};

// The order particles are drawn in; stored as a UInt16.
enum class ParticleSortMode : uint16_t
{
    None = 0,
    ByDistance = 1,
    OldestInFront = 2,
    YoungestInFront = 3,
};

// What billboards and meshes are aligned to; stored as an int.
enum class ParticleRenderAlignment : int32_t
{
    View = 0,
    World = 1,
    Local = 2,
    Facing = 3,
    Velocity = 4,
};

// How the particles meet sprite masks; stored as an int.
enum class ParticleMaskInteraction : int32_t
{
    None = 0,
    VisibleInsideMask = 1,
    VisibleOutsideMask = 2,
};
