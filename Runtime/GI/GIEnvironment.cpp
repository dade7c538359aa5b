/*
 * Fills a linear-space float cube map with the ambient environment, choosing its source by ambient
 * mode. A skybox material is left to a registered callback, trilight colours are painted face by
 * face into a byte image and converted, and other cases become one flat colour. The callback is
 * file-level state and has to be registered before a skybox can be processed.
 */
#include "Runtime/GI/GIEnvironment.h"

#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstring>

namespace
{
GISkyboxRenderer g_SkyboxRenderer = nullptr;

// The gradient's faces: the sides the equator colour, up the sky's, down the ground's.
enum class GradientPart
{
    Equator,
    Sky,
    Ground,
};
// Indexed by face number, with up at 2 and down at 3. The order has to match the face layout of
// the output.
constexpr GradientPart kGradientFaces[kEnvironmentFaces] = {GradientPart::Equator, GradientPart::Equator,
                                                            GradientPart::Sky,     GradientPart::Ground,
                                                            GradientPart::Equator, GradientPart::Equator};
constexpr size_t kARGBChannels = 4;
constexpr float kByteMax = 255.0f;

uint8_t ToByte(float value)
{
    // The cast truncates, so adding 0.5 rounds to the nearest byte: 0.5 becomes 127.5, then 128.
    // The clamp keeps the result within 0 to 255.
    return static_cast<uint8_t>(std::clamp(value, 0.0f, 1.0f) * kByteMax + 0.5f);
}
} // namespace

void SetGISkyboxRenderer(GISkyboxRenderer renderer)
{
    g_SkyboxRenderer = renderer;
}

GISkyboxRenderer GetGISkyboxRenderer()
{
    return g_SkyboxRenderer;
}

void ConvertSkyboxFace(float* output, int32_t size, float intensity, int32_t face, const EnvironmentFaceImage& image,
                       bool linearValues)
{
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    // Faces lie one after another: at size 8, face 2 starts 128 texels in.
    float* out = output + texels * kEnvironmentTexelFloats * static_cast<size_t>(face);
    for (size_t i = 0; i < texels; ++i)
    {
        float rgb[3];
        for (size_t c = 0; c < 3; ++c)
        {
            // A, R, G, B: red is the second channel.
            const size_t channel = i * kARGBChannels + 1 + c;
            rgb[c] = image.format == EnvironmentFaceImage::Format::ARGB8
                         ? static_cast<const uint8_t*>(image.texels)[channel] / kByteMax
                         : static_cast<const float*>(image.texels)[channel];
            // The intensity multiplies gamma-encoded values, so linear input is encoded first.
            // Both kinds then share the decode below; without this step linear input would be
            // decoded twice and come out too dark.
            if (linearValues)
                rgb[c] = LinearToGammaSpace(rgb[c]);
            out[i * kEnvironmentTexelFloats + c] = GammaToLinearSpace(rgb[c] * intensity);
        }
        // The image's own alpha is not used.
        out[i * kEnvironmentTexelFloats + 3] = 1.0f;
    }
}

bool FillFlatEnvironment(const ColorRGBAf& colour, int32_t size, float* output)
{
    const float linear[kEnvironmentTexelFloats] = {GammaToLinearSpace(colour.r), GammaToLinearSpace(colour.g),
                                                   GammaToLinearSpace(colour.b), colour.a};
    for (size_t i = 0; i < GetEnvironmentFloatCount(size); i += kEnvironmentTexelFloats)
        std::memcpy(output + i, linear, sizeof(linear));
    return true;
}

bool ProcessSkybox(const RenderSettings& settings, int32_t size, float* output)
{
    if (output == nullptr)
        return false;
    const int32_t mode = settings.GetAmbientModeValue();
    // With a skybox material there is no fallback to a flat colour: a missing or failing renderer
    // makes the whole call return false.
    if (mode == static_cast<int32_t>(AmbientMode::kSkybox) && settings.GetSkyboxMaterial() != nullptr)
        return g_SkyboxRenderer != nullptr && g_SkyboxRenderer(settings, size, output);
    // Skybox mode without a material also ends up here.
    if (mode != static_cast<int32_t>(AmbientMode::kTrilight))
        return FillFlatEnvironment(settings.GetAmbientSkyColor(), size, output);
    const size_t texels = static_cast<size_t>(size) * static_cast<size_t>(size);
    // Holds a single face and is overwritten completely for each one.
    dynamic_array<uint8_t> image(texels * kARGBChannels, kMemTempAlloc);
    for (size_t face = 0; face < kEnvironmentFaces; ++face)
    {
        const GradientPart part = kGradientFaces[face];
        const ColorRGBAf colour = part == GradientPart::Sky      ? settings.GetAmbientSkyColor()
                                  : part == GradientPart::Ground ? settings.GetAmbientGroundColor()
                                                                 : settings.GetAmbientEquatorColor();
        // The byte order must match ConvertSkyboxFace, which reads red from the second channel.
        const uint8_t argb[kARGBChannels] = {ToByte(colour.a), ToByte(colour.r), ToByte(colour.g), ToByte(colour.b)};
        for (size_t i = 0; i < texels; ++i)
            std::memcpy(image.data() + i * kARGBChannels, argb, sizeof(argb));
        // The ambient colours are gamma-encoded, hence linearValues is false: a channel of 0.5 is
        // stored as 128 and comes out as about 0.216.
        ConvertSkyboxFace(output, size, 1.0f, static_cast<int32_t>(face),
                          EnvironmentFaceImage{EnvironmentFaceImage::Format::ARGB8, image.data()}, false);
    }
    return true;
}
