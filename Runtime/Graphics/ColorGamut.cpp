/*
 * Picks the colour gamut to show and works out the graphics format a texture object is sampled in.
 * The gamut side keeps one static cache: installing a source or calling the reset clears it, and
 * the next query walks the source's list and stores its answer with the frame number. The format
 * side is stateless and chooses by the object's dynamic type.
 */
#include "Runtime/Graphics/ColorGamut.h"

#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <climits>

namespace ColorGamutCpp
{
struct Cache
{
    const ColorGamutSource* source = nullptr;
    dynamic_array<int32_t> kept{kMemDefault};
    int32_t answer = kColorGamutSRGB;
    int32_t frame = INT_MIN; // no answer computed
};

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

// Without a time manager the frame is -1. That differs from the INT_MIN of an empty cache, so the
// first query still computes, and later ones reuse that answer until a reset or until a time
// manager exists.
int32_t CurrentFrame()
{
    const TimeManager* time = GetTimeManagerIfExists();
    return time != nullptr ? time->GetFrameCount() : -1;
}

constexpr int32_t kLinearColorSpace = 1;
} // namespace ColorGamutCpp

void SetColorGamutSource(const ColorGamutSource* source)
{
    ColorGamutCpp::GetCache().source = source;
    // Without this reset, a query later in the same frame would still return the old source's
    // answer.
    ResetActiveColorGamutCache();
}

void ResetActiveColorGamutCache()
{
    ColorGamutCpp::Cache& cache = ColorGamutCpp::GetCache();
    cache.kept.clear();
    cache.answer = kColorGamutSRGB;
    cache.frame = INT_MIN;
}

ColorGamut GetActiveColorGamut()
{
    using namespace ColorGamutCpp;
    Cache& cache = GetCache();
    size_t count = 0;
    const int32_t* gamuts = cache.source != nullptr ? cache.source->getGamuts(count) : nullptr;
    if (cache.kept.empty() && gamuts != nullptr && count != 0)
    {
        cache.kept.assign(gamuts, gamuts + count);
        cache.answer = gamuts[0];
    }
    const int32_t frame = CurrentFrame();
    if (frame == cache.frame)
        return static_cast<ColorGamut>(cache.answer);
    int32_t answer = kColorGamutSRGB;
    // List order is preference order: for the list 3, 0 on a device that can't show 3, the answer
    // is 0. If no entry passes, sRGB stays.
    for (size_t i = 0; gamuts != nullptr && i < count; ++i)
    {
        if (cache.source->isSupported(gamuts[i]))
        {
            answer = gamuts[i];
            break;
        }
    }
    cache.answer = answer;
    cache.frame = frame;
    return static_cast<ColorGamut>(answer);
}

int32_t GetTextureGraphicsFormat(const Object* object)
{
    using namespace ColorGamutCpp;
    if (object == nullptr)
        return kGraphicsFormatNone;
    if (const auto* renderTexture = dynamic_cast<const RenderTexture*>(object))
        return renderTexture->GetGraphicsFormat();
    const auto* texture = dynamic_cast<const Texture*>(object);
    if (texture == nullptr)
        return kGraphicsFormatNone;
    int32_t textureFormat = 0;
    if (const auto* texture2D = dynamic_cast<const Texture2D*>(object))
        textureFormat = texture2D->GetTextureFormat();
    else if (const auto* array = dynamic_cast<const Texture2DArray*>(object))
        textureFormat = GetLegacyTextureFormat(array->GetGraphicsFormat());
    else if (const auto* cubes = dynamic_cast<const CubemapArray*>(object))
        textureFormat = GetLegacyTextureFormat(cubes->GetGraphicsFormat());
    else if (const auto* volume = dynamic_cast<const Texture3D*>(object))
        textureFormat = GetLegacyTextureFormat(volume->GetGraphicsFormat());
    else
        return kGraphicsFormatNone;
    // Arrays, cube arrays and volumes reach this point through a legacy format, so the colour
    // space is passed separately, from the texture itself.
    return GetGraphicsFormatOfTextureFormat(textureFormat, texture->GetActiveTextureColorSpace() == kLinearColorSpace);
}
