/*
 * Collects immediate-mode vertices: Begin opens an empty list, AddVertex appends a copy of the
 * current values, and End drops the list, so the vertices must be read before it. Normal, colour
 * and coordinates carry over between primitives until Reset.
 */
#include "Runtime/GfxDevice/GfxDeviceImmediateState.h"

void GfxDeviceImmediateState::Reset()
{
    m_Current = ImmediateVertexData{{}, {}, {1.0f, 1.0f, 1.0f, 1.0f}, {}};
    m_Vertices.clear();
    m_Building = false;
    m_ChannelMask = 0;
    m_Type = GfxPrimitiveType::Triangles;
}

void GfxDeviceImmediateState::Begin(GfxPrimitiveType type, uint32_t channelMask)
{
    m_Vertices.clear();
    m_Type = type;
    m_ChannelMask = channelMask;
    m_Building = true;
}

void GfxDeviceImmediateState::SetTexCoord(int32_t unit, const Vector3f& coords)
{
    // Units outside 0 to 3 are ignored.
    if (unit >= 0 && unit < kTexCoordUnits)
        m_Current.texCoords[unit] = coords;
}

void GfxDeviceImmediateState::SetAllTexCoords(const Vector3f& coords)
{
    for (Vector3f& texCoord : m_Current.texCoords)
        texCoord = coords;
}

void GfxDeviceImmediateState::AddVertex(const Vector3f& position)
{
    if (!m_Building)
        return;
    m_Current.position = position;
    m_Vertices.push_back(m_Current);
}

void GfxDeviceImmediateState::End()
{
    m_Vertices.clear();
    m_Building = false;
}
