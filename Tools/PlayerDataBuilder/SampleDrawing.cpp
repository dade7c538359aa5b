/*
 * Turns a drawn kind into a coloured mesh and attaches it to a game object. ShapeOf looks up the
 * kind's colour and depth and builds vertices and triangle indices through AddBox or AddPolygon;
 * AddDrawing copies that shape into a Mesh, then adds the filter and renderer that show it.
 * Nothing is cached, so each call to AddDrawing makes a mesh of its own.
 */
#include "Tools/PlayerDataBuilder/SampleDrawing.h"

#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Math/ColorRGBA32.h"
#include "Runtime/Renderers/MeshFilter.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <cmath>

namespace SampleDrawing
{
// LocalDepth subtracts this constant and the loader's root adds its own depth back, so a mismatch
// would shift level objects against the links; it stops the build instead.
static_assert(kLevelRootDepth == Brenvik::LevelObjectLoader::kRootZ, "the table's level depth is the loader's");

namespace
{
float LocalDepth(const KindLook& look)
{
    return IsLevelObject(look.kind) ? look.depth - kLevelRootDepth : look.depth;
}

// Clockwise as the camera sees it: the engine culls the other side.
void AddBox(Shape& shape, const KindLook& look, float left, float bottom, float right, float top)
{
    // Indices are offset by the vertices already present, so a shape can be put together from
    // several calls.
    const uint32_t first = static_cast<uint32_t>(shape.vertices.size());
    for (const auto& corner : {std::pair{left, bottom}, std::pair{right, bottom}, std::pair{right, top},
                               std::pair{left, top}})
        shape.vertices.push_back({corner.first, corner.second, LocalDepth(look), look.r, look.g, look.b, 255});
    // The corners run anticlockwise from the bottom left, so each triangle takes them in reverse:
    // bottom left, top right, bottom right, then bottom left, top left, top right.
    for (uint32_t index : {0u, 2u, 1u, 0u, 3u, 2u})
        shape.indices.push_back(first + index);
}

// A fan around the centre, clockwise as the camera sees it like the boxes (the front faces).
void AddPolygon(Shape& shape, const KindLook& look, float radius, int32_t sides)
{
    const uint32_t centre = static_cast<uint32_t>(shape.vertices.size());
    shape.vertices.push_back({0.0f, 0.0f, LocalDepth(look), look.r, look.g, look.b, 255});
    constexpr double kTwoPi = 6.283185307179586;
    for (int32_t i = 0; i < sides; ++i)
    {
        // With 16 sides the step is 22.5 degrees: rim point 0 lies at (radius, 0) and point 4 at
        // (0, radius).
        const double angle = kTwoPi * i / sides;
        shape.vertices.push_back({static_cast<float>(radius * std::cos(angle)), static_cast<float>(radius * std::sin(angle)),
                                  LocalDepth(look), look.r, look.g, look.b, 255});
    }
    for (int32_t i = 0; i < sides; ++i)
    {
        shape.indices.push_back(centre);
        // The next rim point goes before the current one because the rim runs anticlockwise. The
        // remainder closes the fan: for i = 15 of 16 it gives 0, the first rim point. A wheel thus
        // has 17 vertices and 48 indices.
        shape.indices.push_back(centre + 1 + static_cast<uint32_t>((i + 1) % sides));
        shape.indices.push_back(centre + 1 + static_cast<uint32_t>(i));
    }
}
} // namespace

Shape ShapeOf(DrawnKind kind)
{
    // The table is indexed by the kind's enum value, so its rows must stay in the order of the
    // enum.
    const KindLook& look = LookOf(kind);
    Shape shape;
    // There is no default case: a new kind without a case here would yield an empty shape.
    switch (kind)
    {
    case DrawnKind::Ground:
        AddBox(shape, look, -0.5f * kGroundWidth, -0.5f * kGroundHeight, 0.5f * kGroundWidth, 0.5f * kGroundHeight);
        break;
    case DrawnKind::AnchoredJoint:
        AddBox(shape, look, -0.5f * kAnchorSide, -0.5f * kAnchorSide, 0.5f * kAnchorSide, 0.5f * kAnchorSide);
        break;
    case DrawnKind::ArrivalZone:
        AddBox(shape, look, -0.5f * kZoneSide, -0.5f * kZoneSide, 0.5f * kZoneSide, 0.5f * kZoneSide);
        break;
    case DrawnKind::Marker:
        AddBox(shape, look, -0.5f * kMarkerSide, -0.5f * kMarkerSide, 0.5f * kMarkerSide, 0.5f * kMarkerSide);
        break;
    case DrawnKind::Chassis:
        AddBox(shape, look, -0.5f * kChassisWidth, -0.5f * kChassisHeight, 0.5f * kChassisWidth, 0.5f * kChassisHeight);
        break;
    case DrawnKind::Wheel:
        AddPolygon(shape, look, kWheelRadius, kWheelSides);
        break;
    case DrawnKind::Link:
    case DrawnKind::RoadLink:
        AddBox(shape, look, 0.0f, -0.5f * kLinkThickness, 1.0f, 0.5f * kLinkThickness);
        break;
    }
    return shape;
}

void AddDrawing(GameObject& gameObject, DrawnKind kind, const Materials& materials, MadeObjects& objects,
                std::vector<Object*>& assets)
{
    const Shape shape = ShapeOf(kind);
    Mesh& mesh = objects.Make<Mesh>();
    mesh.SetName(gameObject.GetName());
    std::vector<Vector3f> positions;
    std::vector<ColorRGBA32> colours;
    for (const Vertex& vertex : shape.vertices)
    {
        positions.push_back(Vector3f(vertex.x, vertex.y, vertex.z));
        colours.push_back(ColorRGBA32(vertex.r, vertex.g, vertex.b, vertex.a));
    }
    mesh.SetVertices(positions.data(), positions.size());
    // Four normalised bytes per vertex, matching the r, g, b, a bytes of ColorRGBA32.
    mesh.SetChannel(VertexAttribute::Color, {static_cast<uint8_t>(VertexFormat::UNorm8), 4}, colours.data(),
                    colours.size());
    if (IsLit(kind))
    {
        // One normal for each vertex, pointing at the camera, which looks along +z.
        const std::vector<Vector3f> normals(positions.size(), Vector3f(0.0f, 0.0f, -1.0f));
        mesh.SetNormals(normals.data(), normals.size());
    }
    mesh.SetIndices(shape.indices.data(), shape.indices.size(), 0, MeshTopology::Triangles);
    mesh.RecalculateBounds();
    assets.push_back(&mesh);
    // Both components must be on the object before the queries below, whose results are used
    // without a null check.
    AddComponentByName(gameObject, "MeshFilter");
    AddComponentByName(gameObject, "MeshRenderer");
    gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(&mesh);
    // The lit array has a slot for each row of the look table and is indexed by kind, so a lit
    // kind needs its own slot filled.
    Object* material = IsLit(kind) ? materials.lit[static_cast<size_t>(kind)] : materials.unlit;
    if (IsVehiclePart(kind) && materials.vehicle != nullptr)
        material = materials.vehicle;
    gameObject.QueryComponent<MeshRenderer>()->SetMaterial(static_cast<Material*>(material), 0);
}
} // namespace SampleDrawing
