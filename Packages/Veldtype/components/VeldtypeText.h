#pragma once
// VeldtypeText: the text drawn in the scene through the mesh renderer and mesh filter of its object
// ("Mesh/Veldtype - Text"). It wakes only when it finds a font asset, queues itself with
// VLD_UpdateManager (run from the cameras' pre-cull) when a property marks it, lays its text out there
// when something changed, and keeps its mesh on its filter while enabled; characters of further
// materials draw through VLD_SubMesh children. Its materials cast and receive no shadows when they
// have one pass, its sorting is its renderer's, and its distance-field scale follows its lossy scale
// with no canvas factor. Its layout inputs run the generation itself at unbounded margins. Main thread.
#include "Packages/Veldtype/components/VLD_SubMesh.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/Core/MeshFilter.h"
#include "ScriptAPI/Core/Renderer.h"
#include "ScriptAPI/UI/LayoutUtility.h"

#include <cstdint>
#include <vector>

namespace Veldtype
{
class VeldtypeText : public VLD_Text,
                                                                          public QuarnEngine::UI::ILayoutElement
{
    SCRIPT_CLASS(VeldtypeText, VLD_Text)

public:
    void Ctor();

    int32_t get_sortingLayerID() { return m_renderer->get_sortingLayerID(); }
    void set_sortingLayerID(int32_t value) { m_renderer->set_sortingLayerID(value); }
    int32_t get_sortingOrder() { return m_renderer->get_sortingOrder(); }
    void set_sortingOrder(int32_t value) { m_renderer->set_sortingOrder(value); }
    bool get_autoSizeTextContainer() override { return m_autoSizeTextContainer; }
    // Switching it on queues a layout rebuild for the next pre-cull.
    void set_autoSizeTextContainer(bool value) override;
    ScriptRuntime::Ref<QuarnEngine::Object> get_textContainer() { return nullptr; }
    ScriptRuntime::Ref<QuarnEngine::Renderer> get_renderer();
    ScriptRuntime::Ref<QuarnEngine::MeshFilter> get_meshFilter();
    // Made on first use with hide flags 61 and given to the mesh filter.
    ScriptRuntime::Ref<QuarnEngine::Mesh> get_mesh() override;
    int32_t get_maskType() { return m_maskType; }
    void set_maskType(int32_t value);

    // Dirty marking: the vertex mark queues the text once with the update manager; the material mark
    // pushes the material at once.
    void SetLayoutDirty() override;
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    void Rebuild(QuarnEngine::UI::CanvasUpdate update) override { RunRebuildStage(update); }
    void ForceMeshUpdate() override { ForceTextUpdate(false); }
    void ForceMeshUpdate(bool) override { ForceTextUpdate(true); }
    SCRIPT_HIDDEN VLD_TextInfo* GetTextInfo(ScriptRuntime::Ref<System::String> text) override { return LayOutForTextInfo(text); }
    void ComputeMarginSize() override { ComputeMarginSizeOfRectangle(); }
    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> GetTextContainerLocalCorners() override;

    void LoadFontAsset() override;
    void ReloadFontAsset() { LoadFontAsset(); }
    // The renderer's shared material becomes the text's when they differ.
    void PushMaterial() override;
    void SetFaceColor(QuarnEngine::Color32 color) override;
    void SetOutlineColor(QuarnEngine::Color32 color) override;
    void SetOutlineThickness(float thickness) override;
    // Overlay: no depth test, drawn in the overlay queue.
    void SetShaderDepth() override;
    void SetCulling() override;
    void UpdateEnvMapMatrix() { VLD_Text::UpdateEnvMapMatrix(m_envMapMatrix); }
    SCRIPT_HIDDEN const QuarnEngine::Matrix4x4& EnvMapMatrix() const { return m_envMapMatrix; }
    void SetMask(int32_t type);
    void SetMask(int32_t type, QuarnEngine::Vector4 maskCoords);
    void SetMask(int32_t type, QuarnEngine::Vector4 maskCoords, float softnessX, float softnessY);
    void SetMaskCoordinates(QuarnEngine::Vector4 coords);
    void SetMaskCoordinates(QuarnEngine::Vector4 coords, float softX, float softY);
    SCRIPT_HIDDEN void EnableMasking() override;
    SCRIPT_HIDDEN void DisableMasking() override;
    // Masking needs an instance of the shared material, made once.
    void UpdateMask();

    void UpdateGeometry(ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t index) override;
    void UpdateVertexData(int32_t flags) override;
    void UpdateVertexData() override;
    void ClearMesh() override { ClearMesh(true); }
    void ClearMesh(bool updateMesh) override;
    void SetMeshFilterMeshes(bool state);
    void SetActiveSubMeshes(bool state) override;
    void ClearSubMeshObjects() override;
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_SubMesh> SubMeshObject(int32_t index);

    // Layout inputs: a full generation at unbounded margins when sizes must be recomputed.
    void ComputeLayoutInputHorizontal();
    void ComputeLayoutInputVertical();
    void CalculateLayoutInputHorizontal() override { ComputeLayoutInputHorizontal(); }
    void CalculateLayoutInputVertical() override { ComputeLayoutInputVertical(); }
    float get_minWidth() override { return VLD_Text::get_minWidth(); }
    float get_preferredWidth() override { return VLD_Text::get_preferredWidth(); }
    float get_flexibleWidth() override { return VLD_Text::get_flexibleWidth(); }
    float get_minHeight() override { return VLD_Text::get_minHeight(); }
    float get_preferredHeight() override { return VLD_Text::get_preferredHeight(); }
    float get_flexibleHeight() override { return VLD_Text::get_flexibleHeight(); }
    int32_t get_layoutPriority() override { return VLD_Text::get_layoutPriority(); }

    // When the vertical lossy scale changed since it was last applied, only the distance-field scale
    // of the vertices is rewritten; once a frame, from the cameras' pre-cull before the rebuilds.
    void CheckScaleChange();
    void UpdateDistanceFieldScale(float scale);

    SCRIPT_HIDDEN float LastLossyScaleY() const { return m_lastLossyScaleY; }
    SCRIPT_HIDDEN bool SavedAutoSizing() const { return m_savedAutoSizing; }
    SCRIPT_HIDDEN static constexpr const char* kCullModeProperty = "_CullMode";
    SCRIPT_HIDDEN static constexpr const char* kMaskingSuffix = " Masking";
    SCRIPT_HIDDEN static constexpr const char* kClearedSubMeshBefore = "Destroying the sub-mesh object in slot ";
    SCRIPT_HIDDEN static constexpr const char* kClearedSubMeshAfter = " of a 3D text.";
    SCRIPT_HIDDEN static constexpr int32_t kOverlayQueue = 4000;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override {}

    SCRIPT_HIDDEN bool Is3D() const override { return true; }
    // An animation's mask change reaches the material before the pass lays out.
    SCRIPT_HIDDEN void BeforeRebuildPass() override;
    SCRIPT_HIDDEN float LayoutFontScaleFactor() override { return m_isOrthographic ? 1.0f : 0.1f; }
    SCRIPT_HIDDEN float GlyphRenderScale(float scale) override;
    SCRIPT_HIDDEN void ClearLaidOutMesh(bool uploadGeometry) override { ClearMesh(uploadGeometry); }
    SCRIPT_HIDDEN int32_t VerticesPerCharacter() override { return m_isVolumetricText ? 8 : 4; }
    SCRIPT_HIDDEN float SubMeshPadding(int32_t index) override;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Mesh> PrepareSubMesh(int32_t index, const MaterialReference& reference,
                                                                      bool& created) override;
    SCRIPT_HIDDEN void ReleaseUnusedSubMeshes(int32_t materialCount) override;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> SubMeshMaterial(int32_t index, bool instance) override;
    SCRIPT_HIDDEN bool TakeSubMeshSharedMaterial(int32_t index, const ScriptRuntime::Ref<QuarnEngine::Material>& material) override;
    SCRIPT_HIDDEN void UpdateSubMeshPadding(int32_t index) override;

private:
    SCRIPT_HIDDEN void UploadAll(int32_t channels);
    SCRIPT_HIDDEN void DisableShadows(const ScriptRuntime::Ref<QuarnEngine::Material>& material);
    // The texts whose scale is checked once a frame.
    SCRIPT_HIDDEN static void WatchScale(const ScriptRuntime::Ref<VeldtypeText>& text, bool watch);

    bool m_savedAutoSizing = false;
    ScriptRuntime::Ref<QuarnEngine::Renderer> m_renderer;
    ScriptRuntime::Ref<QuarnEngine::MeshFilter> m_meshFilter;
    int32_t m_initialBufferSize = 8;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<VLD_SubMesh>> m_subTextObjects = std::vector<ScriptRuntime::Ref<VLD_SubMesh>>(8);
    bool m_isMaskUpdateRequired = false;
    int32_t m_maskType = 0;
    QuarnEngine::Matrix4x4 m_envMapMatrix{};
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> m_rectTransformCorners;
};
} // namespace Veldtype
