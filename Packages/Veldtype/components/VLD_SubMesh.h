#pragma once
// The child objects that draw a text's second and further materials (a fallback font's, a sprite
// asset's). VLD_SubMesh is the 3D text's: a child with a mesh filter and a mesh renderer at the text's
// origin, sharing its layer and sorting. VLD_SubMeshUI is the canvas text's: a child canvas graphic
// stretched over the text's rectangle with its own canvas renderer, masked through the material manager.
// Neither lays anything out: the owning text writes their meshes, and a change that needs new geometry
// is handed to it. Derived materials (fallback, mask) are always released through the material manager
// before a reference is dropped. Main thread.
#include "Packages/Veldtype/assets/VLD_FontAsset.h"
#include "Packages/Veldtype/assets/VLD_SpriteAsset.h"
#include "Packages/Veldtype/util/MaterialReference.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/MeshRenderer.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/Physics/Collider.h"
#include "ScriptAPI/UI/Graphic.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cstdint>

namespace Veldtype
{
class VeldtypeText;
class VeldtypeTextUI;
namespace VLD_SubMeshSlots
{
template <class S> struct Members;
}

class SCRIPT_ATTR(RequireComponent(typeof(QuarnEngine::MeshRenderer))) SCRIPT_ATTR(RequireComponent(typeof(QuarnEngine::MeshFilter)))
    VLD_SubMesh : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(VLD_SubMesh, QuarnEngine::MonoBehaviour)

public:
    // A child of the text named after the reference's material, drawing that material.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VLD_SubMesh> AddSubMesh(ScriptRuntime::Ref<VeldtypeText> textComponent, MaterialReference materialReference);
    static ScriptRuntime::Ref<QuarnEngine::Material> CreateMaterialInstance(ScriptRuntime::Ref<QuarnEngine::Material> source);

    ScriptRuntime::Ref<VLD_FontAsset> get_fontAsset() { return m_fontAsset; }
    void set_fontAsset(ScriptRuntime::Ref<VLD_FontAsset> value) { m_fontAsset = value; }
    ScriptRuntime::Ref<VLD_SpriteAsset> get_spriteAsset() { return m_spriteAsset; }
    void set_spriteAsset(ScriptRuntime::Ref<VLD_SpriteAsset> value) { m_spriteAsset = value; }
    // The first read makes an instance of the shared material; later reads return it.
    ScriptRuntime::Ref<QuarnEngine::Material> get_material() { return GetMaterial(m_sharedMaterial); }
    void set_material(ScriptRuntime::Ref<QuarnEngine::Material> value);
    ScriptRuntime::Ref<QuarnEngine::Material> get_sharedMaterial() { return m_sharedMaterial; }
    void set_sharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value) { SetSharedMaterial(value); }
    ScriptRuntime::Ref<QuarnEngine::Material> get_fallbackMaterial() { return m_fallbackMaterial; }
    // Releases the old one once and retains the new one once; the same material changes nothing.
    void set_fallbackMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value);
    ScriptRuntime::Ref<QuarnEngine::Material> get_fallbackSourceMaterial() { return m_fallbackSourceMaterial; }
    void set_fallbackSourceMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value) { m_fallbackSourceMaterial = value; }
    bool get_isDefaultMaterial() { return m_isDefaultMaterial; }
    void set_isDefaultMaterial(bool value) { m_isDefaultMaterial = value; }
    float get_padding() { return m_padding; }
    void set_padding(float value) { m_padding = value; }
    ScriptRuntime::Ref<QuarnEngine::Renderer> get_renderer();
    ScriptRuntime::Ref<QuarnEngine::MeshFilter> get_meshFilter();
    // Made on demand with hide flags 61 and given to the mesh filter.
    ScriptRuntime::Ref<QuarnEngine::Mesh> get_mesh();
    void set_mesh(ScriptRuntime::Ref<QuarnEngine::Mesh> value) { m_mesh = value; }
    // Added on first use (with a rigid body, so that the collider moves with the text).
    ScriptRuntime::Ref<QuarnEngine::BoxCollider> get_boxCollider();
    ScriptRuntime::Ref<VeldtypeText> get_textComponent() { return m_textComponent; }

    ScriptRuntime::Ref<QuarnEngine::Material> GetMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    ScriptRuntime::Ref<QuarnEngine::Material> GetSharedMaterial();
    void SetSharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    float GetPaddingForMaterial();
    void UpdateMeshPadding(bool isExtraPadding, bool isUsingBold);
    // The owning text regenerates every mesh, this one's among them.
    void MarkVerticesDirty();
    void MarkMaterialDirty() { PushMaterial(); }
    void PushMaterial();
    // The collider spans the first vertexCount vertices of the mesh in x and y.
    void UpdateColliders(int32_t vertexCount);
    void DestroySelf();

    SCRIPT_HIDDEN static constexpr const char* kObjectNamePrefix = "VLD SubMesh [";
    SCRIPT_HIDDEN static constexpr const char* kObjectNameSuffix = "]";

protected:
    void OnEnable();
    void OnDisable();
    void OnDestroy();

private:
    friend struct VLD_SubMeshSlots::Members<VLD_SubMesh>;

    ScriptRuntime::Ref<VLD_FontAsset> m_fontAsset;
    ScriptRuntime::Ref<VLD_SpriteAsset> m_spriteAsset;
    ScriptRuntime::Ref<QuarnEngine::Material> m_material;
    ScriptRuntime::Ref<QuarnEngine::Material> m_sharedMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> m_fallbackMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> m_fallbackSourceMaterial;
    bool m_isDefaultMaterial = false;
    float m_padding = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::Renderer> m_renderer;
    ScriptRuntime::Ref<QuarnEngine::MeshFilter> m_meshFilter;
    ScriptRuntime::Ref<QuarnEngine::Mesh> m_mesh;
    ScriptRuntime::Ref<QuarnEngine::BoxCollider> m_boxCollider;
    ScriptRuntime::Ref<VeldtypeText> m_textComponent;
};

class VLD_SubMeshUI : public QuarnEngine::UI::MaskableGraphic
{
    SCRIPT_CLASS(VLD_SubMeshUI, QuarnEngine::UI::MaskableGraphic)

public:
    // A child stretched over the text's rectangle, drawing the reference's material.
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VLD_SubMeshUI> AddSubMesh(ScriptRuntime::Ref<VeldtypeTextUI> textComponent,
                                                                      MaterialReference materialReference);
    static ScriptRuntime::Ref<QuarnEngine::Material> CreateMaterialInstance(ScriptRuntime::Ref<QuarnEngine::Material> source);

    ScriptRuntime::Ref<VLD_FontAsset> get_fontAsset() { return m_fontAsset; }
    void set_fontAsset(ScriptRuntime::Ref<VLD_FontAsset> value) { m_fontAsset = value; }
    ScriptRuntime::Ref<VLD_SpriteAsset> get_spriteAsset() { return m_spriteAsset; }
    void set_spriteAsset(ScriptRuntime::Ref<VLD_SpriteAsset> value) { m_spriteAsset = value; }
    ScriptRuntime::Ref<QuarnEngine::Material> get_material() override { return GetMaterial(m_sharedMaterial); }
    void set_material(ScriptRuntime::Ref<QuarnEngine::Material> value) override;
    ScriptRuntime::Ref<QuarnEngine::Material> get_sharedMaterial() { return m_sharedMaterial; }
    void set_sharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value) { SetSharedMaterial(value); }
    ScriptRuntime::Ref<QuarnEngine::Material> get_fallbackMaterial() { return m_fallbackMaterial; }
    void set_fallbackMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value);
    ScriptRuntime::Ref<QuarnEngine::Material> get_fallbackSourceMaterial() { return m_fallbackSourceMaterial; }
    void set_fallbackSourceMaterial(ScriptRuntime::Ref<QuarnEngine::Material> value) { m_fallbackSourceMaterial = value; }
    bool get_isDefaultMaterial() { return m_isDefaultMaterial; }
    void set_isDefaultMaterial(bool value) { m_isDefaultMaterial = value; }
    float get_padding() { return m_padding; }
    void set_padding(float value) { m_padding = value; }
    ScriptRuntime::Ref<QuarnEngine::Mesh> get_mesh();
    void set_mesh(ScriptRuntime::Ref<QuarnEngine::Mesh> value) { m_mesh = value; }
    ScriptRuntime::Ref<VeldtypeTextUI> get_textComponent() { return m_textComponent; }
    // The shared material through the material modifiers on this object, this one's stencil among them.
    ScriptRuntime::Ref<QuarnEngine::Material> get_materialForRendering() override;
    // The shared material's atlas; null without a shared material.
    ScriptRuntime::Ref<QuarnEngine::Texture> get_mainTexture() override;

    ScriptRuntime::Ref<QuarnEngine::Material> GetMaterial() { return m_sharedMaterial; }
    ScriptRuntime::Ref<QuarnEngine::Material> GetMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    ScriptRuntime::Ref<QuarnEngine::Material> GetSharedMaterial();
    void SetSharedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    float GetPaddingForMaterial();
    float GetPaddingForMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material);
    void UpdateMeshPadding(bool isExtraPadding, bool isUsingBold);

    // Layout belongs to the owning text.
    void SetAllDirty() override {}
    void SetLayoutDirty() override {}
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    void PushMaterial();
    void RefreshMaterial() { PushMaterial(); }
    void RecalculateClipping() override { MaskableGraphic::RecalculateClipping(); }
    void RecalculateMasking() override;
    // The mask material of the stencil id the masks above give (acquired from the material manager).
    ScriptRuntime::Ref<QuarnEngine::Material> GetModifiedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial) override;
    // Only the material, at the pre-render stage: the geometry comes from the owning text.
    void Rebuild(QuarnEngine::UI::CanvasUpdate update) override;
    void Cull(QuarnEngine::Rect clipRect, bool validRect) override;
    void SyncPivot();
    SCRIPT_HIDDEN int32_t MaterialReferenceIndex() const { return m_materialReferenceIndex; }
    SCRIPT_HIDDEN bool IsMaterialPending() const { return m_materialDirty; }

    SCRIPT_HIDDEN static constexpr const char* kObjectNamePrefix = "VLD UI SubMesh [";
    SCRIPT_HIDDEN static constexpr const char* kPushGeometryIgnored =
        "A text sub-mesh was asked to build its own geometry: its owning text writes it.";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;
    void UpdateGeometry() override;

private:
    friend struct VLD_SubMeshSlots::Members<VLD_SubMeshUI>;
    SCRIPT_HIDDEN void ReleaseMask();

    ScriptRuntime::Ref<VLD_FontAsset> m_fontAsset;
    ScriptRuntime::Ref<VLD_SpriteAsset> m_spriteAsset;
    ScriptRuntime::Ref<QuarnEngine::Material> m_material;
    ScriptRuntime::Ref<QuarnEngine::Material> m_sharedMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> m_fallbackMaterial;
    ScriptRuntime::Ref<QuarnEngine::Material> m_fallbackSourceMaterial;
    bool m_isDefaultMaterial = false;
    float m_padding = 0.0f;
    ScriptRuntime::Ref<QuarnEngine::CanvasRenderer> m_canvasRenderer;
    ScriptRuntime::Ref<QuarnEngine::Mesh> m_mesh;
    ScriptRuntime::Ref<VeldtypeTextUI> m_textComponent;
    bool m_materialDirty = false;
    int32_t m_materialReferenceIndex = 0;
};
} // namespace Veldtype
