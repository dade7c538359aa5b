/*
 * Folds GI inputs into hashes that a caller compares to detect a change. The result depends on the
 * order in which values are chained, so reordering calls changes it. For a skybox environment the
 * hash is built up from the material, then the sun direction, then the ambient intensity, and
 * finally the mode and version. Lights and light records are hashed independently of that path.
 * Scene-wide settings arrive through a context, so one context can serve many calls.
 */
#include "Runtime/GI/GIChangeHashes.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/LightmapSettings.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/LightData/Light.h"
#include "Runtime/LightData/RenderSettings.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Math/GammaCurves.h"
#include "Runtime/Math/QuantizedHash.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/QuarnPropertySheet.h"
#include "Runtime/Utilities/SpookyHash.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// A hash being built: each Chain hashes bytes with the running words as the seeds.
class HashChain
{
public:
    HashChain() = default;
    // Continues from an earlier result, which becomes the seed of whatever is chained next.
    explicit HashChain(const Hash128& start) : m_Hash(start) {}

    // The two words go in as seeds and come back as the new hash.
    void Bytes(const void* data, size_t size) { ComputeSpookyHash128(data, size, m_Hash.halves[0], m_Hash.halves[1]); }
    // Hashes the object's raw bytes, so Value should hold no padding and no pointers: padding
    // could differ between equal values, and a pointer would add its address rather than what it
    // points to.
    template <class Value> void Chain(const Value& value) { Bytes(&value, sizeof(Value)); }
    // The terminating null is left out. The text must not be null, since strlen reads it.
    void Text(const char* text) { Bytes(text, std::strlen(text)); }
    void Color(const ColorRGBAf& color)
    {
        // The array fixes the channel order and limits the hash to these four floats.
        const float channels[4] = {color.r, color.g, color.b, color.a};
        Chain(channels);
    }
    const Hash128& Result() const { return m_Hash; }

private:
    Hash128 m_Hash;
};

ColorRGBAf ToLinearKeepingAlpha(const ColorRGBAf& color)
{
    return ColorRGBAf(GammaToLinearSpace(color.r), GammaToLinearSpace(color.g), GammaToLinearSpace(color.b), color.a);
}

// Unsigned, by the first word, then the second.
bool HashLess(const Hash128& a, const Hash128& b)
{
    return a.halves[0] != b.halves[0] ? a.halves[0] < b.halves[0] : a.halves[1] < b.halves[1];
}

// Covers the property's name, scale and offset and, when the texture reference resolves, its
// sampling modes. The texture's instance id and pixels are not part of it.
void ChainTextureProperty(std::vector<Hash128>& hashes, int32_t id, const QuarnTexEnv& texEnv)
{
    HashChain property;
    property.Text(FastPropertyName::GetName(id));
    property.Chain(texEnv.m_Scale.x);
    property.Chain(texEnv.m_Scale.y);
    property.Chain(texEnv.m_Offset.x);
    property.Chain(texEnv.m_Offset.y);
    if (const Texture* texture = PPtr<Texture>(texEnv.m_Texture.instanceID).Resolve())
    {
        property.Chain(texture->GetWrapModeU());
        property.Chain(texture->GetWrapModeV());
        property.Chain(texture->GetWrapModeW());
        property.Chain(texture->GetFilterMode());
    }
    hashes.push_back(property.Result());
}

Vector3f SunDirection(const RenderSettings& settings)
{
    // This is both the local axis that gets rotated and the fallback: without a sun, game object
    // or transform the result equals that of an unrotated sun.
    const Vector3f backward(0.0f, 0.0f, -1.0f);
    const Light* sun = settings.GetStoredSun().Resolve();
    const GameObject* gameObject = sun != nullptr ? sun->GetGameObjectPtr() : nullptr;
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->TransformDirection(backward) : backward;
}

// The light's placement as GI sees it: its transform's, or the light data's without a game object.
Matrix4x4f LightToWorld(const Light& light)
{
    const GameObject* gameObject = light.GetGameObjectPtr();
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    Matrix4x4f matrix = transform != nullptr ? transform->GetLocalToWorldMatrix() : light.GetLightData().m_LightToWorld;
    // A directional light shines the same from anywhere, so its translation column becomes 0, 0,
    // 0, 1. Moving the light then leaves the hash alone, while rotating it still changes it.
    if (light.GetType() == LightType::kDirectional)
    {
        matrix.Get(0, 3) = 0.0f;
        matrix.Get(1, 3) = 0.0f;
        matrix.Get(2, 3) = 0.0f;
        matrix.Get(3, 3) = 1.0f;
    }
    return matrix;
}

// The one 32-bit value of an area light's settings: a word of its size's hash, so a change of
// either side reaches it.
uint32_t AreaValue(const Vector2f& size)
{
    const float sides[2] = {size.x, size.y};
    return static_cast<uint32_t>(ComputeSpookyHash128(sides, sizeof(sides)).halves[0]);
}
} // namespace

GIHashContext GIHashContext::FromScene()
{
    GIHashContext context;
    context.colorSpace = GetActiveColorSpace();
    if (LightmapSettings* lightmaps = GetLightmapSettingsPtr())
        context.albedoBoost = lightmaps->GetGISettings().m_AlbedoBoost;
    if (const GraphicsSettings* graphics = GetGraphicsSettingsPtr())
    {
        context.lightsUseLinearIntensity = graphics->GetLightsUseLinearIntensity();
        context.lightsUseColorTemperature = graphics->GetLightsUseColorTemperature();
    }
    return context;
}

Hash128 GetEnvironmentHash(const RenderSettings& settings, const GIHashContext& context)
{
    const int32_t mode = settings.GetAmbientModeValue();
    HashChain hash;
    const Material* skybox = settings.GetSkyboxMaterial();
    // Skybox mode without a material falls through to the last branch and is hashed by its sky
    // colour. ProcessSkybox chooses its source by the same conditions, so the two have to be
    // changed together.
    if (mode == static_cast<int32_t>(AmbientMode::kSkybox) && skybox != nullptr)
    {
        hash = HashChain(GetSkyboxHash(settings, context));
    }
    else if (mode == static_cast<int32_t>(AmbientMode::kTrilight))
    {
        hash.Color(ToLinearKeepingAlpha(settings.GetAmbientSkyColor()));
        hash.Color(ToLinearKeepingAlpha(settings.GetAmbientEquatorColor()));
        hash.Color(ToLinearKeepingAlpha(settings.GetAmbientGroundColor()));
    }
    else
    {
        const ColorRGBAf sky = settings.GetAmbientSkyColor();
        // A black sky adds nothing to the chain, whatever its alpha: (0, 0, 0, 0) and (0, 0, 0, 1)
        // hash alike.
        if (sky.r != 0.0f || sky.g != 0.0f || sky.b != 0.0f)
            hash.Color(ToLinearKeepingAlpha(sky));
    }
    // Keeps modes apart when their colour parts agree. For a black flat sky, the mode and the
    // version are all that is hashed.
    hash.Chain(mode);
    hash.Chain(kGIEnvironmentHashVersion);
    return hash.Result();
}

Hash128 GetEnvironmentHash()
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    return settings != nullptr ? GetEnvironmentHash(*settings, GIHashContext::FromScene()) : Hash128();
}

Hash128 GetSkyboxHash(const RenderSettings& settings, const GIHashContext& context)
{
    HashChain hash(GetSkyboxMaterialHash(settings, settings.GetSkyboxMaterial(), context));
    // Chained here and not in GetSkyboxMaterialHash, whose result therefore does not depend on the
    // ambient intensity.
    hash.Chain(settings.GetAmbientIntensity());
    return hash.Result();
}

Hash128 GetSkyboxMaterialHash(const RenderSettings& settings, const Material* material, const GIHashContext& context)
{
    // The direction is hashed in quantized form, so that rounding noise in the transform is less
    // likely to count as a change. A null material contributes a zero hash, and the sun is still
    // combined with it.
    return CombineHash128(GetMaterialHash(material, context), Hash128(), HashVector3Quantized(SunDirection(settings)));
}

Hash128 GetMaterialHash(const Material* material, const GIHashContext& context)
{
    if (material == nullptr)
        return Hash128();
    const QuarnPropertySheet& saved = material->GetSavedProperties();
    std::vector<Hash128> properties;
    // Each loop below pushes one hash per entry, so this reserves the exact count: 3 textures, 5
    // floats and 2 colours make 10 hashes.
    properties.reserve(saved.m_TexEnvs.size() + saved.m_Floats.size() + saved.m_Colors.size());
    for (const auto& [id, texEnv] : saved.m_TexEnvs)
        ChainTextureProperty(properties, id, texEnv);
    for (const auto& [id, value] : saved.m_Floats)
    {
        HashChain property;
        // The name ties the value to its property, so two floats that swap their values change the
        // hash.
        property.Text(FastPropertyName::GetName(id));
        property.Chain(value);
        properties.push_back(property.Result());
    }
    for (const auto& [id, value] : saved.m_Colors)
    {
        HashChain property;
        property.Text(FastPropertyName::GetName(id));
        property.Color(value);
        properties.push_back(property.Result());
    }
    // Sorting makes the result independent of the order in which the sheet stores its properties.
    // Without it, the same material could hash differently after its entries were rearranged.
    std::sort(properties.begin(), properties.end(), HashLess);

    HashChain hash;
    // The sorted hashes go in as one block; 10 properties make 160 bytes.
    hash.Bytes(properties.data(), properties.size() * sizeof(Hash128));
    hash.Chain(material->GetLightmapFlags());
    hash.Text(material->GetShaderKeywords().c_str());
    // The property colours went in unconverted, so the colour space is chained to make a switch
    // between gamma and linear show up.
    hash.Chain(context.colorSpace);
    hash.Chain(context.albedoBoost);
    return hash.Result();
}

Hash128 GetLightHash(const Light& light, const GIHashContext& context)
{
    const SharedLightData& data = light.GetLightData();
    const LightType type = light.GetType();
    HashChain hash;
    hash.Chain(static_cast<int32_t>(type));
    hash.Chain(HashMatrixQuantized(LightToWorld(light)));
    // Rectangle and disc lights are described by their size, so it takes the place of the range,
    // which does not enter their hash.
    if (type == LightType::kRectangle || type == LightType::kDisc)
        hash.Chain(AreaValue(data.m_AreaSize));
    else
        hash.Chain(data.m_Range);
    hash.Chain(data.m_SpotAngle);
    hash.Color(data.m_FinalColor);
    hash.Chain(data.m_BounceIntensity);
    hash.Chain(data.m_Shadows.m_Type);
    hash.Chain(data.m_ColorTemperature);
    // The flags go in as one byte of 0 or 1, independent of how a bool is stored.
    hash.Chain(static_cast<uint8_t>(context.lightsUseLinearIntensity ? 1 : 0));
    hash.Chain(static_cast<uint8_t>(context.lightsUseColorTemperature ? 1 : 0));
    const uint8_t zeros[8] = {};
    // These 16 zero bytes carry nothing from the light but belong to the form of the hash:
    // dropping or regrouping them gives different values.
    hash.Bytes(zeros, 4);
    hash.Bytes(zeros, 4);
    hash.Bytes(zeros, 8);
    return hash.Result();
}

Hash128 GetLightRecordBytesHash(const void* record, size_t size)
{
    // A record no longer than its id has nothing left to hash, and returning here also keeps the
    // subtraction below from wrapping. A 20-byte record hashes bytes 4 to 19, including padding,
    // so equal records match only if their padding does too.
    if (size <= sizeof(int32_t))
        return Hash128();
    return ComputeSpookyHash128(static_cast<const uint8_t*>(record) + sizeof(int32_t), size - sizeof(int32_t));
}
