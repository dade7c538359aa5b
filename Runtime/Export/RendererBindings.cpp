// The natives of the script class QuarnEngine.Renderer: the enabled switch, the material slots (the
// renderer's own copies and the shared ones), visibility, the static-batch fields, sorting layer and
// order, lightmap index and scale-offset, shadow settings, the property blocks (renderer-wide and
// per material slot) and the world bounds. A null or destroyed material empties its slot. A null
// receiver or a destroyed renderer raises NullReferenceException. Main thread.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererScripting.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector4f.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingExceptions.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>

namespace RendererBindingsCpp
{
// Resolves the receiver for the bindings below. The result is a reference, so callers use it
// without a null test: a raise leaves the binding before any of its later steps run.
Renderer& Self(ScriptingObjectPtr self)
{
    return GetNativeOfScriptObject<Renderer>(self);
}

// Null is tested before the wrapper is read. The setters wrap a null result in an empty PPtr and
// still write it, so a missing material clears its slot instead of being skipped.
Material* MaterialOf(ScriptingObjectPtr material)
{
    return material == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Material>(material).GetPtr();
}

// Any number other than that of Dynamic counts as Static, so an unknown value from script never
// reaches the renderer as an enum value of its own.
LightmapType LightmapTypeOf(int32_t lt)
{
    return lt == static_cast<int32_t>(LightmapType::Dynamic) ? LightmapType::Dynamic : LightmapType::Static;
}

// One script material per slot, each the one `materialAt` gives for it.
template <class MaterialAt> ScriptingArrayPtr MaterialArrayOf(Renderer& renderer, MaterialAt materialAt)
{
    const int32_t count = renderer.GetMaterialCount();
    ScriptingClassPtr materialClass = GetScriptingManager().GetScriptingClassForType(Material::GetTypeStatic());
    // The elements are references to script objects, hence the pointer-sized element. A renderer
    // with no slots asks for an array of length 0, not null.
    ScriptingArrayPtr array = ScriptingArrayNew(materialClass, sizeof(ScriptingObjectPtr), count);
    for (int32_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, i, GetOrCreateScriptingWrapper(materialAt(renderer, i)));
    return array;
}

// The block's native sheet; null for a null or disposed block.
ShaderPropertySheet* SheetOfBlock(ScriptingObjectPtr block)
{
    return block != nullptr ? ScriptingObjectWithIntPtrField<ShaderPropertySheet>(block).GetPtr() : nullptr;
}

// Valid indices run from 0 to the material count minus one: with 2 materials, 0 and 1 pass while
// -1 and 2 raise. With no materials every index raises. Callers run this before they use the index
// on the renderer.
void CheckMaterialIndex(const Renderer& renderer, int32_t materialIndex)
{
    if (materialIndex < 0 || materialIndex >= renderer.GetMaterialCount())
        ScriptingRaiseArgumentException("Material index %d is outside the renderer's %d materials.", materialIndex,
                                        renderer.GetMaterialCount());
}

// Limits the value before narrowing it: 40000 becomes 32767 and -40000 becomes -32768. A bare cast
// would wrap 40000 to -25536 and so reverse the order it asks for.
int16_t ClampToInt16(int32_t value)
{
    return static_cast<int16_t>(std::clamp<int32_t>(value, INT16_MIN, INT16_MAX));
}
} // namespace RendererBindingsCpp

namespace RendererBindings
{
using namespace RendererBindingsCpp;

bool get_enabled(ScriptingObjectPtr self)
{
    return Self(self).GetEnabled();
}

void set_enabled(ScriptingObjectPtr self, bool value)
{
    Self(self).SetEnabled(value);
}

ScriptingObjectPtr GetMaterial(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(RendererScripting::GetMaterial(Self(self)));
}

// Reads the reference held in slot 0 directly, without the RendererScripting step that GetMaterial
// takes to hand out the renderer's own copy.
ScriptingObjectPtr GetSharedMaterial(ScriptingObjectPtr self)
{
    return GetOrCreateScriptingWrapper(Self(self).GetMaterial(0).Resolve());
}

// Writes slot 0 only; the slot count and the other slots are left to SetMaterialArray.
void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material)
{
    Self(self).SetMaterial(PPtr<Material>(MaterialOf(material)), 0);
}

ScriptingArrayPtr GetMaterialArray(ScriptingObjectPtr self)
{
    // Each slot goes through the same RendererScripting path as GetMaterial, so reading this array
    // can give the renderer its own copies; GetSharedMaterialArray only resolves what the slots
    // hold.
    return MaterialArrayOf(Self(self),
                           [](Renderer& renderer, int32_t slot) { return RendererScripting::GetMaterial(renderer, slot); });
}

ScriptingArrayPtr GetSharedMaterialArray(ScriptingObjectPtr self)
{
    return MaterialArrayOf(Self(self),
                           [](Renderer& renderer, int32_t slot) { return renderer.GetMaterial(slot).Resolve(); });
}

void SetMaterialArray(ScriptingObjectPtr self, ScriptingArrayPtr m)
{
    Renderer& renderer = Self(self);
    const int32_t count = ScriptingArrayLength(m);
    // The array's length becomes the slot count, and it is set before the loop so that each index
    // written below has a slot. Three elements given to a renderer with one slot leave it with
    // three; an empty array leaves none.
    renderer.SetMaterialCount(count);
    // Element i goes to slot i. Null elements are written as empty slots and not closed up, so the
    // later materials keep their positions.
    for (int32_t i = 0; i < count; ++i)
        renderer.SetMaterial(PPtr<Material>(MaterialOf(*ScriptingArrayGetObjectElementAddress(m, i))), i);
}

bool get_isVisible(ScriptingObjectPtr self)
{
    return Self(self).IsVisible();
}

bool get_isPartOfStaticBatch(ScriptingObjectPtr self)
{
    return Self(self).IsPartOfStaticBatch();
}

int32_t get_staticBatchIndex(ScriptingObjectPtr self)
{
    return Self(self).GetStaticBatchIndex();
}

void SetStaticBatchInfo(ScriptingObjectPtr self, int32_t firstSubMesh, int32_t subMeshCount)
{
    // Both numbers are kept as 16 bits, so they arrive unchanged only from 0 to 65535; unlike the
    // sorting order, they are not clamped.
    Self(self).SetStaticBatchInfo(static_cast<uint16_t>(firstSubMesh), static_cast<uint16_t>(subMeshCount));
}

void set_staticBatchRootTransform(ScriptingObjectPtr self, ScriptingObjectPtr value)
{
    // A null argument and a wrapper whose native is gone both end as a null root, which sets an
    // empty reference.
    Transform* root = value == nullptr ? nullptr : ScriptingObjectWithIntPtrField<Transform>(value).GetPtr();
    Self(self).SetStaticBatchRoot(PPtr<Transform>(root));
}

int32_t get_sortingLayerID(ScriptingObjectPtr self)
{
    return Self(self).GetSortingLayerID();
}

void set_sortingLayerID(ScriptingObjectPtr self, int32_t value)
{
    Self(self).SetSortingLayerID(value);
}

ScriptingStringPtr get_sortingLayerName(ScriptingObjectPtr self)
{
    return ScriptingStringNew(Self(self).GetSortingLayerName());
}

void set_sortingLayerName(ScriptingObjectPtr self, ScriptingStringPtr value)
{
    // The converted string is a temporary that lives until the end of this statement, so the
    // pointer passed is valid only during the call.
    Self(self).SetSortingLayerName(ScriptingStringToCoreString(value).c_str());
}

int32_t get_sortingOrder(ScriptingObjectPtr self)
{
    return Self(self).GetSortingOrder();
}

void set_sortingOrder(ScriptingObjectPtr self, int32_t value)
{
    // The order is held to the 16-bit range, so values beyond it share the nearest end: 40000 and
    // 50000 both become 32767.
    Self(self).SetSortingOrder(ClampToInt16(value));
}

int32_t GetLightmapIndex(ScriptingObjectPtr self, int32_t lt)
{
    return Self(self).GetLightmapIndex(LightmapTypeOf(lt));
}

void SetLightmapIndex(ScriptingObjectPtr self, int32_t index, int32_t lt)
{
    Self(self).SetLightmapIndex(index, LightmapTypeOf(lt));
}

void GetLightmapST_Injected(ScriptingObjectPtr self, int32_t lt, Vector4f* ret)
{
    *ret = Self(self).GetLightmapST(LightmapTypeOf(lt));
}

// Writes the static scale and offset only, whereas the getter above takes the lightmap type from
// the caller.
void SetStaticLightmapST_Injected(ScriptingObjectPtr self, const Vector4f* st)
{
    Renderer& renderer = Self(self);
    // This only warns, naming the renderer and passing its instance ID; the value is still stored
    // below.
    if (renderer.IsPartOfStaticBatch())
        WarningStringObject(Format("The renderer %s is a part of a static batch. Setting the lightmap scale and offset "
                                   "will not affect the rendering. The scale and offset is already burnt into the "
                                   "lightmapping UVs in the static batch.",
                                   renderer.GetName())
                                .c_str(),
                            renderer.GetInstanceID());
    renderer.SetLightmapST(*st, LightmapType::Static);
}

void Internal_SetPropertyBlock(ScriptingObjectPtr self, ScriptingObjectPtr properties)
{
    Renderer& renderer = Self(self);
    // A null or disposed block is passed on as a null sheet and raises nothing here, unlike the
    // destination of the getter below.
    RendererScripting::SetPropertyBlock(renderer, SheetOfBlock(properties));
}

void Internal_SetPropertyBlockMaterialIndex(ScriptingObjectPtr self, ScriptingObjectPtr properties,
                                            int32_t materialIndex)
{
    Renderer& renderer = Self(self);
    // Checked before the sheet is handed over, so a bad index raises and leaves the renderer's
    // blocks as they were.
    CheckMaterialIndex(renderer, materialIndex);
    renderer.SetPropertyBlock(SheetOfBlock(properties), materialIndex);
}

void Internal_GetPropertyBlockMaterialIndex(ScriptingObjectPtr self, ScriptingObjectPtr dest, int32_t materialIndex)
{
    Renderer& renderer = Self(self);
    ShaderPropertySheet* block = SheetOfBlock(dest);
    // The destination is tested before the index, so a call with both wrong reports the
    // destination. The raise does not return, which is why the block is used below without another
    // test.
    if (block == nullptr)
        ScriptingRaiseException(ScriptingCreateArgumentNullException("dest"));
    CheckMaterialIndex(renderer, materialIndex);
    // Only the slot's own block is consulted, not the renderer-wide one. When the slot has none,
    // the destination is cleared so that values from an earlier use are not taken for this slot's.
    if (const ShaderPropertySheet* own = renderer.GetPerMaterialCustomProperties(materialIndex))
        block->CopyFrom(*own);
    else
        block->Clear(true);
}

bool HasPropertyBlock(ScriptingObjectPtr self)
{
    return Self(self).HasPropertyBlock();
}

void get_bounds_Injected(ScriptingObjectPtr self, AABB* ret)
{
    *ret = Self(self).GetWorldAABB();
}

void set_receiveShadows(ScriptingObjectPtr self, bool value)
{
    Self(self).SetReceiveShadows(value);
}

void set_shadowCastingMode(ScriptingObjectPtr self, int32_t value)
{
    // The mask keeps the low two bits, so the mode is always 0 to 3: 4 becomes 0, 5 becomes 1 and
    // -1 becomes 3.
    Self(self).SetShadowCastingMode(static_cast<ShadowCastingMode>(value & 3));
}
} // namespace RendererBindings
