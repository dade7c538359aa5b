#pragma once
// How the sample level is drawn: every level object's prefab and the level scene's link prefabs get
// a mesh filter with a vertex-coloured mesh made here and a mesh renderer with one material of the
// built-in unlit vertex-colour shader; the main camera clears to the sky colour. One table gives each
// kind its colour and its depth in the world (the camera at z = -20 looks along +z, so a smaller z is
// nearer); a level object's mesh is moved by the level's root depth (the level object loader places
// the objects below a root at z = 3), a link's is not (links sit near z = 0). The player's pixel tests
// draw their reference from the same table. Main thread, with the object model started.
#include <cstddef>
#include <cstdint>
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
};

struct KindLook
{
    DrawnKind kind;
    uint8_t r, g, b;
    float depth;
};

// Vehicles nearest, then links and joints, then the zone and the ground.
constexpr KindLook kLooks[] = {
    {DrawnKind::Ground, 94, 72, 52, 0.4f},
    {DrawnKind::AnchoredJoint, 200, 40, 40, -0.3f},
    {DrawnKind::ArrivalZone, 120, 200, 120, 0.3f},
    {DrawnKind::Chassis, 230, 180, 30, -0.6f},
    {DrawnKind::Wheel, 30, 30, 30, -0.7f},
    {DrawnKind::Link, 150, 110, 70, -0.2f},
    {DrawnKind::RoadLink, 80, 80, 90, -0.2f},
};

constexpr uint8_t kSky[3] = {150, 200, 235};

constexpr const KindLook& LookOf(DrawnKind kind)
{
    return kLooks[static_cast<size_t>(kind)];
}

// Shapes in the object's own space (metres of the scene).
constexpr float kGroundWidth = 48.0f;
constexpr float kGroundHeight = 4.0f;
constexpr float kAnchorSide = 0.3f;
constexpr float kZoneSide = 6.0f;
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

// Gives the game object a mesh filter with the kind's mesh (made, adopted by objects and listed in
// assets) and a mesh renderer with the material.
void AddDrawing(GameObject& gameObject, DrawnKind kind, Object& material, MadeObjects& objects,
                std::vector<Object*>& assets);
} // namespace SampleDrawing
