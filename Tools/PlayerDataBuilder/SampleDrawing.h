#pragma once
// How the sample level is drawn: every level object's prefab and the level scene's links get a mesh
// filter with a vertex-coloured mesh and a mesh renderer with the built-in unlit vertex-colour
// material, but the ground, lit by the level's one directional light over flat ambient through a
// "Diffuse" material of its colour. One table gives each kind its colour and its depth (the camera at
// z = -20 looks along +z); a level object's mesh is moved by the level's root depth (z = 3), a link's
// is not. The player's pixel tests draw their reference from the same table and light.
// Main thread, with the object model started.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

class GameObject;
class MadeObjects;
class Object;
class Shader;

namespace SampleDrawing
{
enum class DrawnKind
{
    Ground,
    AnchoredJoint,
    ArrivalZone,
    Chassis,
    Wheel,
    Link,
    RoadLink,
    // The arrival zone's child "Marker", which the zone's animator pulses.
    Marker,
};

struct KindLook
{
    DrawnKind kind;
    uint8_t r, g, b;
    float depth;
};

// Vehicles nearest, then links and joints, then the zone's marker, the zone and the ground.
constexpr KindLook kLooks[] = {
    {DrawnKind::Ground, 94, 72, 52, 0.4f},
    {DrawnKind::AnchoredJoint, 200, 40, 40, -0.3f},
    {DrawnKind::ArrivalZone, 120, 200, 120, 0.3f},
    {DrawnKind::Chassis, 230, 180, 30, -0.6f},
    {DrawnKind::Wheel, 30, 30, 30, -0.7f},
    {DrawnKind::Link, 150, 110, 70, -0.2f},
    {DrawnKind::RoadLink, 80, 80, 90, -0.2f},
    {DrawnKind::Marker, 40, 120, 60, 0.25f},
};

constexpr uint8_t kSky[3] = {150, 200, 235};

constexpr const KindLook& LookOf(DrawnKind kind)
{
    return kLooks[static_cast<size_t>(kind)];
}

// The level's light: white, intensity 1, pointing into the scene from the upper left, over flat ambient.
constexpr float kLightDirection[3] = {0.3f, -0.4f, 0.866f}; // normalised where used
constexpr float kAmbient = 0.5f;

// Whether the kind is drawn lit (its meshes face the camera: normal (0, 0, -1)).
constexpr bool IsLit(DrawnKind kind)
{
    return kind == DrawnKind::Ground;
}

struct Rgb8
{
    uint8_t r, g, b;
};

// The table's colour as the lit material draws it facing the camera: albedo x (ambient + N.L),
// rounded to 8 bits.
inline Rgb8 LitColourOf(DrawnKind kind)
{
    const float length = std::sqrt(kLightDirection[0] * kLightDirection[0] + kLightDirection[1] * kLightDirection[1] +
                                   kLightDirection[2] * kLightDirection[2]);
    // N = (0, 0, -1) against the direction towards the light.
    const float cosine = std::fmax(0.0f, kLightDirection[2] / length);
    auto lit = [cosine](uint8_t albedo) {
        return static_cast<uint8_t>(std::fmin(255.0f, std::round(albedo * (kAmbient + cosine))));
    };
    const KindLook& look = LookOf(kind);
    return {lit(look.r), lit(look.g), lit(look.b)};
}

// The colour a kind shows on the frames: lit or the table's.
inline Rgb8 DrawnColourOf(DrawnKind kind)
{
    return IsLit(kind) ? LitColourOf(kind) : Rgb8{LookOf(kind).r, LookOf(kind).g, LookOf(kind).b};
}

// Shapes in the object's own space (metres of the scene).
constexpr float kGroundWidth = 48.0f;
constexpr float kGroundHeight = 4.0f;
constexpr float kAnchorSide = 0.3f;
constexpr float kZoneSide = 6.0f;
// The marker at the zone's middle; its scale (and with it its depth) follows the zone's animator.
constexpr float kMarkerSide = 2.0f;
constexpr float kChassisWidth = 1.6f;
constexpr float kChassisHeight = 0.4f;
constexpr float kWheelRadius = 0.3f;
constexpr int32_t kWheelSides = 16;
// A link's quad runs from its first joint (x 0) to x 1, which the link's x scale stretches to its
// length, and is as thick as the road's deck.
constexpr float kLinkThickness = 0.1f;

struct Vertex
{
    float x, y, z;
    uint8_t r, g, b, a;
};

struct Shape
{
    std::vector<Vertex> vertices;
    std::vector<uint32_t> indices; // triangles
};

// The depth of the root the level object loader places the level objects below.
constexpr float kLevelRootDepth = 3.0f;

// Whether the kind is a level object (below the level's root) rather than a link.
constexpr bool IsLevelObject(DrawnKind kind)
{
    return kind != DrawnKind::Link && kind != DrawnKind::RoadLink;
}

// The kind's shape in its object's own space, in the table's colour, at the table's depth once placed.
Shape ShapeOf(DrawnKind kind);

// The unlit vertex-colour material every kind but the lit ones draws with, and the lit ones' own.
struct Materials
{
    Object* unlit = nullptr;
    Object* lit[std::size(kLooks)] = {};
    // The vehicles' parts (the unlit one where null): drawn after the particles' queue, so that the
    // arrival effect, which has no depth test, never shows over a vehicle that passes in front of it.
    Object* vehicle = nullptr;
};

// The parts of a vehicle.
constexpr bool IsVehiclePart(DrawnKind kind)
{
    return kind == DrawnKind::Chassis || kind == DrawnKind::Wheel;
}

// Gives the game object a mesh filter with the kind's mesh (made, adopted by objects and listed in
// assets; lit kinds with their normals) and a mesh renderer with the kind's material.
void AddDrawing(GameObject& gameObject, DrawnKind kind, const Materials& materials, MadeObjects& objects,
                std::vector<Object*>& assets);
} // namespace SampleDrawing
