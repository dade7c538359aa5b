#pragma once
// Helpers of the mesh tests: a null device that hands out one declaration object per distinct
// layout and keeps the layouts it was asked for, and small meshes built through the mesh's own
// operations.
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <cstring>
#include <memory>
#include <vector>

// Component format codes, short for the tables.
inline constexpr uint8_t kF32 = static_cast<uint8_t>(VertexFormat::Float32);
inline constexpr uint8_t kF16 = static_cast<uint8_t>(VertexFormat::Float16);
inline constexpr uint8_t kU8 = static_cast<uint8_t>(VertexFormat::UNorm8);
inline constexpr uint8_t kS8 = static_cast<uint8_t>(VertexFormat::SNorm8);
inline constexpr uint8_t kU16 = static_cast<uint8_t>(VertexFormat::UNorm16);

class DeclarationRecordingDevice : public GfxDeviceNull
{
public:
    struct Declaration : VertexDeclaration
    {
        explicit Declaration(const VertexChannelsInfo& info) : VertexDeclaration(info), channels(info) {}
        VertexChannelsInfo channels;
    };

    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++requests;
        for (const std::unique_ptr<Declaration>& made : declarations)
            if (made->channels == channels)
                return made.get();
        declarations.push_back(std::make_unique<Declaration>(channels));
        return declarations.back().get();
    }

    // Counted, as a freed buffer's memory may hold the next one.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override
    {
        ++createdBuffers;
        return GfxDeviceNull::CreateBuffer(desc);
    }

    int requests = 0;
    int createdBuffers = 0;
    std::vector<std::unique_ptr<Declaration>> declarations;
};

// A triangle fan of count quads' worth of positions (x = index) with the given indices.
inline void FillMesh(Mesh& mesh, uint32_t vertexCount, const std::vector<uint32_t>& indices, MeshTopology topology)
{
    std::vector<Vector3f> positions;
    for (uint32_t i = 0; i < vertexCount; ++i)
        positions.push_back(Vector3f(static_cast<float>(i), static_cast<float>(i % 2), 0));
    mesh.SetVertices(positions.data(), positions.size());
    mesh.SetIndices(indices.data(), indices.size(), 0, topology);
}

// The device bytes of a null-device buffer.
inline std::vector<uint8_t> BufferBytes(const GfxBuffer* buffer)
{
    const auto& bytes = static_cast<const GfxDeviceNull::Buffer*>(buffer)->GetBytes();
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

inline std::vector<uint16_t> AsIndices16(const std::vector<uint8_t>& bytes)
{
    std::vector<uint16_t> indices(bytes.size() / 2);
    std::memcpy(indices.data(), bytes.data(), indices.size() * 2);
    return indices;
}
