#pragma once
// VLD_MaterialManager: the process-wide cache of materials derived from font materials, shared by many
// texts with use counts. Mask materials (a copy testing the stencil against a graphic's mask depth) are
// kept per base material and stencil id and destroyed by the release that takes the last user; fallback
// materials (the source's look over another font's atlas) are kept per source material and atlas and
// destroyed on the next camera pre-render or canvas render after their last user let go, so a material
// released and taken again in between survives. It also computes a graphic's stencil id from the masks
// above it, runs a material through the modifiers of a graphic's object, and copies a preset onto a
// font material keeping the font's atlas values. Main thread; nothing is locked.
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/Graphic.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Veldtype
{
struct VLD_MaskMaterialEntry
{
    ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> maskMaterial;
    int32_t referenceCount = 0;
    int32_t stencilId = 0;
};

struct VLD_FallbackMaterialEntry
{
    int32_t baseInstanceId = 0;
    ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial;
    int64_t key = 0;
    ScriptRuntime::Ref<QuarnEngine::Material> fallbackMaterial;
    int32_t referenceCount = 0;
};

struct VLD_MaterialManager
{
    // The engine's comparison functions the stencil comparison property takes.
    static constexpr float kCompareEqual = 4.0f;
    static constexpr float kCompareAlways = 8.0f;
    // Hidden and never saved.
    static constexpr int32_t kDerivedHideFlags = 61;
    static constexpr int32_t kMaxStencilId = 255;

    // Mask materials: each acquisition adds a user; a base without the stencil property gives itself
    // back with a warning.
    static ScriptRuntime::Ref<QuarnEngine::Material> AcquireMaskMaterial(ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial,
                                                                         int32_t stencilId);
    // An unknown material is ignored.
    static void ReleaseMaskMaterial(ScriptRuntime::Ref<QuarnEngine::Material> maskMaterial);
    static void RegisterMaskMaterial(ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial,
                                     ScriptRuntime::Ref<QuarnEngine::Material> maskMaterial, int32_t stencilId);
    // Drops the entry; the material lives on.
    static void ForgetMaskMaterial(ScriptRuntime::Ref<QuarnEngine::Material> maskMaterial);
    static void ReleaseMaskMaterialOfBase(ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial);
    static ScriptRuntime::Ref<QuarnEngine::Material> FindBaseOfMaskMaterial(ScriptRuntime::Ref<QuarnEngine::Material> maskMaterial);
    static ScriptRuntime::Ref<QuarnEngine::Material> ApplyStencil(ScriptRuntime::Ref<QuarnEngine::Material> material,
                                                                  int32_t stencilId);
    static void DestroyAllMaskMaterials();
    // 2^depth - 1 (at most 255) for the enabled masks with active graphics between the object and its
    // stencil root canvas; 0 on the root itself.
    static int32_t ComputeStencilId(ScriptRuntime::Ref<QuarnEngine::GameObject> gameObject);
    // The nearest active canvas that overrides sorting, else the outermost one; null without a canvas.
    static ScriptRuntime::Ref<QuarnEngine::Transform> FindStencilRootCanvas(ScriptRuntime::Ref<QuarnEngine::Transform> start);
    // The material through every material modifier on the graphic's object, in component order.
    static ScriptRuntime::Ref<QuarnEngine::Material> ApplyMaterialModifiers(ScriptRuntime::Ref<QuarnEngine::Component> graphic,
                                                                            ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial);

    // Fallback materials: acquiring adds no user; the reference operations accept null.
    static ScriptRuntime::Ref<QuarnEngine::Material> AcquireFallbackMaterial(ScriptRuntime::Ref<QuarnEngine::Material> sourceMaterial,
                                                                             ScriptRuntime::Ref<QuarnEngine::Material> targetMaterial);
    static void RetainFallbackMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    // Queues the entry at no users without marking the list dirty.
    static void DropFallbackMaterialReference(ScriptRuntime::Ref<QuarnEngine::Material> material);
    static void ReleaseFallbackReference(ScriptRuntime::Ref<QuarnEngine::Material> material);
    static void DestroyUnreferencedFallbacks();
    static void OnCameraPreRender(ScriptRuntime::Ref<QuarnEngine::Camera> camera);
    static void OnCanvasesWillRender();

    // Nothing unless both are distance-field materials (they have the gradient scale).
    static void CopyPresetKeepingAtlas(ScriptRuntime::Ref<QuarnEngine::Material> source,
                                       ScriptRuntime::Ref<QuarnEngine::Material> destination);

    // Fixed texts of the log lines.
    static constexpr const char* kNoStencilSupport = "The shader of material \"";
    static constexpr const char* kNoStencilSupportEnd = "\" does not support stencil masking: it draws unmasked.";
    static constexpr const char* kNoMaskOfBase = "No mask material was made from base material \"";
    static constexpr const char* kMaskReleased = "Mask material \"";
    static constexpr const char* kMaskReferencesLeft = "\" released; references left: ";
    static constexpr const char* kMaskDestroyed = "\" destroyed; instance id ";
    static constexpr const char* kNoMaskMaterials = "There are no mask materials to destroy.";

    // Test views of the caches.
    static int32_t MaskMaterialCount();
    static int32_t MaskReferenceCount(const ScriptRuntime::Ref<QuarnEngine::Material>& maskMaterial);
    static int32_t FallbackMaterialCount();
    static int32_t FallbackReferenceCount(const ScriptRuntime::Ref<QuarnEngine::Material>& fallbackMaterial);
    static bool IsFallbackListDirty();

private:
    struct State
    {
        std::vector<VLD_MaskMaterialEntry> maskMaterials;
        std::unordered_map<int64_t, VLD_FallbackMaterialEntry> fallbackMaterials;
        std::unordered_map<int32_t, int64_t> fallbackKeyByMaterialId;
        std::vector<int64_t> fallbackCleanupList;
        bool fallbackListDirty = false;
    };
    // Made on first use, with the two render subscriptions that last for the process.
    static State& Get();
    static VLD_FallbackMaterialEntry* FindFallback(const ScriptRuntime::Ref<QuarnEngine::Material>& material);
    static void DropReference(const ScriptRuntime::Ref<QuarnEngine::Material>& material);
};
} // namespace Veldtype
