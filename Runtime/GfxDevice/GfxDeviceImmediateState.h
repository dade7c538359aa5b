#pragma once
// The immediate-mode state a device owns: the current normal, colour and texture coordinates, and
// the vertices of the primitive being built between ImmediateBegin and ImmediateEnd. Used on the
// thread that owns the device.
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/ColorRGBAf.h"
#include "Runtime/Math/Vector3f.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

struct ImmediateVertexData
{
    Vector3f position;
    Vector3f normal;
    ColorRGBAf color;
    Vector3f texCoords[4];
};

class GfxDeviceImmediateState
{
public:
    static constexpr int32_t kTexCoordUnits = 4;

    explicit GfxDeviceImmediateState(MemLabelId label) : m_Vertices(label) {}

    // Back to no primitive, white, zero normal and coordinates (InvalidateState).
    void Reset();
    void Begin(GfxPrimitiveType type, uint32_t channelMask);
    void SetNormal(const Vector3f& normal) { m_Current.normal = normal; }
    void SetColor(const ColorRGBAf& color) { m_Current.color = color; }
    void SetTexCoord(int32_t unit, const Vector3f& coords);
    void SetAllTexCoords(const Vector3f& coords);
    // Emits a vertex with the current values; nothing outside Begin/End.
    void AddVertex(const Vector3f& position);
    bool IsBuilding() const { return m_Building; }
    GfxPrimitiveType GetType() const { return m_Type; }
    uint32_t GetChannelMask() const { return m_ChannelMask; }
    // The vertices of the primitive being built (the device draws them at ImmediateEnd).
    const dynamic_array<ImmediateVertexData>& GetVertices() const { return m_Vertices; }
    // Ends the primitive and forgets its vertices.
    void End();

private:
    ImmediateVertexData m_Current{{}, {}, {1.0f, 1.0f, 1.0f, 1.0f}, {}};
    dynamic_array<ImmediateVertexData> m_Vertices;
    GfxPrimitiveType m_Type = GfxPrimitiveType::Triangles;
    uint32_t m_ChannelMask = 0;
    bool m_Building = false;
};
