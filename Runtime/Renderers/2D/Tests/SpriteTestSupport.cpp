/*
 * Builds the input of the sprite tests and reads meshes back into plain vectors. The sheet and the
 * sprites are fixture objects made through MakeLoose, while the test mesh is filled by hand from
 * formulas a test can recompute. The two readers go the other way over the same kind of buffers,
 * so makers and readers must agree on one layout: channel 0 for positions, channel 4 for UV0 and
 * 16-bit indices.
 */
#include "Runtime/Renderers/2D/Tests/SpriteTestSupport.h"

#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"

#include <cstring>

// Vertex i of a channel starts at the channel's offset plus i strides, whatever lies between two
// vertices. Eight bytes are two floats, so a position's z is left out. A mesh with no vertex
// memory gives an empty list.
std::vector<SpriteMeshVertex> ReadSpriteMesh(const SharedMeshData& data)
{
    std::vector<SpriteMeshVertex> vertices;
    const VertexData& v = data.m_VertexData;
    if (v.GetData() == nullptr)
        return vertices;
    for (uint32_t i = 0; i < v.GetVertexCount(); ++i)
    {
        SpriteMeshVertex vertex;
        std::memcpy(&vertex.position, v.GetData() + v.GetChannelOffset(0) + i * v.GetChannelStride(0), 8);
        if (v.HasChannel(VertexAttribute::UV0))
            std::memcpy(&vertex.uv, v.GetData() + v.GetChannelOffset(4) + i * v.GetChannelStride(4), 8);
        vertices.push_back(vertex);
    }
    return vertices;
}

std::vector<uint16_t> ReadSpriteIndices(const SharedMeshData& data)
{
    // The index buffer is sized in bytes, two per index: 12 bytes give 6 indices.
    std::vector<uint16_t> indices(data.m_IndexBuffer.size() / 2);
    if (!indices.empty())
        std::memcpy(indices.data(), data.m_IndexBuffer.data(), indices.size() * 2);
    return indices;
}

SharedMeshData* MakeSpriteTestMesh(uint32_t vertexCount, uint32_t indexCount)
{
    SharedMeshData* mesh = SharedMeshData::Create(kMemSprites);
    mesh->m_VertexData.Resize(vertexCount, ChannelBit(VertexAttribute::Position) | ChannelBit(VertexAttribute::UV0), 0,
                              kDefaultChannelOrder, kDefaultChannelFormats);
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        const float position[3] = {static_cast<float>(i), static_cast<float>(i) * 2.0f, 0.0f};
        const float uv[2] = {0.25f * static_cast<float>(i), 0.5f};
        std::memcpy(mesh->m_VertexData.GetData() + mesh->m_VertexData.GetChannelOffset(0) +
                        i * mesh->m_VertexData.GetChannelStride(0),
                    position, sizeof(position));
        std::memcpy(mesh->m_VertexData.GetData() + mesh->m_VertexData.GetChannelOffset(4) +
                        i * mesh->m_VertexData.GetChannelStride(4),
                    uv, sizeof(uv));
    }
    mesh->m_IndexBuffer.resize_initialized(static_cast<size_t>(indexCount) * 2, 0);
    for (uint32_t k = 0; k < indexCount; ++k)
    {
        // With any indices to write, the vertex count must be above zero, or the modulo divides by
        // zero. Four vertices and 6 indices give 0, 1, 2, 3, 0, 1.
        const uint16_t index = static_cast<uint16_t>(k % vertexCount);
        std::memcpy(mesh->m_IndexBuffer.data() + 2 * k, &index, 2);
    }
    // One sub-mesh spans both buffers, so its counts must stay equal to the sizes set above.
    SubMesh subMesh;
    subMesh.indexCount = indexCount;
    subMesh.vertexCount = vertexCount;
    mesh->m_SubMeshes.push_back(subMesh);
    return mesh;
}

dynamic_array<SecondarySpriteTexture> MakeSecondaryTextures(std::initializer_list<std::pair<const char*, Texture2D*>> entries)
{
    dynamic_array<SecondarySpriteTexture> list(kMemTempAlloc);
    for (const auto& [name, texture] : entries)
    {
        SecondarySpriteTexture& entry = list.emplace_back();
        entry.name = name;
        entry.texture = PPtr<Texture2D>(texture);
    }
    return list;
}

Texture2D& SpriteTest::MakeSheet()
{
    Texture2D& texture = MakeLoose<Texture2D>();
    texture.SetName("SpriteSheet");
    EXPECT_TRUE(texture.InitTexture(kSheetSize, kSheetSize, kTexFormatRGBA32, 0, 1, 1));
    SharedTextureData* data = texture.GetTextureDataForWrite();
    static const uint8_t kCells[4][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    for (int32_t y = 0; y < kSheetSize; ++y)
        for (int32_t x = 0; x < kSheetSize; ++x)
        {
            // Texel (40, 10) lies in cell 1 + 2 * 0 = 1, the green one; 40 % 32 = 8 is below 16,
            // so it gets the halved colour (0, 127, 0).
            const int32_t cell = (x / 32) + 2 * (y / 32);
            const bool darker = (x % 32) < 16;
            uint8_t* pixel = data->GetData() + (static_cast<size_t>(y) * kSheetSize + x) * 4;
            for (int c = 0; c < 3; ++c)
                pixel[c] = static_cast<uint8_t>(darker ? kCells[cell][c] / 2 : kCells[cell][c]);
            pixel[3] = 255;
        }
    return texture;
}

Sprite& SpriteTest::MakeSprite(Texture2D* texture, const Rectf& rect, const Vector2f& pivot, float pixelsPerUnit,
                               const Vector4f& border)
{
    Sprite& sprite = MakeLoose<Sprite>();
    // The sprite is awakened as an object created from code before Initialize gives it its
    // texture, rectangle and border.
    sprite.AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite.Initialize(texture, rect, pivot, pixelsPerUnit, 0, SpriteMeshType::FullRect, border);
    return sprite;
}
