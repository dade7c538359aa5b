/*
 * Shares derived materials among their users, so that equal requests get the same instance. Mask
 * materials are listed by base material and stencil id, counted from 1 when created, and destroyed
 * as soon as their last reference is released. Fallback materials are keyed by source material and
 * atlas, start at count 0, and are only queued when their count falls below 1. The queue is
 * emptied later from the canvas and camera callbacks that Get registers, and an entry retained
 * again in the meantime survives. All of this lives in one State that Get creates on first use.
 */
#include "Packages/Veldtype/components/VLD_MaterialManager.h"

#include "Packages/Veldtype/util/VLD_ObjectPool.h"
#include "Packages/Veldtype/util/VLD_ShaderUtilities.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UIModule/Canvas.h"

#include <algorithm>
#include <array>
#include <string>

namespace Veldtype
{
namespace MaterialManagerDetail
{
using QuarnEngine::Material;
using ScriptRuntime::Ref;
using SU = VLD_ShaderUtilities;

// The fill call comes before every read, so callers need not care whether the id table has been
// set up yet.
int32_t ManagerPropertyId(int32_t property)
{
    SU::GetShaderPropertyIDs();
    return SU::s_propertyIds[static_cast<size_t>(property)];
}

// Two null references do not match here, so an entry whose material is gone is never taken for a
// null argument.
bool ManagerSameInstance(const Ref<QuarnEngine::Object>& a, const Ref<QuarnEngine::Object>& b)
{
    return static_cast<bool>(a) && static_cast<bool>(b) && a->GetInstanceID() == b->GetInstanceID();
}

Ref<System::String> ManagerText(const std::string& text)
{
    return System::String::FromUtf8(text);
}

std::string ManagerNameOf(const Ref<Material>& material)
{
    return static_cast<bool>(material) ? material->get_name()->ToUtf8() : std::string();
}

// The atlas-dependent floats a derived material takes from its font, in the order they are copied.
constexpr std::array<int32_t, 5> kAtlasFloats{SU::kGradientScale, SU::kTextureWidth, SU::kTextureHeight, SU::kWeightNormal,
                                              SU::kWeightBold};

void HideDerived(const Ref<Material>& material)
{
    material->set_hideFlags(static_cast<QuarnEngine::HideFlags>(VLD_MaterialManager::kDerivedHideFlags));
}
} // namespace MaterialManagerDetail

using namespace MaterialManagerDetail;

VLD_MaterialManager::State& VLD_MaterialManager::Get()
{
    // The initializer of a function-local static runs once, so the two callbacks are subscribed a
    // single time. The state is never deleted, so it remains valid for callbacks that arrive late
    // in the process.
    static State* const s_state = [] {
        State* state = new State();
        QuarnEngine::Camera::onPreRender += System::Action<Ref<QuarnEngine::Camera>>::FromLambda(
            [](Ref<QuarnEngine::Camera> camera) { OnCameraPreRender(camera); });
        QuarnEngine::Canvas::add_willRenderCanvases(
            QuarnEngine::Canvas::WillRenderCanvases::FromLambda([] { OnCanvasesWillRender(); }));
        return state;
    }();
    return *s_state;
}

// ---- Mask materials ---------------------------------------------------------------------------------

Ref<Material> VLD_MaterialManager::AcquireMaskMaterial(Ref<Material> baseMaterial, int32_t stencilId)
{
    // Without a stencil property there is nothing to derive, so the caller gets its own base
    // material back and no reference is counted.
    if (!SU::HasProperty(baseMaterial, SU::kStencilId))
    {
        QuarnEngine::Debug::LogWarning(ManagerText(std::string(kNoStencilSupport) + ManagerNameOf(baseMaterial) + kNoStencilSupportEnd),
                                       Ref<QuarnEngine::Object>(baseMaterial));
        return baseMaterial;
    }
    State& state = Get();
    // Both the base and the stencil id have to match. Asking for base M with id 1 twice gives one
    // material with count 2, while M with id 3 gets a material of its own.
    for (VLD_MaskMaterialEntry& entry : state.maskMaterials)
        if (ManagerSameInstance(entry.baseMaterial, baseMaterial) && entry.stencilId == stencilId)
        {
            ++entry.referenceCount;
            return entry.maskMaterial;
        }
    Ref<Material> mask = ScriptRuntime::New<Material>(baseMaterial);
    HideDerived(mask);
    mask->set_shaderKeywords(baseMaterial->get_shaderKeywords());
    mask->SetFloat(ManagerPropertyId(SU::kStencilId), static_cast<float>(stencilId));
    // With the equal comparison, the material draws only where the stencil buffer already holds
    // this id.
    mask->SetFloat(ManagerPropertyId(SU::kStencilComp), kCompareEqual);
    state.maskMaterials.push_back(VLD_MaskMaterialEntry{baseMaterial, mask, 1, stencilId});
    return mask;
}

// Gives back one reference taken by AcquireMaskMaterial or RegisterMaskMaterial. From count 2 the
// material stays with count 1; from count 1 it is unlisted and destroyed. Null and unlisted
// materials are ignored.
void VLD_MaterialManager::ReleaseMaskMaterial(Ref<Material> maskMaterial)
{
    if (!maskMaterial)
        return;
    std::vector<VLD_MaskMaterialEntry>& list = Get().maskMaterials;
    const auto found = std::find_if(list.begin(), list.end(), [&](const VLD_MaskMaterialEntry& entry) {
        return ManagerSameInstance(entry.maskMaterial, maskMaterial);
    });
    if (found == list.end())
        return;
    if (found->referenceCount > 1)
    {
        --found->referenceCount;
        return;
    }
    // The entry's reference is copied first because the erase destroys the entry. Unlisting before
    // destroying means the list never holds a destroyed material from this path.
    Ref<Material> doomed = found->maskMaterial;
    list.erase(found);
    QuarnEngine::Object::DestroyImmediate(doomed);
}

// Lists a mask material made elsewhere. If it is already listed, only its count rises, and the
// base and stencil id recorded first are kept.
void VLD_MaterialManager::RegisterMaskMaterial(Ref<Material> baseMaterial, Ref<Material> maskMaterial, int32_t stencilId)
{
    std::vector<VLD_MaskMaterialEntry>& list = Get().maskMaterials;
    for (VLD_MaskMaterialEntry& entry : list)
        if (QuarnEngine::Object::op_Equality(entry.maskMaterial, maskMaterial))
        {
            ++entry.referenceCount;
            return;
        }
    list.push_back(VLD_MaskMaterialEntry{baseMaterial, maskMaterial, 1, stencilId});
}

// Drops the entry whatever its count and leaves the material alive, so destroying it is then up to
// the caller.
void VLD_MaterialManager::ForgetMaskMaterial(Ref<Material> maskMaterial)
{
    std::vector<VLD_MaskMaterialEntry>& list = Get().maskMaterials;
    const auto found = std::find_if(list.begin(), list.end(), [&](const VLD_MaskMaterialEntry& entry) {
        return QuarnEngine::Object::op_Equality(entry.maskMaterial, maskMaterial);
    });
    if (found != list.end())
        list.erase(found);
}

void VLD_MaterialManager::ReleaseMaskMaterialOfBase(Ref<Material> baseMaterial)
{
    std::vector<VLD_MaskMaterialEntry>& list = Get().maskMaterials;
    // The match is on the base alone, so when a base has masks for several stencil ids, the entry
    // listed first is the one released.
    const auto found = std::find_if(list.begin(), list.end(), [&](const VLD_MaskMaterialEntry& entry) {
        return QuarnEngine::Object::op_Equality(entry.baseMaterial, baseMaterial);
    });
    if (found == list.end())
    {
        QuarnEngine::Debug::Log(ManagerText(std::string(kNoMaskOfBase) + ManagerNameOf(baseMaterial) + "\"."));
        return;
    }
    if (found->referenceCount > 1)
    {
        --found->referenceCount;
        QuarnEngine::Debug::Log(ManagerText(std::string(kMaskReleased) + ManagerNameOf(found->maskMaterial) + kMaskReferencesLeft +
                                     std::to_string(found->referenceCount) + "."));
        return;
    }
    Ref<Material> doomed = found->maskMaterial;
    // The name and instance id are read for the message while the material still exists.
    QuarnEngine::Debug::Log(ManagerText(std::string(kMaskReleased) + ManagerNameOf(doomed) + kMaskDestroyed +
                                 std::to_string(static_cast<bool>(doomed) ? doomed->GetInstanceID() : 0) + "."));
    list.erase(found);
    QuarnEngine::Object::DestroyImmediate(doomed);
}

Ref<Material> VLD_MaterialManager::FindBaseOfMaskMaterial(Ref<Material> maskMaterial)
{
    for (const VLD_MaskMaterialEntry& entry : Get().maskMaterials)
        if (QuarnEngine::Object::op_Equality(entry.maskMaterial, maskMaterial))
            return entry.baseMaterial;
    return nullptr;
}

// Changes the given material itself and returns it, with no copy and no entry. Id 0 means no
// masking, so the comparison is set to always pass; other ids must equal the buffer's value.
Ref<Material> VLD_MaterialManager::ApplyStencil(Ref<Material> material, int32_t stencilId)
{
    material->SetFloat(ManagerPropertyId(SU::kStencilId), static_cast<float>(stencilId));
    material->SetFloat(ManagerPropertyId(SU::kStencilComp), stencilId == 0 ? kCompareAlways : kCompareEqual);
    return material;
}

void VLD_MaterialManager::DestroyAllMaskMaterials()
{
    std::vector<VLD_MaskMaterialEntry>& list = Get().maskMaterials;
    if (list.empty())
    {
        QuarnEngine::Debug::Log(ManagerText(kNoMaskMaterials));
        return;
    }
    std::vector<VLD_MaskMaterialEntry> doomed;
    // The swap empties the shared list before the first material is destroyed. Reference counts
    // are ignored, so materials still in use go too.
    doomed.swap(list);
    for (VLD_MaskMaterialEntry& entry : doomed)
        if (entry.maskMaterial)
            QuarnEngine::Object::DestroyImmediate(entry.maskMaterial);
}

// ---- Stencil depth and modifiers --------------------------------------------------------------------

int32_t VLD_MaterialManager::ComputeStencilId(Ref<QuarnEngine::GameObject> gameObject)
{
    Ref<QuarnEngine::Transform> t = gameObject->get_transform();
    Ref<QuarnEngine::Transform> root = FindStencilRootCanvas(t);
    // An object that is itself the stencil root has no masks above it to count.
    if (ManagerSameInstance(t, root))
        return 0;
    int32_t depth = 0;
    Ref<System::Collections::Generic::List<QuarnEngine::UI::Mask>> masks = VLD_ListPool<QuarnEngine::UI::Mask>::Get();
    // The walk starts at the parent, so a mask on the object itself does not count towards its own
    // id. The root is tested at the end of the pass, so a mask on the root does count. With no
    // root canvas, the walk runs to the top of the hierarchy.
    for (Ref<QuarnEngine::Transform> p = t->get_parent(); static_cast<bool>(p); p = p->get_parent())
    {
        p->get_gameObject()->GetComponents<QuarnEngine::UI::Mask>(masks);
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            const Ref<QuarnEngine::UI::Mask>& mask = (*masks)[i];
            if (static_cast<bool>(mask) && mask->MaskEnabled() && mask->get_graphic()->IsActive())
            {
                ++depth;
                // One active mask is enough for an object to add a level, however many it carries.
                break;
            }
        }
        if (ManagerSameInstance(p, root))
            break;
    }
    VLD_ListPool<QuarnEngine::UI::Mask>::Release(masks);
    // Returning early keeps the shift below small even under very deep nesting.
    if (depth >= 8)
        return kMaxStencilId;
    // Each mask level sets one more low bit: depth 1 gives 1, depth 2 gives 3 and depth 3 gives 7,
    // before the cap is applied.
    return std::min((1 << depth) - 1, kMaxStencilId);
}

Ref<QuarnEngine::Transform> VLD_MaterialManager::FindStencilRootCanvas(Ref<QuarnEngine::Transform> start)
{
    Ref<System::Collections::Generic::List<QuarnEngine::Canvas>> canvases = VLD_ListPool<QuarnEngine::Canvas>::Get();
    start->get_gameObject()->GetComponentsInParent<QuarnEngine::Canvas>(false, canvases);
    Ref<QuarnEngine::Canvas> chosen;
    // The loop stops at the first canvas that overrides sorting. If none does, chosen is left at
    // the last one in the list, and an empty list leaves it null.
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        chosen = (*canvases)[i];
        if (chosen->get_overrideSorting())
            break;
    }
    VLD_ListPool<QuarnEngine::Canvas>::Release(canvases);
    return static_cast<bool>(chosen) ? chosen->get_transform() : Ref<QuarnEngine::Transform>();
}

// Passes the material through the modifiers on the graphic's object in component order, each one
// receiving the previous one's result, so reordering the components can change the outcome. A null
// base gives null and no modifier is called.
Ref<Material> VLD_MaterialManager::ApplyMaterialModifiers(Ref<QuarnEngine::Component> graphic, Ref<Material> baseMaterial)
{
    if (!baseMaterial)
        return nullptr;
    Ref<System::Collections::Generic::List<QuarnEngine::Component>> components =
        VLD_ListPool<QuarnEngine::Component>::Get();
    graphic->get_gameObject()->GetComponents<QuarnEngine::Component>(components);
    Ref<Material> material = baseMaterial;
    for (int32_t i = 0; i < components->Count(); ++i)
        if (Ref<QuarnEngine::UI::IMaterialModifier> modifier =
                ScriptRuntime::As<QuarnEngine::UI::IMaterialModifier>((*components)[i].Get()))
            material = modifier->GetModifiedMaterial(material);
    VLD_ListPool<QuarnEngine::Component>::Release(components);
    return material;
}

// ---- Fallback materials -----------------------------------------------------------------------------

Ref<Material> VLD_MaterialManager::AcquireFallbackMaterial(Ref<Material> sourceMaterial, Ref<Material> targetMaterial)
{
    Ref<QuarnEngine::Texture> atlas = targetMaterial->GetTexture(ManagerPropertyId(SU::kMainTex));
    // A target without an atlas keys as atlas 0: its characters have no texture to draw from.
    const int32_t atlasId = static_cast<bool>(atlas) ? atlas->GetInstanceID() : 0;
    // The source id fills the high 32 bits and the atlas id the low 32. Instance ids can be
    // negative, and the cast through uint32_t stops the sign from spreading into the high half:
    // source 5 with atlas -2 gives 0x00000005FFFFFFFE, where plain widening would turn the high
    // half into all ones.
    const int64_t key = (static_cast<int64_t>(sourceMaterial->GetInstanceID()) << 32) |
                        static_cast<int64_t>(static_cast<uint32_t>(atlasId));
    State& state = Get();
    if (const auto found = state.fallbackMaterials.find(key); found != state.fallbackMaterials.end())
        return found->second.fallbackMaterial;
    Ref<Material> fallback;
    // When both materials have a gradient scale, the fallback takes the source's look with the
    // target's atlas and atlas-dependent floats. Otherwise those values have no common meaning,
    // and a plain copy of the target is used.
    if (SU::HasProperty(sourceMaterial, SU::kGradientScale) && SU::HasProperty(targetMaterial, SU::kGradientScale))
    {
        fallback = ScriptRuntime::New<Material>(sourceMaterial);
        HideDerived(fallback);
        fallback->SetTexture(ManagerPropertyId(SU::kMainTex), atlas);
        for (int32_t property : kAtlasFloats)
            fallback->SetFloat(ManagerPropertyId(property), targetMaterial->GetFloat(ManagerPropertyId(property)));
    }
    else
        fallback = ScriptRuntime::New<Material>(targetMaterial);
    // The count starts at 0 and a repeated acquire does not raise it, so a user has to call
    // RetainFallbackMaterial to hold the material.
    state.fallbackMaterials[key] =
        VLD_FallbackMaterialEntry{sourceMaterial->GetInstanceID(), sourceMaterial, key, fallback, 0};
    // This reverse index lets the reference calls get from a material alone to its entry; it has
    // to change together with fallbackMaterials.
    state.fallbackKeyByMaterialId[fallback->GetInstanceID()] = key;
    return fallback;
}

// Goes from instance id to key and from key to entry, giving null for a material that is not a
// fallback made here. The argument is dereferenced, so callers check for null first. The pointer
// is into the map and must not be used after its entry is erased.
VLD_FallbackMaterialEntry* VLD_MaterialManager::FindFallback(const Ref<Material>& material)
{
    State& state = Get();
    const auto key = state.fallbackKeyByMaterialId.find(material->GetInstanceID());
    if (key == state.fallbackKeyByMaterialId.end())
        return nullptr;
    const auto entry = state.fallbackMaterials.find(key->second);
    return entry == state.fallbackMaterials.end() ? nullptr : &entry->second;
}

void VLD_MaterialManager::RetainFallbackMaterial(Ref<Material> material)
{
    if (!material)
        return;
    if (VLD_FallbackMaterialEntry* entry = FindFallback(material))
        ++entry->referenceCount;
}

void VLD_MaterialManager::DropReference(const Ref<Material>& material)
{
    VLD_FallbackMaterialEntry* entry = FindFallback(material);
    if (entry == nullptr)
        return;
    // Only the key is queued, and the entry stays in the map, so the same material can still be
    // acquired and retained before the clean-up.
    if (--entry->referenceCount < 1)
        Get().fallbackCleanupList.push_back(entry->key);
}

// Leaves the dirty flag alone, so a key queued here waits until ReleaseFallbackReference sets the
// flag or DestroyUnreferencedFallbacks is called directly.
void VLD_MaterialManager::DropFallbackMaterialReference(Ref<Material> material)
{
    if (!material)
        return;
    DropReference(material);
}

void VLD_MaterialManager::ReleaseFallbackReference(Ref<Material> material)
{
    if (!material)
        return;
    DropReference(material);
    // The flag makes the next canvas or camera callback run the clean-up, instead of destroying
    // the material in the middle of the caller's work.
    Get().fallbackListDirty = true;
}

void VLD_MaterialManager::DestroyUnreferencedFallbacks()
{
    State& state = Get();
    if (state.fallbackCleanupList.empty())
        return;
    std::vector<int64_t> queued;
    // Working on a swapped-out copy leaves the shared queue empty at once. A key skipped below is
    // therefore forgotten, and is queued again only when its count next drops below 1.
    queued.swap(state.fallbackCleanupList);
    for (int64_t key : queued)
    {
        const auto entry = state.fallbackMaterials.find(key);
        // Queued twice, or taken again since it was queued.
        if (entry == state.fallbackMaterials.end() || entry->second.referenceCount >= 1)
            continue;
        Ref<Material> doomed = entry->second.fallbackMaterial;
        state.fallbackMaterials.erase(entry);
        if (doomed)
        {
            // The id has to be read and its index entry removed while the material still exists,
            // or the index would keep pointing at an erased key.
            state.fallbackKeyByMaterialId.erase(doomed->GetInstanceID());
            QuarnEngine::Object::DestroyImmediate(doomed);
        }
    }
}

void VLD_MaterialManager::OnCameraPreRender(Ref<QuarnEngine::Camera>)
{
    OnCanvasesWillRender();
}

void VLD_MaterialManager::OnCanvasesWillRender()
{
    State& state = Get();
    // Both callbacks end here, so whichever comes first after a release does the work and later
    // ones return at once.
    if (!state.fallbackListDirty)
        return;
    DestroyUnreferencedFallbacks();
    state.fallbackListDirty = false;
}

// ---- Presets ----------------------------------------------------------------------------------------

void VLD_MaterialManager::CopyPresetKeepingAtlas(Ref<Material> source, Ref<Material> destination)
{
    if (!SU::HasProperty(source, SU::kGradientScale) || !SU::HasProperty(destination, SU::kGradientScale))
        return;
    // The copy below overwrites the destination's texture and floats, so those tied to its atlas
    // are saved first. With a gradient scale of 10 in the destination and 6 in the source, the
    // destination ends with 10 but with the source's other properties.
    Ref<QuarnEngine::Texture> atlas = destination->GetTexture(ManagerPropertyId(SU::kMainTex));
    std::array<float, kAtlasFloats.size()> saved{};
    for (size_t i = 0; i < kAtlasFloats.size(); ++i)
        saved[i] = destination->GetFloat(ManagerPropertyId(kAtlasFloats[i]));
    destination->CopyPropertiesFromMaterial(source);
    destination->set_shaderKeywords(source->get_shaderKeywords());
    // Restoring has to follow the property copy, or the source's atlas and sizes would replace the
    // saved ones.
    destination->SetTexture(ManagerPropertyId(SU::kMainTex), atlas);
    for (size_t i = 0; i < kAtlasFloats.size(); ++i)
        destination->SetFloat(ManagerPropertyId(kAtlasFloats[i]), saved[i]);
}

// ---- Test views -------------------------------------------------------------------------------------

int32_t VLD_MaterialManager::MaskMaterialCount()
{
    return static_cast<int32_t>(Get().maskMaterials.size());
}

int32_t VLD_MaterialManager::MaskReferenceCount(const Ref<Material>& maskMaterial)
{
    for (const VLD_MaskMaterialEntry& entry : Get().maskMaterials)
        if (ManagerSameInstance(entry.maskMaterial, maskMaterial))
            return entry.referenceCount;
    return 0;
}

int32_t VLD_MaterialManager::FallbackMaterialCount()
{
    return static_cast<int32_t>(Get().fallbackMaterials.size());
}

int32_t VLD_MaterialManager::FallbackReferenceCount(const Ref<Material>& fallbackMaterial)
{
    // The null test stands here because FindFallback reads the material's instance id. Null and
    // unknown materials both report 0, the same as a fallback nobody has retained.
    const VLD_FallbackMaterialEntry* entry = static_cast<bool>(fallbackMaterial) ? FindFallback(fallbackMaterial) : nullptr;
    return entry == nullptr ? 0 : entry->referenceCount;
}

bool VLD_MaterialManager::IsFallbackListDirty()
{
    return Get().fallbackListDirty;
}
} // namespace Veldtype
