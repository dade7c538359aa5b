/*
 * Builds the engine's small default textures in code and publishes them. CreateBuiltinTextures
 * reads the device caps and colour space, makes each texture from a pixel generator, a clear or a
 * copy, and stores them in g_Set. Three ways lead to them: a default per texture dimension, a
 * material default looked up by built-in name, and a global texture property per slot; the last
 * two share the table in SlotTexture. The lookups are installed once the set is filled and taken
 * out by ResetBuiltinTextures, after which the pointer getters return null.
 */
#include "Runtime/Graphics/BuiltinTextures.h"

#include "Runtime/BaseClasses/Object.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxGlobalTextureHook.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Cubemap.h"
#include "Runtime/Graphics/CubemapArray.h"
#include "Runtime/Graphics/Image/BlitOperations.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/Texture2DArray.h"
#include "Runtime/Graphics/Texture3D.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/HalfFloat.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderImpl/ShaderTextureProperty.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <initializer_list>

namespace BuiltinTexturesCpp
{
constexpr uint32_t kBuiltinHideFlags = 125;
constexpr int32_t kLinearColorSpace = 1;
// Graphics formats the table names.
constexpr int32_t kFormatRGBA8SRGB = 4;
constexpr int32_t kFormatR8UNorm = 5;
constexpr int32_t kFormatRGBA8UNorm = 8;
constexpr int32_t kFormatR16UNorm = 21;
constexpr int32_t kFormatR16SFloat = 45;
constexpr int32_t kFormatRGBA16SFloat = 48;
constexpr int32_t kFormatA8UNorm = 54;
constexpr int32_t kBuiltinSlotCount = 24;
constexpr int32_t kDimensionCount = 7;
constexpr float kTwoPi = 6.2831855f;

// Pixel generator: writes one pixel at (x, y) of a width x height level.
using PixelGenerator = std::function<void(uint8_t* pixel, int32_t x, int32_t y, int32_t width, int32_t height)>;

// default3D, default2DArray, defaultCubeArray and ditherMask3D stay null on a device without such
// textures; IDOf turns that into an empty ID. defaults is indexed by texture dimension.
struct BuiltinSet
{
    Texture2D* normalMap = nullptr;
    Texture2D* white = nullptr;
    Texture2D* black = nullptr;
    Texture2D* randomRotation = nullptr;
    Texture2D* red = nullptr;
    Texture2D* grey = nullptr;
    Texture2D* linearGrey = nullptr;
    Texture2D* grayscaleRamp = nullptr;
    Texture2D* halo = nullptr;
    Texture2D* attenuation = nullptr;
    Texture2D* default2D = nullptr;
    Texture2D* ditherMask = nullptr;
    Texture2D* ditherMask2D = nullptr;
    Texture2D* nhxRoughness = nullptr;
    Cubemap* blackCube = nullptr;
    Cubemap* defaultCube = nullptr;
    Texture3D* default3D = nullptr;
    Texture2DArray* default2DArray = nullptr;
    CubemapArray* defaultCubeArray = nullptr;
    Texture3D* ditherMask3D = nullptr;
    TextureID defaults[kDimensionCount];
    TextureID secondDefault2D;
    TextureID secondDefault2DArray;
};

BuiltinSet g_Set;
bool g_Created = false;

// The xorshift generator: one process-wide state.
struct Xorshift
{
    uint32_t x, y, z, w;
    // The + 1 keeps the state from being all zero, from which xorshift would give only zeros: seed
    // 0 gives x = 0, y = 1 and z = 1812433254.
    void Seed(uint32_t seed)
    {
        x = seed;
        y = x * 1812433253u + 1u;
        z = y * 1812433253u + 1u;
        w = z * 1812433253u + 1u;
    }
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Seeded with 0 on first use and not restarted by CreateBuiltinTextures, so a second creation
// without SeedBuiltinTextureRandom gives another rotation texture.
Xorshift& GetRandom()
{
    static Xorshift random = [] {
        Xorshift r{};
        r.Seed(0);
        return r;
    }();
    return random;
}

uint8_t ToByte(float value)
{
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// In linear colour space the colour textures are sRGB, so sampling converts them: grey's 127 reads
// as about 0.21, while linearGrey, which is RGBA8UNorm in both cases, reads as 127 / 255 = 0.498.
int32_t ColorFormat()
{
    return GetActiveColorSpace() == kLinearColorSpace ? kFormatRGBA8SRGB : kFormatRGBA8UNorm;
}

// The generator fills level 0 only; Apply makes the other levels when mipmaps is set. It must
// write exactly the bytes of one pixel of graphicsFormat. If the storage cannot be made, the
// texture comes back without its name or pixels, not as null.
Texture2D* CreateBuiltinTexture(const char* name, int32_t width, int32_t height, int32_t graphicsFormat,
                                const PixelGenerator& generator, bool mipmaps, bool clamp = false)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kBuiltinHideFlags);
    if (!texture->InitTextureWithGraphicsFormat(width, height, graphicsFormat, mipmaps ? kTextureCreateMipmaps : 0, 1,
                                                -1))
        return texture;
    texture->SetName(name);
    texture->SetAnisoLevel(0);
    SharedTextureData* data = texture->GetTextureDataForWrite();
    const int32_t bytesPerPixel = GetTextureFormatBytesPerPixel(data->GetFormat());
    const int32_t levelWidth = data->GetWidth(), levelHeight = data->GetHeight();
    uint8_t* pixels = data->GetImageData(0, 0);
    for (int32_t y = 0; y < levelHeight; ++y)
        for (int32_t x = 0; x < levelWidth; ++x)
            generator(pixels + (static_cast<size_t>(y) * levelWidth + x) * bytesPerPixel, x, y, levelWidth, levelHeight);
    if (clamp)
    {
        texture->SetWrapModeU(kTexWrapClamp);
        texture->SetWrapModeV(kTexWrapClamp);
        texture->SetWrapModeW(kTexWrapClamp);
        texture->ApplySettings();
    }
    texture->Apply(mipmaps, false);
    return texture;
}

// Every byte of a 1x1 level set through the blitter's clear (the colours used here have equal
// channels, so the word's byte order does not matter).
void ClearLevel(uint8_t* pixels, int32_t graphicsFormat, int32_t count, uint32_t colorRGBA)
{
    const int32_t format = GetLegacyTextureFormat(graphicsFormat);
    for (int32_t i = 0; i < count; ++i)
        BlitterClear(ImageReference{format, 1, 1, GetTextureFormatRowBytes(1, format),
                                    pixels + static_cast<size_t>(i) * GetTextureFormatBytesPerPixel(format)},
                     colorRGBA, kBlitClearAll);
}

template <class T> T* ProduceHidden(const char* name)
{
    T* texture = Object::Produce<T>();
    texture->Reset();
    texture->SetHideFlags(61);
    texture->SetName(name);
    return texture;
}

Cubemap* CreateBuiltinCubemap(const char* name, int32_t graphicsFormat, uint32_t colorRGBA)
{
    Cubemap* cubemap = ProduceHidden<Cubemap>(name);
    if (!cubemap->InitCubemap(1, 1, graphicsFormat, 0, 1))
        return cubemap;
    SharedTextureData* data = cubemap->GetTextureDataForWrite();
    for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
        ClearLevel(data->GetImageData(face, 0), graphicsFormat, 1, colorRGBA);
    cubemap->SetWrapModeU(kTexWrapClamp);
    cubemap->SetWrapModeV(kTexWrapClamp);
    cubemap->SetWrapModeW(kTexWrapClamp);
    cubemap->UploadTexture();
    return cubemap;
}

// A 3D, 2D-array or cube-array default: 1x1, one slice or cube, one mip.
template <class T> T* CreateBuiltinElements(const char* name, int32_t graphicsFormat, int32_t texels)
{
    T* texture = ProduceHidden<T>(name);
    if (!texture->InitTexture(1, 1, 1, graphicsFormat, 0, 1))
        return texture;
    ClearLevel(texture->GetPixelData(), graphicsFormat, texels, 0x80808080u);
    texture->UploadTexture();
    return texture;
}

PixelGenerator Fill(uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    // The values are captured by copy because the generator is called after Fill has returned. It
    // writes four bytes, so it suits only formats with four 8-bit channels.
    return [=](uint8_t* p, int32_t, int32_t, int32_t, int32_t) {
        p[0] = r;
        p[1] = g;
        p[2] = b;
        p[3] = a;
    };
}

// Packs the rotation matrix (cos, -sin, sin, cos) of a random angle into four bytes, each mapped
// from -1..1 to 0..1. The low 23 random bits times 2^-23 give a fraction below 1, which is
// multiplied by two pi. Angle 0 gives (255, 128, 128, 255).
void RandomRotationPixel(uint8_t* p, int32_t, int32_t, int32_t, int32_t)
{
    const float angle = static_cast<float>(GetRandom().Next() & 0x7FFFFFu) * 1.192093e-7f * kTwoPi;
    const float c = std::cos(angle) * 0.5f + 0.5f;
    const float s = std::sin(angle);
    p[0] = ToByte(c);
    p[1] = ToByte(0.5f - s * 0.5f);
    p[2] = ToByte(s * 0.5f + 0.5f);
    p[3] = ToByte(c);
}

// Brightness is 1 minus the squared distance from the centre, and 0 outside the inscribed circle.
// The half-pixel offset makes it symmetric: at width 64, columns 0 and 63 give dx = -0.984 and
// 0.984.
void HaloPixel(uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t height)
{
    const int32_t hw = width / 2, hh = height / 2;
    const float dx = (x - hw + 0.5f) / hw;
    const float dy = (y - hh + 0.5f) / hh;
    p[0] = static_cast<uint8_t>((1.0f - std::min(dx * dx + dy * dy, 1.0f)) * 255.0f + 0.5f);
}

// Falls off as 1 / (25t + 1), and from t = 0.64 on is also faded linearly so that it reaches 0 at
// t = 1. At t = 0.5 it is 1 / 13.5 = 0.074; at t = 0.82 the 0.0465 is halved to 0.023.
float Attenuation(int32_t x, int32_t width)
{
    // The last texel is exactly 0: the texture clamps, so a lookup past the end repeats this texel
    // and must give nothing.
    if (x >= width - 1)
        return 0.0f;
    const float t = static_cast<float>(x) / width;
    if (t < 0.64000005f)
        return 1.0f / (25.0f * t + 1.0f);
    if (t > 1.0f)
        return 0.0f;
    return 1.0f / (25.0f * t + 1.0f) * ((t - 0.64000005f) / -0.35999995f + 1.0f);
}

// The device's preferred format, else 16-bit when it samples R16_UNorm, else 8-bit; formats the
// writer does not know fall back to A8_UNorm with a warning.
int32_t AttenuationFormat(const GraphicsCaps& caps)
{
    int32_t format = caps.m_AttenuationFormat;
    if (format == 0)
        format = caps.IsFormatSupported(kFormatR16UNorm, kFormatUsageSample, kFormatNoFallback) ? kFormatR16UNorm
                                                                                                 : kFormatR8UNorm;
    // The list is the set of formats AttenuationPixel can write; a format added there must be
    // added here too.
    if (format != kFormatR16UNorm && format != kFormatR16SFloat && format != kFormatRGBA16SFloat &&
        format != kFormatR8UNorm && format != kFormatA8UNorm)
    {
        WarningString(
            Format("TextureFormat %d is not supported as attenuation texture, falling back to Alpha8", format).c_str());
        format = kFormatA8UNorm;
    }
    return format;
}

// format must be the one the texture was made with, as it decides how many bytes are written: 2
// for the single-channel 16-bit kinds, 8 for RGBA16SFloat with the value in all four channels,
// else 1.
PixelGenerator AttenuationPixel(int32_t format)
{
    return [format](uint8_t* p, int32_t x, int32_t, int32_t width, int32_t) {
        const float v = Attenuation(x, width);
        if (format == kFormatR16UNorm)
        {
            const uint16_t value = static_cast<uint16_t>(v * 65535.0f + 0.5f);
            memcpy(p, &value, 2);
        }
        else if (format == kFormatR16SFloat || format == kFormatRGBA16SFloat)
        {
            const uint16_t half = FloatToHalf(v);
            for (int32_t i = 0; i < (format == kFormatRGBA16SFloat ? 4 : 1); ++i)
                memcpy(p + i * 2, &half, 2);
        }
        else
            p[0] = static_cast<uint8_t>(v * 255.0f + 0.5f);
    };
}

// Holds 0 to 15 once each; times 16 they become thresholds from 0 to 240, which fit a byte. The
// texture must be 4x4, as x and y index the table directly.
constexpr uint8_t kDitherMatrix[4][4] = {{0, 12, 3, 15}, {8, 4, 11, 7}, {2, 14, 1, 13}, {10, 6, 9, 5}};
// Holds 0 to 7 once each and 9 elsewhere. DitherMask2DPixel compares with n of at most 7, so a 9
// never passes and n of a level's 16 pixels are set before any inversion.
constexpr uint8_t kDitherLevelMatrix[4][4] = {{0, 9, 3, 9}, {9, 4, 9, 7}, {2, 9, 1, 9}, {9, 6, 9, 5}};

void DitherMaskPixel(uint8_t* p, int32_t x, int32_t y, int32_t, int32_t)
{
    p[0] = static_cast<uint8_t>(kDitherMatrix[y][x] * 16);
}

// Level n fills rows 4n to 4n + 3; levels 8 to 15 are the inverses of levels 7 to 0.
void DitherMask2DPixel(uint8_t* p, int32_t x, int32_t y, int32_t, int32_t)
{
    // With 64 rows level runs from 0 to 15. Row 34 is in level 8, so n = 7; its table row 2, 9, 1,
    // 9 gives 255, 0, 255, 0, inverted to 0, 255, 0, 255. Level 7 thus sets 7 pixels, level 8 sets
    // 9 and level 15 all 16.
    const int32_t level = y / 4;
    const int32_t n = level < 8 ? level : 15 - level;
    const uint8_t value = kDitherLevelMatrix[y % 4][x] < n ? 255 : 0;
    p[0] = level < 8 ? value : static_cast<uint8_t>(~value);
}

// Tabulates a normalised Blinn-Phong highlight, b^e * (e + 2) / (2 pi), scaled down and clamped to
// 0..1 and stored with the sRGB curve. Columns are even steps of the fourth power of b, which puts
// more of them near b = 1, where the highlight changes fastest.
PixelGenerator NHxRoughnessPixel(bool sixteenBit)
{
    return [sixteenBit](uint8_t* p, int32_t x, int32_t y, int32_t width, int32_t height) {
        const float b = std::pow(static_cast<float>(x) / (width - 1), 0.25f);
        // Dividing by height - 0.5 keeps r below 1: row 63 of 64 gives 63 / 63.5 = 0.992. The log2
        // argument runs from 0.998 down to about 0.038, so power is never 0 and e falls from about
        // 3 million in row 0 to about 1.1 in row 63.
        const float r = static_cast<float>(y) / (height - 0.5f);
        const float power = std::log2((1.0f - r) * 0.968f + 0.03f);
        const float e = (10.0f / power) * (10.0f / power) * 0.25f;
        const float v = std::clamp(std::pow(b, e) * ((e + 2.0f) / kTwoPi) / 445.72195f, 0.0f, 1.0f);
        float encoded = v <= 0.0031308f ? v * 12.92f : (v < 1.0f ? 1.055f * std::pow(v, 1.0f / 2.4f) - 0.055f : 1.0f);
        // In the last column b is 1, and its power stays 1 even for the huge exponents of the
        // first rows. Rows 0 to 3 are faded there, starting from 0 in row 0.
        if (x >= width - 1 && r <= 0.05f)
            encoded *= r / 0.05f;
        if (sixteenBit)
        {
            const uint16_t value = static_cast<uint16_t>(encoded * 65535.0f + 0.5f);
            memcpy(p, &value, 2);
        }
        else
            p[0] = static_cast<uint8_t>(encoded * 255.0f + 0.5f);
    };
}

TextureID IDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : TextureID();
}

TextureID DefaultTextureLookup(int32_t dimension, bool multisampled)
{
    return GetDefaultTexEnv(dimension, multisampled);
}

// The texture of built-in slot 0 to kBuiltinSlotCount - 1 (null for a kind that is not made).
const Texture* SlotTexture(int32_t slot)
{
    const BuiltinSet& set = g_Set;
    // The position is the index part of a built-in texture name and the offset of its global
    // property, so entries must not be moved. Several slots share a texture, such as grey in 3 and
    // 4.
    const Texture* const slots[kBuiltinSlotCount] = {
        set.white,         set.black,         set.red,           set.grey,
        set.grey,          set.linearGrey,    set.linearGrey,    set.grayscaleRamp,
        set.grayscaleRamp, set.normalMap,     set.blackCube,     set.black,
        set.black,         set.black,         set.white,         set.black,
        set.black,         set.black,         set.ditherMask,    set.ditherMask3D,
        set.ditherMask2D,  set.randomRotation, set.nhxRoughness, set.blackCube};
    return slot >= 0 && slot < kBuiltinSlotCount ? slots[slot] : nullptr;
}

// A material's default texture by its built-in name ("white", "black", "bump"...).
TextureID NamedDefaultLookup(int32_t defaultTextureName)
{
    const uint32_t id = static_cast<uint32_t>(defaultTextureName);
    if ((id & FastPropertyName::kTagMask) != FastPropertyName::kBuiltinTextureTag)
        return TextureID();
    return IDOf(SlotTexture(static_cast<int32_t>(id & FastPropertyName::kIndexMask)));
}

// A missing texture is bound as an empty ID with no dimension, so the property does not keep an
// earlier texture.
void BindSlot(int32_t slot, const Texture* texture)
{
    const int32_t property = static_cast<int32_t>(FastPropertyName::kBuiltinTextureTag) + slot;
    if (texture == nullptr)
        SetGfxGlobalTexture(property, TextureID(), kTexDimNone);
    else
        SetGfxGlobalTexture(property, texture->GetTextureID(), texture->GetDimension());
}
} // namespace BuiltinTexturesCpp

// Affects the rotation texture only when called before CreateBuiltinTextures, which draws 256
// numbers, one per pixel.
void SeedBuiltinTextureRandom(uint32_t seed)
{
    BuiltinTexturesCpp::GetRandom().Seed(seed);
}

void CreateBuiltinTextures()
{
    using namespace BuiltinTexturesCpp;
    if (g_Created)
        ResetBuiltinTextures();
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Read once here, so a later change of colour space needs a new creation.
    const int32_t color = ColorFormat();
    BuiltinSet& set = g_Set;
    set.normalMap = CreateBuiltinTexture("QuarnNormalMap", 4, 4, kFormatRGBA8UNorm, Fill(127, 127, 255, 255), false);
    set.white = CreateBuiltinTexture("QuarnWhite", 4, 4, color, Fill(255, 255, 255, 255), false);
    set.black = CreateBuiltinTexture("QuarnBlack", 4, 4, color, Fill(0, 0, 0, 0), false);
    set.randomRotation =
        CreateBuiltinTexture("QuarnRandomRotation", 16, 16, kFormatRGBA8UNorm, RandomRotationPixel, false);
    set.red = CreateBuiltinTexture("QuarnRed", 4, 4, color, Fill(255, 0, 0, 0), true);
    set.grey = CreateBuiltinTexture("QuarnGrey", 4, 4, color, Fill(127, 127, 127, 127), false);
    set.linearGrey = CreateBuiltinTexture("QuarnLinearGrey", 4, 4, kFormatRGBA8UNorm, Fill(127, 127, 127, 127), false);
    // x runs from 0 to 255 over the 256 columns, so it fits the byte memset writes. Clamping keeps
    // filtering at one end from blending in the other.
    set.grayscaleRamp = CreateBuiltinTexture(
        "QuarnGrayscaleRamp", 256, 2, kFormatRGBA8UNorm,
        [](uint8_t* p, int32_t x, int32_t, int32_t, int32_t) { memset(p, x, 4); }, false, true);
    set.halo = CreateBuiltinTexture("QuarnHalo", 64, 64, kFormatA8UNorm, HaloPixel, false, true);
    const int32_t attenuationFormat = AttenuationFormat(caps);
    set.attenuation = CreateBuiltinTexture("QuarnAttenuation", 1024, 1, attenuationFormat,
                                           AttenuationPixel(attenuationFormat), false, true);
    set.blackCube = CreateBuiltinCubemap("QuarnBlackCube", color, 0u);
    set.default2D = CreateBuiltinTexture("QuarnDefault2D", 16, 16, color, Fill(128, 128, 128, 128), false);
    const RenderTextureCaps& kinds = caps.m_RenderTextures;
    if (kinds.has3DTextures)
        set.default3D = CreateBuiltinElements<Texture3D>("QuarnDefault3D", color, 1);
    if (kinds.has2DArrayTextures)
        set.default2DArray = CreateBuiltinElements<Texture2DArray>("QuarnDefault2DArray", color, 1);
    if (kinds.hasCubeArrayTextures)
        set.defaultCubeArray = CreateBuiltinElements<CubemapArray>("QuarnDefaultCubeArray", color, Cubemap::kFaceCount);
    set.defaultCube = CreateBuiltinCubemap("QuarnDefaultCube", color, 0x80808080u);
    const int32_t alpha8 = GetGraphicsFormatOfTextureFormat(kTexFormatAlpha8, false);
    set.ditherMask = CreateBuiltinTexture("QuarnDitherMask", 4, 4, alpha8, DitherMaskPixel, false);
    set.ditherMask2D = CreateBuiltinTexture("QuarnDitherMask2D", 4, 64, alpha8, DitherMask2DPixel, false);
    if (kinds.has3DTextures)
    {
        // The 2D mask's sixteen 4x4 levels, stacked in rows, are the volume's slices as they lie.
        set.ditherMask3D = ProduceHidden<Texture3D>("QuarnDitherMask3D");
        // Needs ditherMask2D filled already. 4 x 64 and 4 x 4 x 16 are both 256 one-byte texels.
        if (set.ditherMask3D->InitTexture(4, 4, 16, kFormatA8UNorm, 0, 1))
        {
            memcpy(set.ditherMask3D->GetPixelData(), set.ditherMask2D->GetTextureData()->GetData(), 256);
            set.ditherMask3D->UploadTexture();
        }
    }
    const bool r16 = caps.IsFormatSupported(kFormatR16UNorm, kFormatUsageSample, kFormatNoFallback);
    set.nhxRoughness = CreateBuiltinTexture("QuarnNHxRoughness", 256, 64, r16 ? kFormatR16UNorm : kFormatR8UNorm,
                                            NHxRoughnessPixel(r16), false, true);
    for (Texture2D* texture : {set.ditherMask, set.ditherMask2D})
        texture->SetHideFlags(61);

    for (TextureID& id : set.defaults)
        id = TextureID();
    set.defaults[kTexDim2D] = IDOf(set.default2D);
    set.defaults[kTexDim3D] = IDOf(set.default3D);
    set.defaults[kTexDimCube] = IDOf(set.defaultCube);
    set.defaults[kTexDim2DArray] = IDOf(set.default2DArray);
    set.defaults[kTexDimCubeArray] = IDOf(set.defaultCubeArray);
    set.secondDefault2D = set.defaults[kTexDim2D];
    set.secondDefault2DArray = set.defaults[kTexDim2DArray];
    g_Created = true;
    // Installed only now, as both lookups read g_Set.
    SetDefaultTextureForDimensionLookup(DefaultTextureLookup);
    SetNamedDefaultTextureLookup(NamedDefaultLookup);
    SetLightmapFallbackTextureID(IDOf(set.black));
    BindBuiltinTextures();
}

void ResetBuiltinTextures()
{
    using namespace BuiltinTexturesCpp;
    // Only the pointers are dropped; the texture objects are not destroyed here.
    g_Set = BuiltinSet();
    g_Created = false;
    SetDefaultTextureForDimensionLookup(nullptr);
    SetNamedDefaultTextureLookup(nullptr);
    SetLightmapFallbackTextureID(TextureID());
}

void BindBuiltinTextures()
{
    using namespace BuiltinTexturesCpp;
    for (int32_t slot = 0; slot < kBuiltinSlotCount; ++slot)
        BindSlot(slot, SlotTexture(slot));
}

Texture2D* GetWhiteTexture()
{
    return BuiltinTexturesCpp::g_Set.white;
}
Texture2D* GetBlackTexture()
{
    return BuiltinTexturesCpp::g_Set.black;
}
Texture2D* GetAttenuationTexture()
{
    return BuiltinTexturesCpp::g_Set.attenuation;
}
Texture2D* GetHaloTexture()
{
    return BuiltinTexturesCpp::g_Set.halo;
}
Texture* GetBlackCubeTexture()
{
    return BuiltinTexturesCpp::g_Set.blackCube;
}
TextureID GetBlackTextureID()
{
    return BuiltinTexturesCpp::IDOf(BuiltinTexturesCpp::g_Set.black);
}
TextureID GetBlackCubeTextureID()
{
    return BuiltinTexturesCpp::IDOf(BuiltinTexturesCpp::g_Set.blackCube);
}

TextureID GetDefaultTextureID(int32_t dimension)
{
    using namespace BuiltinTexturesCpp;
    // Dimension 1 is served by the 2D default; values outside the table give an empty ID.
    if (dimension == 1)
        dimension = kTexDim2D;
    if (dimension < 0 || dimension >= kDimensionCount)
        return TextureID();
    return g_Set.defaults[dimension];
}

// second matters only for 2D and 2D arrays; for other dimensions the plain default is returned.
TextureID GetDefaultTexEnv(int32_t dimension, bool second)
{
    using namespace BuiltinTexturesCpp;
    if (second && (dimension == kTexDim2D || dimension == 1))
        return g_Set.secondDefault2D;
    if (second && dimension == kTexDim2DArray)
        return g_Set.secondDefault2DArray;
    return GetDefaultTextureID(dimension);
}

// Matches the exact name given at creation, such as QuarnWhite. Kinds that were not made are
// skipped, and name must not be null.
Texture* FindBuiltinTextureOfAnyKind(const char* name)
{
    using namespace BuiltinTexturesCpp;
    const BuiltinSet& set = g_Set;
    for (Texture* texture : std::initializer_list<Texture*>{
             set.normalMap, set.white, set.black, set.randomRotation, set.red, set.grey, set.linearGrey,
             set.grayscaleRamp, set.halo, set.attenuation, set.blackCube, set.default2D, set.default3D,
             set.default2DArray, set.defaultCubeArray, set.defaultCube, set.ditherMask, set.ditherMask2D,
             set.ditherMask3D, set.nhxRoughness})
        if (texture != nullptr && strcmp(texture->GetName(), name) == 0)
            return texture;
    return nullptr;
}

Texture2D* FindBuiltinTexture(const char* name)
{
    // The cast gives null for a name that belongs to a cube, volume or array, such as
    // QuarnBlackCube, as it does when nothing was found.
    return dynamic_cast<Texture2D*>(FindBuiltinTextureOfAnyKind(name));
}
