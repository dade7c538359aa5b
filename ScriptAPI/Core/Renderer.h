#pragma once
// QuarnEngine.Renderer: the script face of an engine renderer: its enabled switch, its own materials
// (copies made for this renderer on first access, then the same ones), the shared materials of its
// slots, its property blocks (renderer-wide and per slot), its visibility, sorting order, shadow
// casting and receiving, lightmap index and world bounds. A destroyed renderer raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Bounds.h"
#include "ScriptAPI/Core/Component.h"

namespace QuarnEngine
{
class Material;
class MaterialPropertyBlock;

namespace Rendering
{
// How a renderer takes part in shadow maps.
enum class ShadowCastingMode : int32_t
{
    Off = 0,
    On = 1,
    TwoSided = 2,
    ShadowsOnly = 3,
};
} // namespace Rendering

class Renderer : public Component
{
    SCRIPT_CLASS(Renderer, Component)

public:
    bool get_enabled();
    void set_enabled(bool value);
    // The renderer's own copy of its first material.
    ScriptRuntime::Ref<Material> get_material();
    // The first slot's material (null when empty); setting it stores the reference (the native SetMaterial),
    // null empties the slot.
    ScriptRuntime::Ref<Material> get_sharedMaterial();
    void set_sharedMaterial(ScriptRuntime::Ref<Material> material);
    // The renderer's own copy of every slot's material.
    ScriptRuntime::Ref<System::Array<Material>> get_materials();
    // Every slot's material itself (null for an empty slot).
    ScriptRuntime::Ref<System::Array<Material>> get_sharedMaterials();
    // The slots become the array's entries (a null entry an empty slot).
    void set_sharedMaterials(ScriptRuntime::Ref<System::Array<Material>> materials);
    // The renderer's property overrides become a copy of the block's values; null clears them.
    void SetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> properties);
    // The same for one material slot only, over the renderer-wide overrides; null clears the slot's.
    // A slot outside the materials raises ArgumentException.
    void SetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> properties, int32_t materialIndex);
    // The block becomes a copy of the slot's own overrides (empty when it has none). A null block
    // raises ArgumentNullException, a slot outside the materials ArgumentException.
    void GetPropertyBlock(ScriptRuntime::Ref<MaterialPropertyBlock> dest, int32_t materialIndex);
    // Renderer-wide or per-slot overrides are set.
    bool HasPropertyBlock();
    // Some camera sees the renderer.
    bool get_isVisible();
    bool get_isPartOfStaticBatch();
    // The world bounds after the latest moves.
    Bounds get_bounds();
    int32_t get_sortingLayerID();
    void set_sortingLayerID(int32_t value);
    int32_t get_sortingOrder();
    void set_sortingOrder(int32_t value);
    void set_shadowCastingMode(Rendering::ShadowCastingMode value);
    void set_receiveShadows(bool value);
    // -1 for none.
    int32_t get_lightmapIndex();
    void set_lightmapIndex(int32_t value);
};
} // namespace QuarnEngine

SCRIPT_ENUM(QuarnEngine::Rendering::ShadowCastingMode)
