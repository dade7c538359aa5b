#pragma once
// The slots of a text's sub-mesh objects (slot 0 unused: the text draws material 0 itself), shared by
// the 3D and the canvas text over their own sub-mesh class: creating the object of a material index on
// first need and keeping its material in step with the material reference, switching the objects on
// and off, and walking them up to the first empty slot; and the material operations the two sub-mesh
// kinds do alike over their own fields. Main thread.
#include "Packages/Veldtype/components/VLD_MaterialManager.h"
#include "Packages/Veldtype/util/MaterialReference.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"

#include <cstdint>
#include <vector>

namespace Veldtype::VLD_SubMeshSlots
{
// The material operations of sub-mesh kind S (a friend of it).
template <class S> struct Members
{
    using MaterialRef = ScriptRuntime::Ref<QuarnEngine::Material>;

    // The `material` setter: the value becomes the drawn and the instance material, unless it is the
    // one drawn already.
    static void SetMaterial(S& subMesh, const MaterialRef& value)
    {
        if (SameInstance(subMesh.m_sharedMaterial, value))
            return;
        subMesh.m_material = value;
        subMesh.m_sharedMaterial = value;
        subMesh.m_padding = subMesh.GetPaddingForMaterial();
        Redraw(subMesh);
    }

    // An instance of the material (made when the one held is another), drawn from then on.
    static MaterialRef GetMaterial(S& subMesh, const MaterialRef& material)
    {
        if (!SameInstance(subMesh.m_material, material))
            subMesh.m_material = S::CreateMaterialInstance(material);
        subMesh.m_sharedMaterial = subMesh.m_material;
        subMesh.m_padding = subMesh.GetPaddingForMaterial();
        Redraw(subMesh);
        return subMesh.m_sharedMaterial;
    }

    // The `fallbackMaterial` setter: the old one released once and the new one retained once, then
    // drawn; the one held already changes nothing.
    static void SetFallbackMaterial(S& subMesh, const MaterialRef& value)
    {
        if (QuarnEngine::Object::op_Equality(subMesh.m_fallbackMaterial, value))
            return;
        if (static_cast<bool>(subMesh.m_fallbackMaterial))
            VLD_MaterialManager::ReleaseFallbackReference(subMesh.m_fallbackMaterial);
        subMesh.m_fallbackMaterial = value;
        VLD_MaterialManager::RetainFallbackMaterial(value);
        subMesh.SetSharedMaterial(value);
    }

    static void ReleaseFallback(S& subMesh)
    {
        if (!static_cast<bool>(subMesh.m_fallbackMaterial))
            return;
        VLD_MaterialManager::ReleaseFallbackReference(subMesh.m_fallbackMaterial);
        subMesh.m_fallbackMaterial = nullptr;
    }

private:
    static bool SameInstance(const MaterialRef& a, const MaterialRef& b)
    {
        return static_cast<bool>(a) && static_cast<bool>(b) && a->GetInstanceID() == b->GetInstanceID();
    }
    // The 3D kind marks through its own operations, the canvas kind through the graphic's.
    static void Redraw(S& subMesh)
    {
        if constexpr (requires { subMesh.MarkVerticesDirty(); })
        {
            subMesh.MarkVerticesDirty();
            subMesh.MarkMaterialDirty();
        }
        else
        {
            subMesh.SetVerticesDirty();
            subMesh.SetMaterialDirty();
        }
    }
};

inline int32_t NextPowerOfTwo(int32_t v)
{
    int32_t p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// The sub-mesh objects below the owner (inactive ones left out) into slots 1 and up, the slots grown
// to hold them.
template <class S> void Collect(std::vector<ScriptRuntime::Ref<S>>& slots, const ScriptRuntime::Ref<QuarnEngine::GameObject>& owner)
{
    ScriptRuntime::Ref<System::Array<S>> children = owner->template GetComponentsInChildren<S>(false);
    if (static_cast<int32_t>(slots.size()) < children->Length() + 1)
        slots.resize(static_cast<size_t>(NextPowerOfTwo(children->Length() + 1)));
    for (int32_t i = 0; i < children->Length(); ++i)
        slots[static_cast<size_t>(i + 1)] = (*children)[i];
}

// Calls f(object, index) for slots 1, 2, ... up to the first empty one.
template <class S, class F> void ForEach(std::vector<ScriptRuntime::Ref<S>>& slots, F f)
{
    for (size_t i = 1; i < slots.size() && static_cast<bool>(slots[i]); ++i)
        f(slots[i], static_cast<int32_t>(i));
}

template <class S> void SetActive(std::vector<ScriptRuntime::Ref<S>>& slots, bool state)
{
    ForEach(slots, [state](const ScriptRuntime::Ref<S>& object, int32_t) {
        if (object->get_enabled() != state)
            object->set_enabled(state);
    });
}

// The live object of slot `index` above 0, else null.
template <class S> ScriptRuntime::Ref<S> Object(const std::vector<ScriptRuntime::Ref<S>>& slots, int32_t index)
{
    if (index <= 0 || index >= static_cast<int32_t>(slots.size()) || !static_cast<bool>(slots[static_cast<size_t>(index)]))
        return nullptr;
    return slots[static_cast<size_t>(index)];
}

// Its shared material, or its instance (made on first use).
template <class S>
ScriptRuntime::Ref<QuarnEngine::Material> MaterialOf(const std::vector<ScriptRuntime::Ref<S>>& slots, int32_t index, bool instance)
{
    ScriptRuntime::Ref<S> object = Object(slots, index);
    if (!object)
        return nullptr;
    return instance ? object->get_material() : object->get_sharedMaterial();
}

// Only an object drawing its asset's own material takes another over the same atlas.
template <class S>
bool TakeSharedMaterial(const std::vector<ScriptRuntime::Ref<S>>& slots, int32_t index,
                        const ScriptRuntime::Ref<QuarnEngine::Material>& material)
{
    ScriptRuntime::Ref<S> object = Object(slots, index);
    if (!object || !object->get_isDefaultMaterial())
        return false;
    object->set_sharedMaterial(material);
    return true;
}

template <class S> float PaddingOf(const std::vector<ScriptRuntime::Ref<S>>& slots, int32_t index, float otherwise)
{
    ScriptRuntime::Ref<S> object = Object(slots, index);
    return object ? object->get_padding() : otherwise;
}

// The object of material index j > 0, made when the slot is empty (created is then set) and given the
// reference's material when it draws another one (a default material over the same atlas is kept).
template <class S, class T>
ScriptRuntime::Ref<S> Prepare(std::vector<ScriptRuntime::Ref<S>>& slots, const ScriptRuntime::Ref<T>& text, int32_t j,
                              const MaterialReference& reference, bool& created)
{
    if (static_cast<int32_t>(slots.size()) <= j)
        slots.resize(static_cast<size_t>(NextPowerOfTwo(j + 2)));
    ScriptRuntime::Ref<S>& slot = slots[static_cast<size_t>(j)];
    created = !static_cast<bool>(slot);
    if (created)
        slot = S::AddSubMesh(text, reference);
    ScriptRuntime::Ref<QuarnEngine::Material> shared = slot->get_sharedMaterial();
    const bool same = static_cast<bool>(shared) && static_cast<bool>(reference.material) &&
                      shared->GetInstanceID() == reference.material->GetInstanceID();
    if (!same)
    {
        slot->set_isDefaultMaterial(reference.isDefaultMaterial);
        const auto atlasId = [](const ScriptRuntime::Ref<QuarnEngine::Material>& m) {
            ScriptRuntime::Ref<QuarnEngine::Texture> t = static_cast<bool>(m) ? m->get_mainTexture() : nullptr;
            return static_cast<bool>(t) ? t->GetInstanceID() : 0;
        };
        const bool keep = reference.isDefaultMaterial && static_cast<bool>(shared) && atlasId(shared) != 0 &&
                          atlasId(shared) == atlasId(reference.material);
        if (!keep)
        {
            slot->set_sharedMaterial(reference.material);
            slot->set_fontAsset(reference.fontAsset);
            slot->set_spriteAsset(reference.spriteAsset);
        }
    }
    if (reference.isFallbackMaterial)
    {
        slot->set_fallbackMaterial(reference.material);
        slot->set_fallbackSourceMaterial(reference.fallbackMaterial);
    }
    return slot;
}
} // namespace Veldtype::VLD_SubMeshSlots
