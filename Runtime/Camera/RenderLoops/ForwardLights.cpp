/*
 * Sorts the lights of one object into groups, packs the result into a byte buffer, and passes
 * lights to the device and the shader pass context. Setup comes first: it chooses the main,
 * per-pixel and vertex lights, folds others into spherical harmonics, and works out fades at group
 * borders. SetupBaseLights reads the finished block for the base pass, while SetupAdditiveLight
 * handles a single per-pixel light; both use the same helpers for position, matrix, keyword,
 * colour and cookie. A block stores indices, not lights, so it must be read with the ActiveLights
 * it was built from.
 */
#include "Runtime/Camera/RenderLoops/ForwardLights.h"

#include "Runtime/Camera/RenderNode.h"
#include "Runtime/GfxDevice/BuiltinShaderParamIndices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/LightData/LightUtil.h"
#include "Runtime/LightData/SharedLightData.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/Matrix4x4f.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace ForwardLightsCpp
{
// Applied after the shift by kLightingKindShift; without it the flag bits above the mode would
// leak in. Flags 0x2C shift to 11, and the mask leaves mode 3.
constexpr int32_t kProbeModeMask = 7;
// Keeps the divisor in BorderFade above zero when both neighbours have the same importance; the
// fade is then 0 if the middle entry matches them.
constexpr float kFadeEpsilon = 0.001f;
// GetActiveColorSpace's answer for gamma.
constexpr int32_t kGammaColorSpace = 0;

float Clamp01(float value)
{
    return std::min(std::max(value, 0.0f), 1.0f);
}

// Places the border entry between its neighbours: near 1 when it is close to the one before, near
// 0 when close to the one after. Importances 10, 6, 2 give 4 / 8.001, about 0.5. Reads both
// neighbours, so border must be neither the first nor the last entry.
float BorderFade(const LightEntry* entries, int32_t border)
{
    const float gap = entries[border - 1].importance - entries[border + 1].importance;
    return Clamp01((entries[border].importance - entries[border + 1].importance) / (gap + kFadeEpsilon));
}

// True means the neighbours are close enough for a fade. Importances 1500 and 400 differ by 1100,
// which gives false and leaves the blend at 1.
bool HasBorderGap(const LightEntry* entries, int32_t border)
{
    return entries[border - 1].importance - entries[border + 1].importance < ForwardLights::kBorderFadeGap;
}

constexpr int32_t kLightTypeKeywords[] = {kKeywordSpot, kKeywordDirectional, kKeywordDirectionalCookie, kKeywordPoint,
                                          kKeywordPointCookie};
// Numerator of the vertex-light attenuation, divided by the squared range: range 5 gives 1, range
// 10 gives 0.25.
constexpr float kAttenuationScale = 25.0f;

Vector4f ToVector(const ColorRGBAf& c, float scale)
{
    return Vector4f(c.r * scale, c.g * scale, c.b * scale, c.a * scale);
}

// The w component tells the two cases apart: 0 with a direction pointing towards the light, 1 with
// a world position.
Vector4f LightPosition(const ActiveLight& light)
{
    if (light.type == LightType::kDirectional)
    {
        const Vector3f forward = light.light->GetForward();
        return Vector4f(-forward.x, -forward.y, -forward.z, 0.0f);
    }
    return Vector4f(light.position.x, light.position.y, light.position.z, 1.0f);
}

void BindTexture(ShaderPassContext& context, const Texture& texture)
{
    static const int32_t kLightTexture = FastPropertyName::ToID("_LightTexture0");
    ShaderTextureName name(kLightTexture);
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    context.properties.SetTexture(name, &facts);
}

// An uncookied directional light has no matrix, so nothing is written and the device keeps the
// matrix set before.
void WriteLightMatrix(GfxDevice& device, const ActiveLight& light)
{
    Matrix4x4f matrix;
    if (ForwardLights::CalculateLightMatrix(light, matrix))
        device.SetBuiltinParamMatrix(kShaderMatWorldToLight, matrix);
}
} // namespace ForwardLightsCpp

void ForwardLights::SetLightTypeKeyword(const ActiveLight& light, ShaderPassContext& context)
{
    using namespace ForwardLightsCpp;
    // The context may still hold the keyword of the previous light, so the whole set is cleared
    // before one is enabled.
    for (int32_t keyword : kLightTypeKeywords)
        context.keywords.Disable(keyword);
    switch (light.type)
    {
        case LightType::kSpot:
            context.keywords.Enable(kKeywordSpot);
            break;
        case LightType::kDirectional:
            context.keywords.Enable(light.hasCookie ? kKeywordDirectionalCookie : kKeywordDirectional);
            break;
        case LightType::kPoint:
            context.keywords.Enable(light.hasCookie ? kKeywordPointCookie : kKeywordPoint);
            break;
        default:
            break;
    }
}

void ForwardLights::SetLightColorAndCookie(GfxDevice& device, const ActiveLight& light, ShaderPassContext& context,
                                           const LightDefaultTextures& defaults, float multiplier)
{
    using namespace ForwardLightsCpp;
    // The multiplier scales alpha as well as the colour channels.
    device.SetBuiltinParamVector(kShaderVecLightColor0Forward, ToVector(light.light->GetDisplayColor(), multiplier));
    if (light.hasCookie)
    {
        static const int32_t kLightTexture = FastPropertyName::ToID("_LightTexture0");
        const TextureBindingDesc& binding = light.cookie.binding;
        context.properties.SetTextureWithDimension(kLightTexture, TextureID(binding.textureID),
                                                   static_cast<int32_t>(binding.dimension), 0);
        return;
    }
    // Directional lights have no default texture: without a cookie they leave the "_LightTexture0"
    // property untouched.
    const Texture* fallback = light.type == LightType::kSpot    ? defaults.spotCookie
                              : light.type == LightType::kPoint ? defaults.pointTexture
                                                                : nullptr;
    if (fallback != nullptr)
        BindTexture(context, *fallback);
}

// The light's world-to-light matrix is applied first, then the scaling, then any offset or
// projection. When the result is false, out is not written. The range or cookie size used as a
// divisor must not be zero.
bool ForwardLights::CalculateLightMatrix(const ActiveLight& light, Matrix4x4f& out)
{
    const SharedLightData& record = *light.light;
    const Matrix4x4f& toLight = record.m_WorldToLight;
    Matrix4x4f scale;
    switch (light.type)
    {
        case LightType::kPoint:
        {
            // Scales the range to unit length: with range 10, a point 5 units away ends up at
            // distance 0.5.
            const float inverse = 1.0f / record.m_Range;
            scale.SetScale(Vector3f(inverse, inverse, inverse));
            MultiplyMatrices4x4(scale, toLight, &out);
            return true;
        }
        case LightType::kDirectional:
        {
            if (!light.hasCookie)
                return false;
            const float inverse = 1.0f / record.m_CookieSize;
            // Flattens depth, since a directional cookie depends only on x and y. Together with
            // the 0.5 offset this centres the cookie on the light: for size 10, light-space x from
            // -5 to 5 becomes 0 to 1.
            scale.SetScale(Vector3f(inverse, inverse, 0.0f));
            Matrix4x4f offset, scaled;
            offset.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
            MultiplyMatrices4x4(offset, scale, &scaled);
            MultiplyMatrices4x4(scaled, toLight, &out);
            return true;
        }
        case LightType::kSpot:
        {
            const float inverse = 1.0f / record.GetRange();
            scale.SetScale(Vector3f(inverse, inverse, inverse));
            Matrix4x4f projection = Matrix4x4f::Identity, scaled;
            projection.Get(3, 0) = 0.0f;
            projection.Get(3, 1) = 0.0f;
            // Makes w grow with depth, as 2 * z * tan(half angle), so that dividing x and y by w
            // puts the cone's edge at 0.5 from the centre at every depth. With a cotangent of 1, a
            // point at x = z = 0.4 has w = 0.8 and x / w = 0.5.
            projection.Get(3, 2) = 2.0f / record.m_CotanHalfSpotAngle;
            // The identity's 1 must go, or w would no longer be proportional to depth.
            projection.Get(3, 3) = 0.0f;
            MultiplyMatrices4x4(projection, scale, &scaled);
            MultiplyMatrices4x4(scaled, toLight, &out);
            return true;
        }
        default:
            return false;
    }
}

void ForwardLights::SetupAdditiveLight(GfxDevice& device, const ActiveLight& light, ShaderPassContext& context,
                                       const LightDefaultTextures& defaults, float multiplier)
{
    using namespace ForwardLightsCpp;
    device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0, LightPosition(light));
    WriteLightMatrix(device, light);
    SetLightTypeKeyword(light, context);
    SetLightColorAndCookie(device, light, context, defaults, multiplier);
}

void ForwardLights::SetupBaseLights(GfxDevice& device, const ForwardLightBlock& block, const ActiveLights& lights,
                                    ShaderPassContext& context, const LightDefaultTextures& defaults)
{
    using namespace ForwardLightsCpp;
    // A block from the vertex-lit pass can hold eight vertex lights, but only four fit the vectors
    // written here.
    const int32_t count = std::min(block.vertexLightCount, kMaxVertexLights);
    if (count > 0)
    {
        // Unused slots keep position 0 and attenuation 1, and get a black colour below, so they
        // add no light.
        float x[4] = {}, y[4] = {}, z[4] = {}, attenuation[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        // Occlusion values follow the order of the indices, pixel lights first. With two pixel and
        // three vertex lights, the vertex values start at Fades()[2].
        const float* occlusion = block.Fades() + block.pixelLightCount;
        for (int32_t i = 0; i < kMaxVertexLights; ++i)
        {
            Vector4f color(0.0f, 0.0f, 0.0f, 0.0f);
            if (i < count)
            {
                const ActiveLight& light = lights.lights[static_cast<size_t>(block.VertexLights()[i])];
                float fade = 1.0f;
                // Setup puts a non-directional border light in slot 0 as well as among the pixel
                // lights, so here it gets the remainder: a pixel blend of 0.7 leaves 0.3. This
                // test comes first, so a lone vertex light with such a blend does not use
                // lastVertexLightBlend.
                if (i == 0 && block.lastPixelLightBlend != 1.0f)
                    fade = 1.0f - block.lastPixelLightBlend;
                else if (i == count - 1)
                    fade = block.lastVertexLightBlend;
                color = ToVector(light.light->GetDisplayColor(), fade * occlusion[i]);
                x[i] = light.position.x;
                y[i] = light.position.y;
                z[i] = light.position.z;
                const float range = light.light->GetRange();
                attenuation[i] = kAttenuationScale / (range * range);
            }
            // Relies on the four light colour parameters having consecutive indices. It runs for
            // all four slots so that no colour from an earlier object remains.
            device.SetBuiltinParamVector(kShaderVecLightColor0 + i, color);
        }
        device.SetBuiltinParamVector(kShaderVec4LightPosX0, Vector4f(x[0], x[1], x[2], x[3]));
        device.SetBuiltinParamVector(kShaderVec4LightPosY0, Vector4f(y[0], y[1], y[2], y[3]));
        device.SetBuiltinParamVector(kShaderVec4LightPosZ0, Vector4f(z[0], z[1], z[2], z[3]));
        device.SetBuiltinParamVector(kShaderVec4LightAtten0,
                                     Vector4f(attenuation[0], attenuation[1], attenuation[2], attenuation[3]));
        context.keywords.Enable(kKeywordVertexLightOn);
    }
    else
    {
        context.keywords.Disable(kKeywordVertexLightOn);
    }
    if (block.mainLight >= 0)
    {
        const ActiveLight& main = lights.lights[static_cast<size_t>(block.mainLight)];
        device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0, LightPosition(main));
        WriteLightMatrix(device, main);
        SetLightTypeKeyword(main, context);
        SetLightColorAndCookie(device, main, context, defaults, block.mainLightFade);
        return;
    }
    // Only colour and position are cleared; the light matrix and the type keyword stay as they
    // were.
    const Vector4f zero(0.0f, 0.0f, 0.0f, 0.0f);
    device.SetBuiltinParamVector(kShaderVecLightColor0Forward, zero);
    device.SetBuiltinParamVector(kShaderVecWorldSpaceLightPos0, zero);
}

// A single factor per channel scales all its coefficients, which keeps their ratio to the constant
// term and so the directional shape. A linear constant of 0.214 is about 0.5 in gamma, so that
// channel is multiplied by about 2.34. A constant of zero or less keeps factor 1, which also
// avoids dividing by zero. The output is laid out channel by channel.
void ForwardLights::AmbientProbeInActiveColorSpace(const SphericalHarmonicsL2& linear, float out[kSHCoefficientCount])
{
    const bool gamma = GetActiveColorSpace() == ForwardLightsCpp::kGammaColorSpace;
    for (int channel = 0; channel < SphericalHarmonicsL2::kChannelCount; ++channel)
    {
        const float constant = linear.Get(channel, 0);
        const float scale = gamma && constant > 0.0f ? LinearToGammaSpace(constant) / constant : 1.0f;
        for (int k = 0; k < SphericalHarmonicsL2::kCoefficientCount; ++k)
            out[channel * SphericalHarmonicsL2::kCoefficientCount + k] = linear.Get(channel, k) * scale;
    }
}

// Walks the list once to assign each light to a group, then adjusts the groups at their borders,
// and writes the block last, when the light counts that decide its size are final.
size_t ForwardLights::Setup(dynamic_array<uint8_t>& buffer, const LightEntry* listEntries, size_t listCount,
                            bool listHasOffScreenLights, const ActiveLights& lights, const RenderNode& node,
                            const SetupInput& input)
{
    using namespace ForwardLightsCpp;
    const bool vertexLitPass = (input.flags & ForwardLightingFlags::kVertexLit) != 0;
    const bool lightmapped = (input.flags & ForwardLightingFlags::kLightmapped) != 0;
    const int32_t probeMode = (input.flags >> ForwardLightingFlags::kLightingKindShift) & kProbeModeMask;

    // Off-screen lights only reach the vertex-lit pass.
    dynamic_array<LightEntry> kept(kMemTempAlloc);
    const LightEntry* entries = listEntries;
    if (listHasOffScreenLights && !vertexLitPass)
    {
        kept.reserve(listCount);
        for (size_t i = 0; i < listCount; ++i)
            if (!lights.lights[static_cast<size_t>(listEntries[i].index)].isOffScreen)
                kept.push_back(listEntries[i]);
        // From here on entries, count and the border positions all refer to the filtered list, and
        // kept must live as long as entries is used.
        entries = kept.data();
        listCount = kept.size();
    }
    const int32_t count = static_cast<int32_t>(listCount);

    ForwardLightBlock header;
    header.lightingKind = probeMode;
    SphericalHarmonicsL2 sh;
    sh.Clear();
    // Pixel lights are at most the list's length; vertex lights at most eight plus a border light.
    dynamic_array<int32_t> pixel(kMemTempAlloc);
    pixel.reserve(listCount);
    int32_t vertex[kMaxVertexLitPassLights + 1] = {};
    int32_t vertexCount = 0;

    if (vertexLitPass)
    {
        // Takes the first lights of the list as they come. This path chooses no main light, adds
        // nothing to the harmonics and leaves both blends at 1.
        vertexCount = std::min(count, kMaxVertexLitPassLights);
        for (int32_t i = 0; i < vertexCount; ++i)
            vertex[i] = entries[i].index;
    }
    else
    {
        // The mask keeps the shift below 32, the width of the type.
        const uint32_t layerBit = 1u << (node.layer & 31u);
        // Entry 0 of the array is the main light when hasMainLight is set. One with a cookie is
        // not taken here and competes through the list like the others.
        if (lights.hasMainLight && (lights.lights[0].cullingMask & layerBit) != 0 && !lights.lights[0].hasCookie)
            header.mainLight = 0;
        // Sets the starting harmonics before any light is added to them, because the copy
        // overwrites all coefficients. With a null pointer or another mode they start at zero.
        if ((probeMode == static_cast<int32_t>(LightProbeMode::Off) ||
             probeMode == static_cast<int32_t>(LightProbeMode::Ambient)) &&
            input.ambientProbe != nullptr)
            std::memcpy(sh.m_Coefficients, input.ambientProbe, sizeof(sh.m_Coefficients));
        else if (probeMode >= static_cast<int32_t>(LightProbeMode::Baked) &&
                 probeMode <= static_cast<int32_t>(LightProbeMode::BakedAndRealtime) &&
                 input.probeCoefficients != nullptr)
            std::memcpy(sh.m_Coefficients, input.probeCoefficients, sizeof(sh.m_Coefficients));

        if ((input.flags & ForwardLightingFlags::kForwardBaseOnlyDirectional) == 0)
        {
            const bool onlyMainPerPixel = (input.flags & ForwardLightingFlags::kNoForwardAdd) != 0;
            int32_t border = -1;
            for (int32_t i = 0; i < count; ++i)
            {
                const int32_t index = entries[i].index;
                // Already chosen above; going on would light the object with it twice.
                if (index == 0 && header.mainLight >= 0)
                    continue;
                const ActiveLight& light = lights.lights[static_cast<size_t>(index)];
                const bool important = light.renderMode == static_cast<int32_t>(LightRenderMode::kImportant);
                const bool automatic = light.renderMode == static_cast<int32_t>(LightRenderMode::kAuto);
                // Without a main light so far, the first uncookied directional light that is not
                // marked unimportant takes the role, and uses up no pixel light place.
                if (light.type == LightType::kDirectional && !light.hasCookie && header.mainLight < 0 &&
                    light.renderMode != static_cast<int32_t>(LightRenderMode::kNotImportant))
                {
                    header.mainLight = index;
                    continue;
                }
                const int32_t pixelCount = static_cast<int32_t>(pixel.size());
                // Important lights ignore the limit but still count towards it. With a limit of 2,
                // one important and two automatic lights fill the pixel group with the first two,
                // and the last automatic one moves on to the groups below.
                if (!onlyMainPerPixel && (important || (automatic && pixelCount < input.maxPixelLights)))
                {
                    pixel.push_back(index);
                    // Only an automatic light that takes exactly the last place marks a border.
                    if (!important && pixelCount + 1 == input.maxPixelLights)
                        border = i;
                    continue;
                }
                // On lightmapped objects, lights that did not become main or per-pixel lights are
                // left out altogether.
                if (lightmapped)
                    continue;
                // The four-light vectors hold positions, which a directional light lacks, so it
                // goes to the harmonics, as do lights that arrive once the four vertex slots are
                // full.
                if (light.type == LightType::kDirectional || vertexCount >= kMaxVertexLights)
                    LightUtil::AddLightToSH(node.worldAABB, *light.light, sh, 1.0f);
                else
                    vertex[vertexCount++] = index;
            }

            // Group sizes before the border light is inserted as an extra vertex light; the
            // position v below is counted from these.
            const int32_t pixelBefore = static_cast<int32_t>(pixel.size());
            const int32_t vertexBefore = vertexCount;
            bool droppedVertexLight = false;
            // The fade needs a neighbour on each side, so a border at either end of the list gets
            // none.
            if (border > 0 && border < count - 1 && HasBorderGap(entries, border))
            {
                const float fade = BorderFade(entries, border);
                // The border light stays in the pixel group with this share, and the rest, 1 -
                // fade, goes to the harmonics or to vertex slot 0.
                header.lastPixelLightBlend = fade;
                if (!lightmapped)
                {
                    const ActiveLight& light = lights.lights[static_cast<size_t>(entries[border].index)];
                    if (light.type == LightType::kDirectional)
                    {
                        LightUtil::AddLightToSH(node.worldAABB, *light.light, sh, 1.0f - fade);
                    }
                    else
                    {
                        droppedVertexLight = vertexCount == kMaxVertexLights;
                        // Shifts from the back so that no index is overwritten before it is
                        // copied. With four lights the loop starts at slot 3 and the old last one
                        // drops out; with two it starts at slot 2 and both are kept.
                        for (int32_t v = std::min(vertexCount, kMaxVertexLights - 1); v > 0; --v)
                            vertex[v] = vertex[v - 1];
                        // SetupBaseLights gives the remaining share to slot 0, so the border light
                        // has to be placed there.
                        vertex[0] = entries[border].index;
                        vertexCount = std::min(vertexCount + 1, kMaxVertexLights);
                    }
                }
            }
            // Two pixel and four vertex lights give position 5, or 4 when the insertion pushed the
            // last vertex light out.
            const int32_t v = pixelBefore + vertexBefore - 1 - (droppedVertexLight ? 1 : 0);
            if (vertexCount > 0 && v > 0 && v < count - 1 && HasBorderGap(entries, v))
                header.lastVertexLightBlend = BorderFade(entries, v);
        }
    }

    if (probeMode == static_cast<int32_t>(LightProbeMode::Custom))
    {
        // customProperties is read as a single property sheet only when the flag for several is
        // clear; otherwise null is passed.
        const bool several = (node.customPropertiesFlags & kRenderNodeSeveralCustomProperties) != 0;
        GetShaderSHConstants(several ? nullptr : static_cast<const ShaderPropertySheet*>(node.customProperties),
                             header.sh);
    }
    else
        sh.GetShaderConstants(header.sh);
    // Both counts must be set before ByteSize is called, as it works from them.
    header.pixelLightCount = static_cast<int32_t>(pixel.size());
    header.vertexLightCount = vertexCount;

    // Every light's occlusion is 1: no probe occlusion reaches this host's forward pass.
    const size_t offset = buffer.size();
    // Each light takes 8 bytes, an index and an occlusion value: two pixel and three vertex lights
    // add 40 bytes to the fixed part.
    buffer.resize_uninitialized(offset + header.ByteSize());
    uint8_t* out = buffer.data() + offset;
    new (out) ForwardLightBlock(header);
    auto* indices = reinterpret_cast<int32_t*>(out + sizeof(ForwardLightBlock));
    std::copy(pixel.begin(), pixel.end(), indices);
    std::copy(vertex, vertex + vertexCount, indices + pixel.size());
    float* occlusion = reinterpret_cast<float*>(indices + header.LightCount());
    std::fill(occlusion, occlusion + header.LightCount(), 1.0f);
    return offset;
}
