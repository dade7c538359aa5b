/*
 * Gives script access to a renderer's state by sending each property or method to one engine
 * native, with the renderer as the first argument. Material references are unwrapped on the way in
 * and wrapped again on the way out; material arrays cross as whole array objects, and the bounds
 * are written into a local struct. No renderer state is cached here, so a getter reflects whatever
 * the engine holds at the time of the call.
 */
#include "ScriptAPI/Core/Renderer.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Material.h"

namespace QuarnEngine
{
namespace RendererCpp
{
// These objects are constant-initialised, so they are ready before any dynamic initialiser runs.
// The text spells out the method and its parameter types, and has to agree with the signature type
// in the template argument.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_enabled>
    s_GetEnabled("QuarnEngine.Renderer::get_enabled()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_enabled>
    s_SetEnabled("QuarnEngine.Renderer::set_enabled(System.Boolean)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetMaterial>
    s_GetMaterial("QuarnEngine.Renderer::GetMaterial()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetSharedMaterial>
    s_GetSharedMaterial("QuarnEngine.Renderer::GetSharedMaterial()");
// Serves set_sharedMaterial: it stores the given reference and makes no copy.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__SetMaterial>
    s_SetMaterial("QuarnEngine.Renderer::SetMaterial(QuarnEngine.Material)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetMaterialArray>
    s_GetMaterialArray("QuarnEngine.Renderer::GetMaterialArray()");
// Returns the slots' materials themselves, whereas s_GetMaterialArray above returns this
// renderer's own copies.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetSharedMaterialArray>
    s_GetSharedMaterialArray("QuarnEngine.Renderer::GetSharedMaterialArray()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__SetMaterialArray>
    s_SetMaterialArray("QuarnEngine.Renderer::SetMaterialArray(QuarnEngine.Material[])");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_isVisible>
    s_GetIsVisible("QuarnEngine.Renderer::get_isVisible()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_isPartOfStaticBatch>
    s_GetIsPartOfStaticBatch("QuarnEngine.Renderer::get_isPartOfStaticBatch()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_bounds_Injected>
    s_GetBounds("QuarnEngine.Renderer::get_bounds_Injected(QuarnEngine.Bounds&)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_sortingLayerID>
    s_GetSortingLayerID("QuarnEngine.Renderer::get_sortingLayerID()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_sortingLayerID>
    s_SetSortingLayerID("QuarnEngine.Renderer::set_sortingLayerID(System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__get_sortingOrder>
    s_GetSortingOrder("QuarnEngine.Renderer::get_sortingOrder()");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_sortingOrder>
    s_SetSortingOrder("QuarnEngine.Renderer::set_sortingOrder(System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_shadowCastingMode>
    s_SetShadowCastingMode("QuarnEngine.Renderer::set_shadowCastingMode(QuarnEngine.Rendering.ShadowCastingMode)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__set_receiveShadows>
    s_SetReceiveShadows("QuarnEngine.Renderer::set_receiveShadows(System.Boolean)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__GetLightmapIndex>
    s_GetLightmapIndex("QuarnEngine.Renderer::GetLightmapIndex(QuarnEngine.LightmapType)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__SetLightmapIndex>
    s_SetLightmapIndex("QuarnEngine.Renderer::SetLightmapIndex(System.Int32,QuarnEngine.LightmapType)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__Internal_SetPropertyBlock>
    s_SetPropertyBlock("QuarnEngine.Renderer::Internal_SetPropertyBlock(QuarnEngine.MaterialPropertyBlock)");
// Has its own native name instead of an overload of Internal_SetPropertyBlock, so the slot form
// and the renderer-wide form are bound separately.
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__Internal_SetPropertyBlockMaterialIndex>
    s_SetPropertyBlockMaterialIndex(
        "QuarnEngine.Renderer::Internal_SetPropertyBlockMaterialIndex(QuarnEngine.MaterialPropertyBlock,System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__Internal_GetPropertyBlockMaterialIndex>
    s_GetPropertyBlockMaterialIndex(
        "QuarnEngine.Renderer::Internal_GetPropertyBlockMaterialIndex(QuarnEngine.MaterialPropertyBlock,System.Int32)");
constinit ScriptRuntime::InternalCall<ScriptBindingTypes::QuarnEngine_Renderer__HasPropertyBlock>
    s_HasPropertyBlock("QuarnEngine.Renderer::HasPropertyBlock()");
// The LightmapType argument for both lightmap index natives. Getter and setter must use the same
// value, or one would read an index that the other did not write.
constexpr int32_t kStaticLightmap = 0;
} // namespace RendererCpp

bool Renderer::get_enabled()
{
    return RendererCpp::s_GetEnabled.Get()(this);
}

void Renderer::set_enabled(bool value)
{
    RendererCpp::s_SetEnabled.Get()(this, value);
}

// Not a plain read: the first access makes this renderer's own copy of the material. Use
// get_sharedMaterial to look without creating one.
ScriptRuntime::Ref<Material> Renderer::get_material()
{
    return ScriptRuntime::Ref<Material>::FromObject(RendererCpp::s_GetMaterial.Get()(this));
}

ScriptRuntime::Ref<Material> Renderer::get_sharedMaterial()
{
    return ScriptRuntime::Ref<Material>::FromObject(RendererCpp::s_GetSharedMaterial.Get()(this));
}

// Every renderer that uses this material keeps sharing it, so later edits to it show on all of
// them.
void Renderer::set_sharedMaterial(ScriptRuntime::Ref<Material> material)
{
    // A null reference unwraps to a null pointer and is passed on, which empties the first slot.
    RendererCpp::s_SetMaterial.Get()(this, material.Get());
}

// The engine copies the block's values, so later changes to the block have no effect on the
// renderer until it is set again.
void Renderer::SetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> properties)
{
    RendererCpp::s_SetPropertyBlock.Get()(this, properties.Get());
}

// The index is not checked here; the range check and its ArgumentException come from the native
// side. With three materials, 0 to 2 are valid.
void Renderer::SetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> properties, int32_t materialIndex)
{
    RendererCpp::s_SetPropertyBlockMaterialIndex.Get()(this, properties.Get(), materialIndex);
}

// Fills the caller's block instead of returning a new one, so dest has to exist, and what it held
// before is replaced. It reads the slot's own overrides, not the renderer-wide ones.
void Renderer::GetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> dest, int32_t materialIndex)
{
    RendererCpp::s_GetPropertyBlockMaterialIndex.Get()(this, dest.Get(), materialIndex);
}

// Takes no slot, so true does not tell whether the overrides are renderer-wide or belong to one
// slot.
bool Renderer::HasPropertyBlock()
{
    return RendererCpp::s_HasPropertyBlock.Get()(this);
}
} // namespace QuarnEngine

namespace QuarnEngine
{
// Like get_material, but for every slot, so it too may create copies. Keep the returned array when
// looping over it, as each call goes to the engine again.
ScriptRuntime::Ref<System::Array<Material>> Renderer::get_materials()
{
    // The cast only gives the native's array pointer the type FromObject accepts; that the
    // elements are materials rests on the native's contract, not on a check here.
    return ScriptRuntime::Ref<System::Array<Material>>::FromObject(
        reinterpret_cast<System::Object*>(RendererCpp::s_GetMaterialArray.Get()(this)));
}

ScriptRuntime::Ref<System::Array<Material>> Renderer::get_sharedMaterials()
{
    return ScriptRuntime::Ref<System::Array<Material>>::FromObject(
        reinterpret_cast<System::Object*>(RendererCpp::s_GetSharedMaterialArray.Get()(this)));
}

// Replaces the slots as a whole: an array of two entries leaves two slots, and a null entry leaves
// its slot empty.
void Renderer::set_sharedMaterials(ScriptRuntime::Ref<System::Array<Material>> materials)
{
    // A null array has to be tested first, because materials->Object() would go through a null
    // reference; the null itself is still handed to the native.
    RendererCpp::s_SetMaterialArray.Get()(this, materials.IsNull() ? nullptr : materials->Object());
}

bool Renderer::get_isVisible()
{
    return RendererCpp::s_GetIsVisible.Get()(this);
}

bool Renderer::get_isPartOfStaticBatch()
{
    return RendererCpp::s_GetIsPartOfStaticBatch.Get()(this);
}

Bounds Renderer::get_bounds()
{
    Bounds bounds;
    // The native writes an AABB over the local Bounds, so both types must keep the same layout. A
    // field added to only one of them would break this result.
    RendererCpp::s_GetBounds.Get()(this, reinterpret_cast<AABB*>(&bounds));
    return bounds;
}

int32_t Renderer::get_sortingLayerID()
{
    return RendererCpp::s_GetSortingLayerID.Get()(this);
}

void Renderer::set_sortingLayerID(int32_t value)
{
    RendererCpp::s_SetSortingLayerID.Get()(this, value);
}

int32_t Renderer::get_sortingOrder()
{
    return RendererCpp::s_GetSortingOrder.Get()(this);
}

void Renderer::set_sortingOrder(int32_t value)
{
    RendererCpp::s_SetSortingOrder.Get()(this, value);
}

// The native's parameter is a plain int32_t, so the enum's values are what the engine sees:
// ShadowsOnly arrives as 3.
void Renderer::set_shadowCastingMode(Rendering::ShadowCastingMode value)
{
    RendererCpp::s_SetShadowCastingMode.Get()(this, static_cast<int32_t>(value));
}

void Renderer::set_receiveShadows(bool value)
{
    RendererCpp::s_SetReceiveShadows.Get()(this, value);
}

// Reads the index for the static lightmap type only; -1 means the renderer has no lightmap.
int32_t Renderer::get_lightmapIndex()
{
    return RendererCpp::s_GetLightmapIndex.Get()(this, RendererCpp::kStaticLightmap);
}

// The index comes before the lightmap type here, while the getter passes the type alone. Both are
// int32_t, so swapping them would still compile.
void Renderer::set_lightmapIndex(int32_t value)
{
    RendererCpp::s_SetLightmapIndex.Get()(this, value, RendererCpp::kStaticLightmap);
}
} // namespace QuarnEngine
