#pragma once
// MaterialReference: one material a text draws with, at its index in the text's array (which is also
// the index of the mesh info receiving its quads), with the font or sprite asset it serves and how
// many characters of the current layout use it. Main thread.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "ScriptAPI/Core/Material.h"

#include <cstdint>
#include <span>
#include <unordered_map>

namespace Veldtype
{
struct MaterialReference
{
    using IndexLookup = std::unordered_map<int32_t, int32_t>;

    MaterialReference() = default;
    // isDefaultMaterial: the material is the font asset's own.
    MaterialReference(int32_t index, ScriptRuntime::Ref<VLD_FontAsset> fontAsset,
                      ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset, ScriptRuntime::Ref<QuarnEngine::Material> material,
                      float padding);

    // Up to the first entry without a font asset.
    static bool Contains(std::span<const MaterialReference> references, const ScriptRuntime::Ref<VLD_FontAsset>& fontAsset);
    // The material's index, adding an entry at the next free index (the caller sized the array; an
    // index past it is an index error).
    static int32_t AddMaterialReference(ScriptRuntime::Ref<QuarnEngine::Material> material,
                                        ScriptRuntime::Ref<VLD_FontAsset> fontAsset, std::span<MaterialReference> references,
                                        IndexLookup& indexLookup);
    // A sprite's entry serves the font of entry 0 and is always the default material.
    static int32_t AddMaterialReference(ScriptRuntime::Ref<QuarnEngine::Material> material,
                                        ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset,
                                        std::span<MaterialReference> references, IndexLookup& indexLookup);

    int32_t index = 0;
    ScriptRuntime::Ref<VLD_FontAsset> fontAsset;
    ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset;
    ScriptRuntime::Ref<QuarnEngine::Material> material;
    bool isDefaultMaterial = false;
    bool isFallbackMaterial = false;
    ScriptRuntime::Ref<QuarnEngine::Material> fallbackMaterial;
    float padding = 0.0f;
    int32_t referenceCount = 0;
};

// The assets and materials tags have named, by name hash, for the whole run. Main thread.
class VLD_MaterialReferenceRegistry
{
public:
    static void AddFontAsset(const ScriptRuntime::Ref<VLD_FontAsset>& fontAsset);
    static void AddSpriteAsset(const ScriptRuntime::Ref<VLD_SpriteAsset>& spriteAsset, int32_t hashCode,
                               const ScriptRuntime::Ref<QuarnEngine::Material>& material);
    // A hash already present is a duplicate-key error.
    static void AddFontMaterial(int32_t hashCode, const ScriptRuntime::Ref<QuarnEngine::Material>& material);
    static void AddColorGradientPreset(int32_t hashCode, const ScriptRuntime::Ref<QuarnEngine::Object>& gradient);
    static bool Contains(const ScriptRuntime::Ref<VLD_FontAsset>& fontAsset);
    static bool TryGetFontAsset(int32_t hashCode, ScriptRuntime::Ref<VLD_FontAsset>& fontAsset);
    static bool TryGetSpriteAsset(int32_t hashCode, ScriptRuntime::Ref<VLD_SpriteAsset>& spriteAsset);
    static bool TryGetColorGradientPreset(int32_t hashCode, ScriptRuntime::Ref<QuarnEngine::Object>& gradient);
    static bool TryGetMaterial(int32_t hashCode, ScriptRuntime::Ref<QuarnEngine::Material>& material);

private:
    static VLD_MaterialReferenceRegistry& Instance();

    std::unordered_map<int32_t, ScriptRuntime::Ref<QuarnEngine::Material>> m_materialLookup;
    std::unordered_map<int32_t, ScriptRuntime::Ref<VLD_FontAsset>> m_fontAssetLookup;
    std::unordered_map<int32_t, ScriptRuntime::Ref<VLD_SpriteAsset>> m_spriteAssetLookup;
    std::unordered_map<int32_t, ScriptRuntime::Ref<QuarnEngine::Object>> m_colorGradientLookup;
};
} // namespace Veldtype
