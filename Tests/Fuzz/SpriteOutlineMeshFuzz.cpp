// Tight and polygon sprite meshes from texture pixels and outlines from outside: the alpha of a small
// texture traced, simplified, decimated, clipped and triangulated through Sprite::Initialize (or a given
// outline clipped by Clipper and triangulated), with the fallback physics shape traced or taken from the
// mesh's boundary. Checks that nothing crashes or hangs whatever the pixels, rectangle, pivot, extrude,
// detail and outline points are (NaN, infinities, huge, repeated, self-crossing); that the mesh passes
// the drawing checks with 16-bit indices below its vertex count in whole triangles; and that every
// generated vertex lies inside the sprite's pixel window.
//
// Input: width - 1 and height - 1 bytes (1 to 64 pixels each), options byte (bit 0 polygon sprite, bit
// 1 a given outline, bit 2 the fallback physics shape, bit 3 pixels the CPU cannot read, bit 4 the
// full-rectangle mesh type), extrude byte, detail byte (255 automatic, else 0 to 1 in 254 steps), the
// rectangle's x and y (signed bytes) and width and height bytes, the pivot's x and y bytes (-0.5 to
// 1.5), then one alpha byte a pixel, row after row (zeros past the end); with a given outline, the rest
// is its points as little-endian float pairs, up to 256, a NaN x starting a new path.
#include "Runtime/Renderers/2D/Common/Sprite.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Startup/EngineStartup.h"
#include "Tests/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace SpriteOutlineMeshFuzz
{
constexpr uint32_t kMaximumOutlinePoints = 256;
constexpr float kPixelsPerUnit = 16.0f;

void InitializeOnce()
{
    static bool s_Initialized = false;
    if (s_Initialized)
        return;
    s_Initialized = true;
    RunStartup(StartupStage::ObjectModel);
}

void CheckSprite(const Sprite& sprite)
{
    const SpriteRenderData& data = sprite.GetRenderData();
    const SharedMeshData& mesh = data.GetSharedData();
    FUZZ_CHECK(data.FindMeshFault() == nullptr);
    FUZZ_CHECK(mesh.m_IndexFormat == IndexFormat::UInt16);
    FUZZ_CHECK(mesh.m_SubMeshes.size() == 1);
    const uint32_t vertexCount = mesh.m_VertexData.GetVertexCount();
    FUZZ_CHECK(vertexCount >= 3);
    FUZZ_CHECK(mesh.GetIndexCount() % 3 == 0);
    for (uint32_t i = 0; i < mesh.GetIndexCount(); ++i)
        FUZZ_CHECK(mesh.GetIndex(i) < vertexCount);
    // Positions are pixels about the pivot point over the pixels-per-unit; the window is the rectangle's
    // whole pixels (a rounded outline may sit half a pixel beyond them).
    const Rectf& rect = sprite.GetRect();
    const float windowWidth = std::ceil(rect.x + rect.width) - std::floor(rect.x);
    const float windowHeight = std::ceil(rect.y + rect.height) - std::floor(rect.y);
    const float pivotX = windowWidth * 0.5f + sprite.GetOffset().x - (rect.x - std::floor(rect.x));
    const float pivotY = windowHeight * 0.5f + sprite.GetOffset().y - (rect.y - std::floor(rect.y));
    const VertexData& vertices = mesh.m_VertexData;
    for (uint32_t i = 0; i < vertexCount; ++i)
    {
        float position[3];
        std::memcpy(position, vertices.GetData() + vertices.GetChannelOffset(0) + i * vertices.GetChannelStride(0),
                    sizeof(position));
        FUZZ_CHECK(std::isfinite(position[0]) && std::isfinite(position[1]) && position[2] == 0.0f);
        if ((data.settingsRaw & SpriteSettings::kTightMesh) == 0 || vertexCount == 4)
            continue; // the quad spans the rectangle itself
        const float x = position[0] * kPixelsPerUnit + pivotX;
        const float y = position[1] * kPixelsPerUnit + pivotY;
        FUZZ_CHECK(x >= -0.51f && x <= windowWidth + 0.51f);
        FUZZ_CHECK(y >= -0.51f && y <= windowHeight + 0.51f);
    }
    for (const dynamic_array<Vector2f>& path : sprite.GetPhysicsShape())
        for (const Vector2f& p : path)
            FUZZ_CHECK(std::isfinite(p.x) && std::isfinite(p.y));
}
} // namespace SpriteOutlineMeshFuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace SpriteOutlineMeshFuzz;
    InitializeOnce();
    FuzzInput input(data, size);
    const int32_t width = 1 + input.Byte() % 64;
    const int32_t height = 1 + input.Byte() % 64;
    const uint8_t options = input.Byte();
    const uint32_t extrude = input.Byte();
    const uint8_t detailByte = input.Byte();
    const float detail = detailByte == 255 ? -1.0f : static_cast<float>(detailByte) / 254.0f;
    const auto signedByte = [&] { return static_cast<float>(static_cast<int8_t>(input.Byte())); };
    const float rectX = signedByte();
    const float rectY = signedByte();
    const Rectf rect(rectX, rectY, input.Byte(), input.Byte());
    const Vector2f pivot(input.Byte() / 127.5f - 0.5f, input.Byte() / 127.5f - 0.5f);

    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    FUZZ_CHECK(texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1, 1));
    uint8_t* pixels = texture->GetTextureDataForWrite()->GetData();
    for (int32_t i = 0; i < width * height; ++i)
    {
        pixels[i * 4 + 0] = pixels[i * 4 + 1] = pixels[i * 4 + 2] = 255;
        pixels[i * 4 + 3] = input.Byte();
    }
    if ((options & 8) != 0)
        texture->ReleaseTextureData();

    dynamic_array<dynamic_array<Vector2f>> outline(kMemTempAlloc);
    if ((options & 2) != 0)
    {
        outline.emplace_back(dynamic_array<Vector2f>(kMemTempAlloc));
        for (uint32_t i = 0; i < kMaximumOutlinePoints && input.GetRemaining() >= 8; ++i)
        {
            const Vector2f point(input.Float(), input.Float());
            if (std::isnan(point.x))
                outline.emplace_back(dynamic_array<Vector2f>(kMemTempAlloc));
            else
                outline.back().push_back(point);
        }
    }
    SpriteCreationOptions creation;
    creation.isPolygon = (options & 1) != 0;
    creation.tessellationDetail = detail;
    creation.customOutline = &outline;
    creation.generateFallbackPhysicsShape = (options & 4) != 0;

    Sprite* sprite = Object::Produce<Sprite>();
    sprite->Reset();
    sprite->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    sprite->Initialize(texture, rect, pivot, kPixelsPerUnit, extrude,
                       (options & 16) != 0 ? SpriteMeshType::FullRect : SpriteMeshType::Tight, Vector4f(0, 0, 0, 0),
                       creation);
    CheckSprite(*sprite);
    sprite->PrepareRenderData(false);
    CheckSprite(*sprite);
    DestroySingleObject(sprite);
    DestroySingleObject(texture);
    return 0;
}

#ifdef QUARN_FUZZ_SEED_WRITER
#include "Tests/Fuzz/SerializeFuzzSeeds.h"

#include <string>

namespace SpriteOutlineMeshFuzz
{
using SerializeFuzzSeeds::Bytes;

// The header of a side x side texture traced over its whole rectangle about its centre.
Bytes Header(int32_t side, uint8_t options, uint8_t extrude, uint8_t detail)
{
    return Bytes{static_cast<uint8_t>(side - 1), static_cast<uint8_t>(side - 1), options, extrude, detail, 0, 0,
                 static_cast<uint8_t>(side), static_cast<uint8_t>(side), 128, 128};
}

template <class Opaque> void AddPixels(Bytes& bytes, int32_t side, Opaque opaque)
{
    for (int32_t y = 0; y < side; ++y)
        for (int32_t x = 0; x < side; ++x)
            bytes.push_back(opaque(x, y) ? 255 : 0);
}

void AddPoint(Bytes& bytes, float x, float y)
{
    for (float value : {x, y})
    {
        uint8_t raw[4];
        std::memcpy(raw, &value, 4);
        bytes.insert(bytes.end(), raw, raw + 4);
    }
}
} // namespace SpriteOutlineMeshFuzz

int main(int argc, char** argv)
{
    using namespace SpriteOutlineMeshFuzz;
    const std::string folder = argc > 1 ? argv[1] : ".";
    auto disc = [](int32_t x, int32_t y) {
        const float dx = x + 0.5f - 24.0f;
        const float dy = y + 0.5f - 24.0f;
        return dx * dx + dy * dy <= 18.0f * 18.0f;
    };
    auto ring = [](int32_t x, int32_t y) {
        const bool outer = x >= 4 && x < 44 && y >= 4 && y < 44;
        const bool hole = x >= 16 && x < 32 && y >= 16 && y < 32;
        return outer && !hole;
    };
    Bytes tight = Header(48, 4, 1, 255);
    AddPixels(tight, 48, disc);
    bool ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-disc-tight", tight);
    Bytes holes = Header(48, 0, 0, 200);
    AddPixels(holes, 48, ring);
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-ring-with-hole", holes) && ok;
    Bytes clear = Header(40, 0, 3, 0);
    AddPixels(clear, 40, [](int32_t, int32_t) { return false; });
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-transparent", clear) && ok;
    Bytes pixel = Header(1, 0, 0, 255);
    AddPixels(pixel, 1, [](int32_t, int32_t) { return true; });
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-one-pixel", pixel) && ok;
    Bytes unreadable = Header(48, 1 | 4 | 8, 0, 255);
    AddPixels(unreadable, 48, disc);
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-polygon-unreadable", unreadable) && ok;
    // A polygon sprite's given outline: a square beyond the window, then a path after a NaN.
    Bytes polygon = Header(32, 1 | 2 | 4, 0, 128);
    AddPixels(polygon, 32, [](int32_t, int32_t) { return true; });
    for (const auto& [x, y] : {std::pair{-20.0f, -20.0f}, std::pair{20.0f, -20.0f}, std::pair{20.0f, 20.0f},
                               std::pair{-20.0f, 20.0f}, std::pair{std::nanf(""), 0.0f}, std::pair{-4.5f, -4.5f},
                               std::pair{4.25f, -3.0f}, std::pair{0.0f, 6.75f}, std::pair{0.0f, 6.75f}})
        AddPoint(polygon, x, y);
    ok = SerializeFuzzSeeds::WriteSeed(folder, "seed-polygon-outline", polygon) && ok;
    return ok ? 0 : 1;
}
#endif
