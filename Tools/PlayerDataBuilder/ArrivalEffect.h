#pragma once
// The sample level's arrival effect: a child "Arrival Effect" of the arrival zone whose particle system
// sends green particles up from a cone at the zone's middle, from the level's load on, looping; they
// slow under a downward force, circle the middle, spin, shrink and fade to nothing. One
// table holds its settings, read by the data builder and by the tests that check what the effect's
// particles may do. Its renderer draws view-aligned billboards sorted by distance with the material
// it is given. Main thread, with the object model started.
#include <cstdint>

class GameObject;
class Material;
class ParticleSystem;

namespace ArrivalEffect
{
constexpr const char* kObjectName = "Arrival Effect";

struct Range
{
    float min, max;
};

struct Settings
{
    float cycleSeconds;
    int32_t maxParticles;
    uint32_t seed;
    Range lifetime; // seconds
    Range speed;    // metres a second
    Range size;     // metres
    uint8_t firstGreen[3], secondGreen[3];
    float gravityModifier;
    float ratePerSecond;
    int32_t burstAtCycleStart;
    float coneRadius;
    float coneAngle;    // degrees
    float sizeAtEnd;    // size over lifetime: from 1 at birth to this at the end, on a straight curve
    float forceY;       // force over lifetime, world space, metres a second squared
    float orbitAboutUp; // velocity over lifetime, about the effect's up axis, radians a second
};

constexpr Settings kSettings = {
    2.0f,                 // a 2 s cycle, looping, played on awake
    200,                  // particles at most
    20261230,             // a fixed seed
    {1.5f, 2.5f},         // lifetime
    {2.0f, 4.0f},         // speed
    {0.2f, 0.4f},         // size
    {40, 160, 60},        // between a dark green
    {150, 235, 120},      // and a light one
    0.0f,                 // no gravity
    20.0f,                // a second
    30,                   // at the start of each cycle
    1.5f,                 // cone radius
    20.0f,                // cone angle
    0.2f,                 // they shrink to a fifth
    -3.0f,                // and are pulled down
    1.0f,                 // while they circle the zone's middle
};

// Gives the system the table's settings (World space, the cone shape, the rate and burst, size,
// colour, force, velocity and rotation over lifetime) and
// stops it, clearing its particles, and plays it again: its timeline restarts with the table's seed
// (the play does nothing while its game object is inactive in the hierarchy).
void Configure(ParticleSystem& system);

// Adds the child "Arrival Effect" (its z axis turned to the world's up) with a configured particle
// system and its renderer (drawing with the material, none without one) to the zone; the child is the
// zone's to destroy.
GameObject& AddTo(GameObject& zone, Material* material = nullptr);
} // namespace ArrivalEffect
