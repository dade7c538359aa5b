/*
 * Creates the GI textures of each kind and passes solver progress on to the shared atlas records.
 * A table gives most kinds their name, format and sampling, while irradiance is decided at run
 * time by whether the device can sample the shared-exponent format. A kit system flags its atlas
 * after a finished solve and gives back its references and wrappers when destroyed. The irradiance
 * format is a variable shared by the whole program, settled by UpdateGITextureFormatFromCaps.
 */
#include "Runtime/GI/GIOutputTextures.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/ErrorMacros.h"

#include <algorithm>
#include <cstring>

namespace
{
constexpr int32_t kGraphicsFormatRGB9e5 = 73;
constexpr int32_t kGIHideFlags = 61;
constexpr int32_t kEncodingRGBM = 9;
constexpr int32_t kCreateWithLabel = 16;
constexpr float kMinimumFalloffDistance = 0.0001f;

// Until the capabilities are read, IsHDROutput answers true. FindKind queries the device itself
// and does not consult this value.
int32_t g_GITextureFormat = kTexFormatRGB9e5Float;

struct KindRow
{
    int32_t kind;
    const char* suffix;
    int32_t format;
    int32_t encoding;
    bool colour;
    int32_t creationOption;
    bool point;
};

// Searched by the kind field and not by index: kind 3 is built in FindKind and no row exists for
// 8, so positions and kinds drift apart.
constexpr KindRow kKinds[] = {
    {0, " Charting", kTexFormatRGBA32, 0, true, 0, true},
    {1, " Albedo", kTexFormatRGBA32, 0, true, 0, true},
    {2, " Emissive fp16", kTexFormatRGBAHalf, 0, false, 0, true},
    {4, " Realtime Directionality", kTexFormatRGBA32, 0, false, 0, false},
    {5, " Baked", kTexFormatRGBA32, 2, true, 32, false},
    {6, " Baked Dir", kTexFormatRGBA32, 0, true, 32, false},
    {7, " Input Workspace", kTexFormatRGBA32, 0, true, 0, true},
    {9, " Baked Albedo", kTexFormatARGB32, 0, true, 0, true},
    {10, " Baked Emissive fp16", kTexFormatRGBAHalf, 0, false, 0, true},
    {11, " Baked Charting", kTexFormatRGBA32, 0, true, 0, true},
    {12, " Baked Texel Validity", kTexFormatRGBA32, 0, true, 0, true},
    {13, " Baked UV Overlap", kTexFormatRGBA32, 0, true, 0, true},
    {14, " Baked Lightmap Culling", kTexFormatRGBA32, 0, true, 0, true},
};

KindRow FindKind(int32_t kind)
{
    if (kind == static_cast<int32_t>(GITextureKind::Irradiance))
    {
        const bool hdr = GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGB9e5, kFormatUsageSample, kFormatNoFallback);
        return hdr ? KindRow{3, " Irradiance RGB9e5", kTexFormatRGB9e5Float, 0, false, 0, false}
                   : KindRow{3, " Irradiance RGBM", kTexFormatRGBA32, kEncodingRGBM, false, 0, false};
    }
    for (const KindRow& row : kKinds)
        if (row.kind == kind)
            return row;
    // An unknown kind still gets a usable texture: the charting row, but with the default filter
    // instead of nearest.
    ErrorString("Explicitly handle all the GI texture types in BuildSystemTexture.");
    KindRow fallback = kKinds[0];
    fallback.point = false;
    return fallback;
}
} // namespace

QuarnGPUTexture* QuarnGPUTexture::Create(QuarnGPUTextureUpdater* updater)
{
    return updater == nullptr ? nullptr : Geo::GeoNew<QuarnGPUTexture>(updater);
}

// The updater is reached through the wrapper and so must be freed first. The object is gone on
// return, and callers must drop their pointer.
void QuarnGPUTexture::Release()
{
    Geo::GeoDelete(m_Updater);
    m_Updater = nullptr;
    QuarnGPUTexture* self = this;
    Geo::GeoDelete(self);
}

AtlasedSystem::~AtlasedSystem()
{
    // One atlas reference goes per output slot, even for a slot without a wrapper, so the record
    // must have been counted twice for this system. Reaching zero does not free the record here.
    for (QuarnGPUTexture*& texture : m_Textures)
    {
        if (m_Atlas != nullptr)
            m_Atlas->refCount.fetch_sub(1);
        if (texture != nullptr)
            texture->Release();
        texture = nullptr;
    }
}

int32_t AtlasedSystem::UpdateOutput()
{
    Enlighten::CpuSystemSolutionSpace* space = GetSolutionSpace();
    // When the solver has nothing new, the atlas flags stay as they are and no update is finished.
    if (space == nullptr || space->Update() == 0)
        return 0;
    space->FinishUpdate();
    int32_t answer = 0;
    for (int32_t output = 0; output < 2; ++output)
    {
        answer = space->HasOutput(output == 1) ? 1 : 0;
        // A system without an atlas still asks for its outputs, because the return value comes
        // from them. The atlas's third texture, the RGBX copy, is not flagged here.
        if (m_Atlas == nullptr)
            continue;
        m_Atlas->dirty[output].store(true);
        m_Atlas->status[output].store(static_cast<uint8_t>(answer));
    }
    return answer;
}

// FillTable passes the squared distance as a and one over the squared range as b, so the result
// reaches zero at the range. For a = 50, b = 0.01: ab = 0.5, t = 0.75, result 0.5625 / 50 =
// 0.01125. Beyond the range the clamp matters, since squaring a negative t would make the light
// grow again.
float ComputeWindowedFalloff(float a, float b)
{
    const float ab = a * b;
    const float t = std::clamp(1.0f - ab * ab, 0.0f, 1.0f);
    return t * t / std::max(a, kMinimumFalloffDistance);
}

std::pair<float, float> ComputeInverseFalloff(float a)
{
    // The floor caps the value at about 10000 close to the light, where a approaches zero.
    return {1.0f / std::max(a, kMinimumFalloffDistance), 1.0f};
}

int32_t GetGITextureFormat()
{
    return g_GITextureFormat;
}

void SetGITextureFormat(int32_t format)
{
    g_GITextureFormat = format;
}

bool IsHDROutput()
{
    return g_GITextureFormat == kTexFormatRGB9e5Float;
}

void UpdateGITextureFormatFromCaps()
{
    // The same query as in FindKind, so the format set here agrees with the irradiance textures
    // built there.
    SetGITextureFormat(GetGraphicsCaps().IsFormatSupported(kGraphicsFormatRGB9e5, kFormatUsageSample, kFormatNoFallback)
                           ? kTexFormatRGB9e5Float
                           : kTexFormatRGBA32);
}

Texture2D* BuildSystemTexture(int32_t width, int32_t height, int32_t kind, const MemLabelId* label)
{
    const KindRow row = FindKind(kind);
    const core::string name = Format("Quarn GI (%dx%d)%s", width, height, row.suffix);
    Texture2D* texture = label != nullptr ? Object::Produce<Texture2D>(0, *label) : Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kGIHideFlags);
    const int32_t options = row.creationOption | (label != nullptr ? kCreateWithLabel : 0);
    // The external-pixels bit is the label's own storage here, given below; the texture keeps CPU pixels.
    if (!texture->InitTexture(width, height, row.format, options & ~kTextureCreateExternal, 1, -1))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->SetName(name.c_str());
    texture->SetLightmapFormat(row.encoding);
    texture->SetWrapMode(kTexWrapClamp);
    texture->SetColorSpace(row.colour ? 1 : 0);
    if (row.point)
        texture->SetFilterMode(kTexFilterNearest);
    SharedTextureData* data = texture->GetTextureDataForWrite();
    // Clears the CPU pixels before Apply, so texels that nobody has written yet read as zero.
    if (data != nullptr)
        std::memset(data->GetData(), 0, data->GetDataSize());
    texture->Apply(false, false);
    return texture;
}
