#pragma once
// Mesh (class ID 43): the engine's geometry asset. It keeps only what the game's scripts read and
// write: vertex positions and per-vertex colours (four floats each), both on the CPU and always readable.
// Indices, sub-meshes, the other channels, bounds, device buffers, skinning data and the asset file form
// come with drawing; until then nothing is drawn and the serialized form is the two arrays (which is
// what cloning copies). A mesh made as a filter's own copy records that filter's instance ID, so the
// filter hands the same copy out again.
//
// Threads: main thread.
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class MeshFilter;

class Mesh final : public NamedObject
{
    QUARN_DECLARE_OBJECT(Mesh, NamedObject)
    // NamedObject's fields, "m_Vertices" ("vector" of "Vector3f"), then "m_Colors" ("vector" of
    // "ColorRGBA"; empty when the mesh has no colour channel). Colours read for another number of
    // vertices are dropped with an error.
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    Mesh(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    // A new, registered, empty mesh with the name.
    static Mesh* CreateMesh(const char* name);
    // The filter's own copy of the mesh (the mesh itself when the filter owns it already); with no mesh, a
    // new empty one named after the filter. Outside play mode it logs that the copy leaks, and copies.
    static Mesh* InstantiateForFilter(Mesh* mesh, MeshFilter& filter);

    int32_t GetVertexCount() const { return static_cast<int32_t>(m_Vertices.size()); }
    const dynamic_array<Vector3f>& GetVertices() const { return m_Vertices; }
    // A new count keeps the colour channel: new vertices are white, removed ones lose theirs.
    void SetVertices(const Vector3f* vertices, size_t count);

    bool HasColors() const { return !m_Colors.empty(); }
    // One colour per vertex; empty without a colour channel.
    const dynamic_array<ColorRGBAf>& GetColors() const { return m_Colors; }
    // No colours (null or 0) removes the channel; a count other than the vertex count is refused with
    // an error and changes nothing.
    void SetColors(const ColorRGBAf* colors, size_t count);

    // The filter whose own copy this is (instance ID), 0 for none.
    int32_t GetOwnerFilterID() const { return m_OwnerFilterID; }
    void SetOwnerFilterID(int32_t filterID) { m_OwnerFilterID = filterID; }

protected:
    ~Mesh() override = default;

private:
    dynamic_array<Vector3f> m_Vertices{kMemVertexData};
    dynamic_array<ColorRGBAf> m_Colors{kMemVertexData};
    int32_t m_OwnerFilterID = 0;
};
