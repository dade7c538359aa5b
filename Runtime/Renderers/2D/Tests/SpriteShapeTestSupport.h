#pragma once
// Shapes the sprite outline tests trace and check (header only, for every test binary that cuts
// sprites): the opaque disc of a 64 x 64 test texture, a texture's alpha from a predicate, and whether
// a triangle list covers a point.
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Math/Vector2f.h"

#include <cstddef>
#include <cstdint>

// Texel (x, y) of a 64 x 64 texture lies in the disc of radius 20 about its centre.
inline bool InSpriteTestDisc(int32_t x, int32_t y)
{
    const float dx = static_cast<float>(x) + 0.5f - 32.0f;
    const float dy = static_cast<float>(y) + 0.5f - 32.0f;
    return dx * dx + dy * dy <= 20.0f * 20.0f;
}

// Every texel of the RGBA32 texture's first image: colour from its place, alpha 255 where opaque(x, y)
// holds, else 0.
template <class Opaque> void FillSpriteTestAlpha(Texture2D& texture, Opaque opaque)
{
    const int32_t width = texture.GetDataWidth();
    const int32_t height = texture.GetDataHeight();
    uint8_t* pixels = texture.GetTextureDataForWrite()->GetImageData(0, 0);
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
        {
            uint8_t* pixel = pixels + (static_cast<size_t>(y) * width + x) * 4;
            pixel[0] = static_cast<uint8_t>(x * 4);
            pixel[1] = static_cast<uint8_t>(y * 4);
            pixel[2] = 128;
            pixel[3] = opaque(x, y) ? 255 : 0;
        }
}

// Whether the point lies in one of the triangles (edges included), either winding.
inline bool TrianglesCover(const Vector2f* vertices, const uint16_t* indices, size_t indexCount, const Vector2f& p)
{
    for (size_t t = 0; t + 2 < indexCount; t += 3)
    {
        const Vector2f& a = vertices[indices[t]];
        const Vector2f& b = vertices[indices[t + 1]];
        const Vector2f& c = vertices[indices[t + 2]];
        const float d1 = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        const float d2 = (c.x - b.x) * (p.y - b.y) - (c.y - b.y) * (p.x - b.x);
        const float d3 = (a.x - c.x) * (p.y - c.y) - (a.y - c.y) * (p.x - c.x);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        if (!(negative && positive))
            return true;
    }
    return false;
}
