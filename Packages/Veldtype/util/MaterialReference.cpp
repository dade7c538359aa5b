/*
 * Gives each distinct material of a text a slot in the caller's array, and keeps a run-wide
 * registry that finds fonts, sprites, materials and gradients by hash. Slots are keyed by material
 * instance ID through the caller's lookup, whose size is also the next free index, so array and
 * lookup have to be reset together. The registry is independent of those slots: its Add methods
 * fill four maps in one shared instance, and its TryGet methods read them back.
 */
#include "Packages/Veldtype/util/MaterialReference.h"

#include "StandIns/ScriptRuntime/Array.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Veldtype
{
using ScriptRuntime::Ref;

namespace MaterialReferenceDetail
{
// A null material has ID 0, so null materials all share one entry in an index lookup.
int32_t IdOf(const Ref<QuarnEngine::Material>& material)
{
    return material.IsNull() ? 0 : material->GetInstanceID();
}

// Compares by ID, so a null material also matches a font whose own material is null. Without a
// font the answer is false.
bool IsFontsOwn(const Ref<QuarnEngine::Material>& material, const Ref<VLD_FontAsset>& fontAsset)
{
    return !fontAsset.IsNull() && IdOf(material) == IdOf(fontAsset->get_material());
}

MaterialReference& SlotAt(std::span<MaterialReference> references, int32_t index)
{
    // A negative index becomes a huge value in the cast, so this one test rejects both ends of the
    // range.
    if (static_cast<size_t>(index) >= references.size())
        ScriptRuntime::ThrowIndexOutOfRange();
    return references[static_cast<size_t>(index)];
}

// The key is new: the whole map takes it, duplicates fail as the script runtime's dictionaries do.
template <class V> void InsertNew(std::unordered_map<int32_t, V>& map, int32_t key, const V& value)
{
    if (!map.emplace(key, value).second)
        ScriptRuntime::ThrowArgument("An item with the same key has already been added.");
}
} // namespace MaterialReferenceDetail

using namespace MaterialReferenceDetail;

MaterialReference::MaterialReference(int32_t newIndex, Ref<VLD_FontAsset> newFontAsset, Ref<VLD_SpriteAsset> newSpriteAsset,
                                     Ref<QuarnEngine::Material> newMaterial, float newPadding)
    : index(newIndex), fontAsset(newFontAsset), spriteAsset(newSpriteAsset), material(newMaterial),
      isDefaultMaterial(IsFontsOwn(newMaterial, newFontAsset)), padding(newPadding)
{
}

bool MaterialReference::Contains(std::span<const MaterialReference> references, const Ref<VLD_FontAsset>& fontAsset)
{
    const int32_t wanted = fontAsset.IsNull() ? 0 : fontAsset->GetInstanceID();
    for (const MaterialReference& reference : references)
    {
        // Slots are filled from 0 without gaps, so the first one without a font marks the end of
        // those in use.
        if (reference.fontAsset.IsNull())
            return false;
        if (reference.fontAsset->GetInstanceID() == wanted)
            return true;
    }
    return false;
}

// A known material returns its index with nothing in its slot changed, even if fontAsset differs
// from the one stored. A new one takes the next slot: with three materials in the lookup, it gets
// index 3.
int32_t MaterialReference::AddMaterialReference(Ref<QuarnEngine::Material> material, Ref<VLD_FontAsset> fontAsset,
                                                std::span<MaterialReference> references, IndexLookup& indexLookup)
{
    const int32_t id = IdOf(material);
    if (const auto found = indexLookup.find(id); found != indexLookup.end())
        return found->second;
    const int32_t index = static_cast<int32_t>(indexLookup.size());
    indexLookup[id] = index;
    MaterialReference& slot = SlotAt(references, index);
    slot.index = index;
    slot.fontAsset = fontAsset;
    slot.spriteAsset = nullptr;
    slot.material = material;
    slot.isDefaultMaterial = IsFontsOwn(material, fontAsset);
    // Adding a material does not count as a use. The padding and fallback fields are not written
    // here, so a reused slot keeps their earlier values.
    slot.referenceCount = 0;
    return index;
}

// Shares the lookup with the font overload, so sprite and font materials draw their indices from
// one sequence.
int32_t MaterialReference::AddMaterialReference(Ref<QuarnEngine::Material> material, Ref<VLD_SpriteAsset> spriteAsset,
                                                std::span<MaterialReference> references, IndexLookup& indexLookup)
{
    const int32_t id = IdOf(material);
    if (const auto found = indexLookup.find(id); found != indexLookup.end())
        return found->second;
    const int32_t index = static_cast<int32_t>(indexLookup.size());
    indexLookup[id] = index;
    MaterialReference& slot = SlotAt(references, index);
    slot.index = index;
    // With a font set here, Contains does not take a sprite's slot for the end of the list. At
    // index 0 the slot reads itself and keeps the font it had.
    slot.fontAsset = SlotAt(references, 0).fontAsset;
    slot.spriteAsset = spriteAsset;
    slot.material = material;
    slot.isDefaultMaterial = true;
    slot.referenceCount = 0;
    return index;
}

VLD_MaterialReferenceRegistry& VLD_MaterialReferenceRegistry::Instance()
{
    static VLD_MaterialReferenceRegistry s_instance;
    return s_instance;
}

// Registers under two keys, the font's hash and its material's hash. A font already known returns
// quietly, but a new font whose material hash is taken raises the duplicate-key error.
void VLD_MaterialReferenceRegistry::AddFontAsset(const Ref<VLD_FontAsset>& fontAsset)
{
    VLD_MaterialReferenceRegistry& registry = Instance();
    if (registry.m_fontAssetLookup.count(fontAsset->get_hashCode()) != 0)
        return;
    registry.m_fontAssetLookup.emplace(fontAsset->get_hashCode(), fontAsset);
    InsertNew(registry.m_materialLookup, fontAsset->get_materialHashCode(), fontAsset->get_material());
}

// One hash serves as key for both the sprite asset and its material, so it must also be unused
// among the font materials.
void VLD_MaterialReferenceRegistry::AddSpriteAsset(const Ref<VLD_SpriteAsset>& spriteAsset, int32_t hashCode,
                                                   const Ref<QuarnEngine::Material>& material)
{
    VLD_MaterialReferenceRegistry& registry = Instance();
    if (registry.m_spriteAssetLookup.count(hashCode) != 0)
        return;
    registry.m_spriteAssetLookup.emplace(hashCode, spriteAsset);
    InsertNew(registry.m_materialLookup, hashCode, material);
}

// There is no early return for a known hash, so check with TryGetMaterial first when it may
// already be registered.
void VLD_MaterialReferenceRegistry::AddFontMaterial(int32_t hashCode, const Ref<QuarnEngine::Material>& material)
{
    InsertNew(Instance().m_materialLookup, hashCode, material);
}

void VLD_MaterialReferenceRegistry::AddColorGradientPreset(int32_t hashCode, const Ref<QuarnEngine::Object>& gradient)
{
    // Here emplace ignores a repeated hash: the first gradient stays and no error is raised.
    Instance().m_colorGradientLookup.emplace(hashCode, gradient);
}

bool VLD_MaterialReferenceRegistry::Contains(const Ref<VLD_FontAsset>& fontAsset)
{
    return Instance().m_fontAssetLookup.count(fontAsset->get_hashCode()) != 0;
}

namespace MaterialReferenceDetail
{
template <class V> bool TryGet(const std::unordered_map<int32_t, V>& map, int32_t key, V& value)
{
    // Cleared before the search, so a miss cannot leave the caller with an old reference. A stored
    // null still counts as found and returns true.
    value = nullptr;
    const auto found = map.find(key);
    if (found == map.end())
        return false;
    value = found->second;
    return true;
}
} // namespace MaterialReferenceDetail

bool VLD_MaterialReferenceRegistry::TryGetFontAsset(int32_t hashCode, Ref<VLD_FontAsset>& fontAsset)
{
    return TryGet(Instance().m_fontAssetLookup, hashCode, fontAsset);
}

bool VLD_MaterialReferenceRegistry::TryGetSpriteAsset(int32_t hashCode, Ref<VLD_SpriteAsset>& spriteAsset)
{
    return TryGet(Instance().m_spriteAssetLookup, hashCode, spriteAsset);
}

bool VLD_MaterialReferenceRegistry::TryGetColorGradientPreset(int32_t hashCode, Ref<QuarnEngine::Object>& gradient)
{
    return TryGet(Instance().m_colorGradientLookup, hashCode, gradient);
}

// Finds materials added through any of the three routes, font, sprite or AddFontMaterial, since
// they share one map.
bool VLD_MaterialReferenceRegistry::TryGetMaterial(int32_t hashCode, Ref<QuarnEngine::Material>& material)
{
    return TryGet(Instance().m_materialLookup, hashCode, material);
}
} // namespace Veldtype
