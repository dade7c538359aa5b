/*
 * Makes the GUI's materials and clip texture on first use and remembers them, with the built-in
 * skin, by instance ID. Each getter resolves its cached ID through the object registry and makes
 * or looks up the object again when nothing live of the expected type answers. The material
 * getters share one routine, which also makes sure of the clip texture. The cache and the skin
 * lookup are file-wide state without a lock.
 */
#include "Modules/IMGUI/GUIDrawingResources.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GfxDevice/GfxTextureParams.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/SharedTextureData.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Graphics/TextureShaderFacts.h"
#include "Runtime/Math/ColorSpace.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace GUIDrawingResourcesCpp
{
constexpr int32_t kLinearColorSpace = 1;
constexpr uint32_t kMaterialHideFlags = 61;
constexpr uint32_t kClipTextureHideFlags = 125;
constexpr uint8_t kInsideTexel = 255;
constexpr uint8_t kBorderTexel = 0;

// Instance IDs, so that an object destroyed behind the cache's back is made again.
struct Cache
{
    int32_t blitMaterial = 0;
    int32_t textureClipMaterial = 0;
    int32_t textClipMaterial = 0;
    int32_t roundedRectMaterial = 0;
    int32_t clipTexture = 0;
    int32_t skin = 0;
};

BuiltinGUISkinLookup s_SkinLookup = nullptr;

Cache& GetCache()
{
    static Cache cache;
    return cache;
}

// ID 0 means nothing is cached. The cast also turns a live object of another type into null, so
// callers treat it like a missing one.
template <class T> T* Resolve(int32_t instanceID)
{
    return instanceID != 0 ? dynamic_cast<T*>(FindLiveObject(instanceID)) : nullptr;
}

Texture2D* MakeClipTexture()
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    texture->SetHideFlags(kClipTextureHideFlags);
    // One byte per texel, sampled as alpha.
    if (!texture->InitTexture(kGUIClipTextureSize, kGUIClipTextureSize, kTexFormatAlpha8, 0, 1, -1))
        return texture;
    texture->SetName(kGUIClipTextureName);
    uint8_t* texels = texture->GetTextureDataForWrite()->GetImageData(0, 0);
    constexpr int32_t last = kGUIClipTextureSize - 1;
    // With a size of 16, last is 15: texels 1 to 14 in both directions get 255, while rows and
    // columns 0 and 15 get 0.
    for (int32_t y = 0; y < kGUIClipTextureSize; ++y)
        for (int32_t x = 0; x < kGUIClipTextureSize; ++x)
            texels[y * kGUIClipTextureSize + x] = x > 0 && x < last && y > 0 && y < last ? kInsideTexel : kBorderTexel;
    texture->Apply(false, false);
    texture->SetFilterMode(kTexFilterNearest);
    // Clamping stretches the 0 border over coordinates outside 0 to 1; repeating would bring the
    // inner texels back there. Nearest filtering keeps border and inside from blending.
    texture->SetWrapMode(kTexWrapClamp);

    static const int32_t property = FastPropertyName::ToID(kGUIClipTextureProperty);
    const ShaderTextureFacts facts = GetShaderTextureFacts(*texture);
    ShaderTextureName name(property);
    GetShaderPassContextOrFallback().properties.SetTexture(name, &facts);
    return texture;
}

Material* GetOrMakeMaterial(int32_t& instanceID, const char* shaderName, bool manualTex2SRGB)
{
    Material* material = Resolve<Material>(instanceID);
    if (material == nullptr)
    {
        material = Material::CreateMaterial(shaderName, Shader::FindShaderByName(shaderName));
        if (material != nullptr)
        {
            material->SetHideFlags(kMaterialHideFlags);
            if (manualTex2SRGB)
            {
                static const int32_t property = FastPropertyName::ToID(kGUIManualTex2SRGBProperty);
                material->SetFloat(property, GetActiveColorSpace() == kLinearColorSpace ? 1.0f : 0.0f);
            }
            // The ID is stored only on success, so after a failed creation the next call tries
            // again.
            instanceID = material->GetInstanceID();
        }
    }
    // This runs for a cached material too, so a clip texture destroyed on its own comes back with
    // the next material request.
    GUIClipTexture();
    return material;
}
} // namespace GUIDrawingResourcesCpp

using namespace GUIDrawingResourcesCpp;

Material* GUIBlitMaterial()
{
    return GetOrMakeMaterial(GetCache().blitMaterial, kGUIBlitShaderName, true);
}

Material* GUITextureClipMaterial()
{
    return GetOrMakeMaterial(GetCache().textureClipMaterial, kGUITextureClipShaderName, true);
}

Material* GUITextClipMaterial()
{
    return GetOrMakeMaterial(GetCache().textClipMaterial, kGUITextClipShaderName, false);
}

Material* GUIRoundedRectMaterial()
{
    return GetOrMakeMaterial(GetCache().roundedRectMaterial, kGUIRoundedRectShaderName, true);
}

Texture2D* GUIClipTexture()
{
    int32_t& id = GetCache().clipTexture;
    Texture2D* texture = Resolve<Texture2D>(id);
    if (texture == nullptr)
    {
        texture = MakeClipTexture();
        id = texture != nullptr ? texture->GetInstanceID() : 0;
    }
    return texture;
}

Object* LoadBuiltinGUISkin()
{
    int32_t& id = GetCache().skin;
    if (Object* skin = Resolve<Object>(id))
        return skin;
    Object* skin = s_SkinLookup != nullptr ? s_SkinLookup(kBuiltinGUISkinResource) : nullptr;
    // A failed lookup stores 0, so the next call asks again and a lookup installed later still
    // takes effect.
    id = skin != nullptr ? skin->GetInstanceID() : 0;
    return skin;
}

void SetBuiltinGUISkinLookup(BuiltinGUISkinLookup lookup)
{
    s_SkinLookup = lookup;
}

void ClearGUIDrawingResources()
{
    // Only the IDs are reset: the objects are not destroyed here, and the installed skin lookup
    // stays.
    GetCache() = Cache();
}
