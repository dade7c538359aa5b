#pragma once
// VeldtypeTextUI: the text drawn on a canvas ("UI/Veldtype - Text (UI)"). It wakes only when it finds a
// font asset (its own, the settings' default, or the one in the resources), rebuilds at the UI rebuild
// registry's pre-render stage when a property marked it, hands mesh info 0 to its canvas renderer and
// answers the layout system with its preferred sizes (sizing its own rectangle when auto-sizing its
// container). A vertical scale change refreshes only the distance-field scale. Further materials draw
// through VLD_SubMeshUI children; under stencil masks it draws with the material manager's mask copy of
// its material, and its look setters with an instance of it. Main thread.
#include "Packages/Veldtype/components/VLD_SpriteAnimator.h"
#include "Packages/Veldtype/components/VLD_SubMesh.h"
#include "Packages/Veldtype/core/VLD_Text.h"
#include "ScriptAPI/UI/LayoutUtility.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cstdint>
#include <vector>

namespace Veldtype
{
class VeldtypeTextUI : public VLD_Text, public QuarnEngine::UI::ILayoutElement
{
    SCRIPT_CLASS(VeldtypeTextUI, VLD_Text)

public:
    void Ctor();

    // Dirty marking: nothing on a destroyed or inactive text; the vertex and layout marks queue the text
    // once until its next rebuild, and nothing is queued while the registry runs its graphic stage.
    void SetLayoutDirty() override;
    void SetVerticesDirty() override;
    void SetMaterialDirty() override;
    void Rebuild(QuarnEngine::UI::CanvasUpdate update) override { RunRebuildStage(update); }

    bool get_autoSizeTextContainer() override { return m_autoSizeTextContainer; }
    void set_autoSizeTextContainer(bool value) override;
    ScriptRuntime::Ref<QuarnEngine::CanvasRenderer> get_canvasRenderer();
    // The shared material through the material modifiers of the object.
    ScriptRuntime::Ref<QuarnEngine::Material> get_renderMaterial();
    ScriptRuntime::Ref<QuarnEngine::Material> get_materialForRendering() override { return get_renderMaterial(); }

    void LoadFontAsset() override;
    void ReloadFontAsset() { LoadFontAsset(); }
    // The canvas renderer draws material 0 with the material's atlas.
    void PushMaterial() override;

    // Material operations: an instance of the given material while it is not the instance in use.
    ScriptRuntime::Ref<QuarnEngine::Material> GetMaterial(ScriptRuntime::Ref<QuarnEngine::Material> material) override;
    void SetFaceColor(QuarnEngine::Color32 color) override;
    void SetOutlineColor(QuarnEngine::Color32 color) override;
    // Clamped to 0..1.
    void SetOutlineThickness(float thickness) override;
    // No depth test on a screen-space overlay canvas or for an overlay text.
    void SetShaderDepth() override;
    void SetCulling() override;
    void UpdateEnvMapMatrix() { VLD_Text::UpdateEnvMapMatrix(m_envMapMatrix); }
    SCRIPT_HIDDEN const QuarnEngine::Matrix4x4& EnvMapMatrix() const { return m_envMapMatrix; }
    // The clip rectangle of the rectangle inside its margins, widened by the material's softness.
    void UpdateMask();
    SCRIPT_HIDDEN void EnableMasking() override;
    SCRIPT_HIDDEN void DisableMasking() override;
    QuarnEngine::Vector4 get_maskOffset() { return m_maskOffset; }
    void set_maskOffset(QuarnEngine::Vector4 value);
    // The material manager's mask copy of the base at the text's stencil id; the base at id 0.
    ScriptRuntime::Ref<QuarnEngine::Material> GetModifiedMaterial(ScriptRuntime::Ref<QuarnEngine::Material> baseMaterial) override;
    void RecalculateMasking() override;
    void Cull(QuarnEngine::Rect clipRect, bool validRect) override;
    SCRIPT_HIDDEN int32_t StencilId() const { return m_stencilId; }

    // Sub-mesh objects.
    void SetActiveSubMeshes(bool state) override;
    void UpdateSubMeshPivots();
    SCRIPT_HIDDEN ScriptRuntime::Ref<VLD_SubMeshUI> SubMeshObject(int32_t index);

    ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> GetTextContainerLocalCorners() override;
    void ForceMeshUpdate() override { ForceTextUpdate(false); }
    void ForceMeshUpdate(bool) override { ForceTextUpdate(true); }
    SCRIPT_HIDDEN VLD_TextInfo* GetTextInfo(ScriptRuntime::Ref<System::String> text) override { return LayOutForTextInfo(text); }
    void ComputeMarginSize() override { ComputeMarginSizeOfRectangle(); }
    SCRIPT_HIDDEN void AdjustLineOffset(int32_t startIndex, int32_t endIndex, float offset) override;
    void UpdateGeometry(ScriptRuntime::Ref<QuarnEngine::Mesh> mesh, int32_t index) override;
    // The game object's sprite animator, added on first use.
    ScriptRuntime::Ref<VLD_SpriteAnimator> get_spriteAnimator();
    SCRIPT_HIDDEN void StartSpriteAnimation(int32_t characterIndex, ScriptRuntime::Ref<VLD_SpriteAsset> spriteAsset,
                                            int32_t start, int32_t end, int32_t frameRate) override;
    SCRIPT_HIDDEN void StopSpriteAnimations() override;
    void UpdateVertexData(int32_t flags) override;
    void UpdateVertexData() override;
    void ClearMesh() override;
    void ResizeFirstMeshInfo(int32_t count);
    ScriptRuntime::Ref<QuarnEngine::Canvas> FindActiveParentCanvas();

    // The layout system's inputs and sizes.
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

    // When the vertical lossy scale changed since it was last applied (and no layout is due), only the
    // distance-field scale of the vertices is rewritten; once a frame, before the canvases rebuild.
    void CheckScaleChange();
    // The per-vertex scale the distance-field shader reads, rewritten without a new layout.
    void UpdateDistanceFieldScale(float scale);

    SCRIPT_HIDDEN float LastLossyScaleY() const { return m_lastLossyScaleY; }
    // Fixed texts of the font load's warnings and message.
    SCRIPT_HIDDEN static constexpr const char* kNoMaterialFont = "The font asset \"";
    SCRIPT_HIDDEN static constexpr const char* kNoMaterialObject = "\" of text object \"";
    SCRIPT_HIDDEN static constexpr const char* kNoMaterialEnd = "\" has no material: the text keeps its current material.";
    SCRIPT_HIDDEN static constexpr const char* kNoCharacterTable = "The font asset's character table could not be built.";

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnCanvasHierarchyChanged() override;
    void OnTransformParentChanged() override;
    void OnRectTransformDimensionsChange() override;
    void OnDidApplyAnimationProperties() override;

    SCRIPT_HIDDEN float GlyphRenderScale(float scale) override;
    // The pass needs a canvas: fetched when there is none.
    SCRIPT_HIDDEN bool FindCanvasForRebuild() override;
    SCRIPT_HIDDEN void HandOverMeshes() override;
    SCRIPT_HIDDEN float SubMeshPadding(int32_t index) override;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Mesh> PrepareSubMesh(int32_t index, const MaterialReference& reference,
                                                                      bool& created) override;
    SCRIPT_HIDDEN void ReleaseUnusedSubMeshes(int32_t materialCount) override;
    SCRIPT_HIDDEN ScriptRuntime::Ref<QuarnEngine::Material> SubMeshMaterial(int32_t index, bool instance) override;
    SCRIPT_HIDDEN bool TakeSubMeshSharedMaterial(int32_t index, const ScriptRuntime::Ref<QuarnEngine::Material>& material) override;
    SCRIPT_HIDDEN void UpdateSubMeshPadding(int32_t index) override;

private:
    // The canvas's scale divisor and multiplier for the distance-field scale: overlay 1 / scale factor,
    // camera without camera none (the scale becomes 1), otherwise the scale as it is.
    SCRIPT_HIDDEN float CanvasAdjustedScale(float lossyScale);
    SCRIPT_HIDDEN void UploadMesh(int32_t channels);
    // The instance material in use (made from the shared one when there is none), given to the canvas
    // renderer when asked.
    SCRIPT_HIDDEN void UseInstanceMaterial(bool giveToRenderer);
    SCRIPT_HIDDEN void GiveRendererSharedMaterial();
    SCRIPT_HIDDEN void ReleaseMaskMaterial();
    SCRIPT_HIDDEN static void WatchScale(const ScriptRuntime::Ref<VeldtypeTextUI>& text, bool watch);
    SCRIPT_HIDDEN static void CheckScaleOfWatched();

    ScriptRuntime::Ref<QuarnEngine::CanvasRenderer> m_canvasRenderer;
    ScriptRuntime::Ref<QuarnEngine::Canvas> m_canvas;
    int32_t m_initialBufferSize = 8;
    ScriptRuntime::Ref<QuarnEngine::Material> m_pendingSharedMaterial;
    int32_t m_stencilId = 0;
    QuarnEngine::Vector4 m_maskOffset{};
    QuarnEngine::Matrix4x4 m_envMapMatrix{};
    SCRIPT_HIDDEN ScriptRuntime::Ref<System::Array<QuarnEngine::Vector3>> m_rectTransformCorners;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<VLD_SubMeshUI>> m_subTextObjects = std::vector<ScriptRuntime::Ref<VLD_SubMeshUI>>(8);
};
} // namespace Veldtype
