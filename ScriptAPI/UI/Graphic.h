#pragma once
// The canvas UI's drawn elements. A graphic turns a change of its colour, material, rectangle or place
// in the hierarchy into dirty flags and one entry in the rebuild registry's graphic queue; at the
// registry's pre-render stage it builds its mesh through the shared vertex stream builder, lets the mesh
// modifiers on its object rewrite it, and hands mesh, material and texture to its canvas renderer (which
// copies the data, so one worker mesh serves every graphic). Graphics are kept per canvas in the graphic
// registry, which the graphic ray caster reads; the ray-cast answer, cross-fades and the maskable base
// are at their members (the image is in Image.h).
// Main thread.
#include "ScriptAPI/Core/BindingAttributes.h"
#include "ScriptAPI/Core/Color.h"
#include "ScriptAPI/Core/Events/GenericEvents.h"
#include "ScriptAPI/Core/FeatureValueTypes/UIValueTypes.h"
#include "ScriptAPI/Core/Material.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/EventSystems/UIBehaviour.h"
#include "ScriptAPI/UI/ICanvasElement.h"
#include "ScriptAPI/UI/TweenDriver.h"
#include "ScriptAPI/UI/Utility/ListBackedSet.h"
#include "ScriptAPI/UI/VertexHelper.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "StandIns/ScriptRuntime/Delegate.h"

#include <functional>
#include <vector>

namespace QuarnEngine::UI
{
class RectMask2D;

// A component that substitutes the material a graphic on its object renders with.
class IMaterialModifier
{
    SCRIPT_INTERFACE(IMaterialModifier)

public:
    virtual ScriptRuntime::Ref<Material> GetModifiedMaterial(ScriptRuntime::Ref<Material> baseMaterial) = 0;
};

class Graphic : public UIBehaviour, public ICanvasElement
{
    SCRIPT_CLASS(Graphic, UIBehaviour)

public:
    void Ctor();

    virtual Color get_color() { return m_Color; }
    virtual void set_color(Color value);
    virtual bool get_raycastTarget() { return m_RaycastTarget; }
    virtual void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    bool get_useLegacyMeshGeneration() { return m_UseLegacyMeshGeneration; }
    void set_useLegacyMeshGeneration(bool value) { m_UseLegacyMeshGeneration = value; }
    // The renderer's depth among the canvas's elements; -1 while not drawn.
    int32_t get_depth();
    ScriptRuntime::Ref<RectTransform> get_rectTransform();
    ScriptRuntime::Ref<CanvasRenderer> get_canvasRenderer();
    ScriptRuntime::Ref<Canvas> get_canvas();

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    // The callbacks run after the matching dirtying; removing takes the last occurrence.
    void RegisterDirtyLayoutCallback(ScriptRuntime::Ref<System::Action<>> action);
    void UnregisterDirtyLayoutCallback(ScriptRuntime::Ref<System::Action<>> action);
    void RegisterDirtyVerticesCallback(ScriptRuntime::Ref<System::Action<>> action);
    void UnregisterDirtyVerticesCallback(ScriptRuntime::Ref<System::Action<>> action);
    void RegisterDirtyMaterialCallback(ScriptRuntime::Ref<System::Action<>> action);
    void UnregisterDirtyMaterialCallback(ScriptRuntime::Ref<System::Action<>> action);

    // The canvas module's default canvas material, shared by every graphic.
    virtual ScriptRuntime::Ref<Material> get_defaultMaterial();
    // The own material while it lives, else the default one.
    virtual ScriptRuntime::Ref<Material> get_material();
    // An equal material (two dead ones are equal) changes nothing.
    virtual void set_material(ScriptRuntime::Ref<Material> value);
    // The material after every material modifier on the object, in component order.
    virtual ScriptRuntime::Ref<Material> get_materialForRendering();
    // The engine's white texture; derived graphics answer their sprite's, texture or font texture.
    virtual ScriptRuntime::Ref<Texture> get_mainTexture();

    virtual void OnCullingChanged();
    // Only the pre-render stage uploads, and nothing while the renderer is missing or culled.
    void Rebuild(CanvasUpdate update) override;
    void LayoutComplete() override {}
    void GraphicUpdateComplete() override {}
    ScriptRuntime::Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIBehaviour::IsDestroyed(); }

    // The rectangle, snapped to pixels on a pixel-perfect screen-space canvas.
    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(Vector2 point);
    virtual void SetNativeSize() {}
    // Whether the screen point reaches this graphic through every ray-cast filter on its object and its
    // ancestors, up to a canvas that sorts on its own.
    virtual bool Raycast(Vector2 sp, ScriptRuntime::Ref<Camera> eventCamera);

    // Cross-fades run on the canvas renderer's colour.
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    static Color CreateColorFromAlpha(float alpha) { return Color{0.0f, 0.0f, 0.0f, alpha}; }

protected:
    // Whether a mesh modifier on the object rewrote the last geometry built.
    SCRIPT_HIDDEN bool WasMeshModified() const { return m_MeshModified; }
    // Whether a mesh modifier is on the object (enabled or not: the generation calls each).
    SCRIPT_HIDDEN bool HasMeshModifier();
    // What the mesh generation leaves for a builder holding just these quads and no modifier on the
    // object: the quads written straight into the worker mesh, which goes to the canvas renderer.
    SCRIPT_HIDDEN void DrawQuads(const ScriptBindingRecords::MeshQuadVertices& quads);
    virtual void UpdateMaterial();
    virtual void UpdateGeometry();
    virtual void OnPopulateMesh(ScriptRuntime::Ref<VertexHelper> vh);
    virtual void OnPopulateMesh(ScriptRuntime::Ref<Mesh> m);

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override;

    static ScriptRuntime::Ref<Mesh> get_workerMesh();
    static inline ScriptRuntime::Ref<VertexHelper> s_VertexHelper;

    SCRIPT_ATTR(FormerlySerializedAs("m_Mat")) SCRIPT_ATTR(SerializeField) ScriptRuntime::Ref<Material> m_Material;
    SCRIPT_ATTR(SerializeField) Color m_Color{1.0f, 1.0f, 1.0f, 1.0f};
    SCRIPT_HIDDEN bool m_SkipLayoutUpdate = false;
    SCRIPT_HIDDEN bool m_SkipMaterialUpdate = false;
    SCRIPT_ATTR(SerializeField) bool m_RaycastTarget = true;

private:
    SCRIPT_HIDDEN void CacheCanvas();
    SCRIPT_HIDDEN void DoMeshGeneration();
    SCRIPT_HIDDEN void DoLegacyMeshGeneration();
    SCRIPT_HIDDEN static ScriptRuntime::Ref<VertexHelper> SharedBuilder();
    SCRIPT_HIDDEN static void RunCallbacks(const std::vector<ScriptRuntime::Ref<System::Action<>>>& callbacks);

    ScriptRuntime::Ref<RectTransform> m_RectTransform;
    ScriptRuntime::Ref<CanvasRenderer> m_CanvasRenderer;
    ScriptRuntime::Ref<Canvas> m_Canvas;
    bool m_VertsDirty = false;
    bool m_MaterialDirty = false;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<System::Action<>>> m_OnDirtyLayoutCallback;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<System::Action<>>> m_OnDirtyVertsCallback;
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<System::Action<>>> m_OnDirtyMaterialCallback;
    SCRIPT_HIDDEN TweenDriver<ColorTween> m_ColorTweenRunner;
    bool m_UseLegacyMeshGeneration = true;
    SCRIPT_HIDDEN bool m_MeshModified = false;
    // HasMeshModifier's last answer and the component change count it was found at (0: never asked).
    SCRIPT_HIDDEN uint64_t m_ModifierCheckedAt = 0;
    SCRIPT_HIDDEN bool m_HasModifier = false;

    static inline ScriptRuntime::Ref<Material> s_DefaultUI;
    static inline ScriptRuntime::Ref<Texture2D> s_WhiteTexture;
    static inline ScriptRuntime::Ref<Mesh> s_Mesh;

public:
    // Test view of the dirty flags.
    SCRIPT_HIDDEN bool IsVerticesDirty() const { return m_VertsDirty; }
    SCRIPT_HIDDEN bool IsMaterialDirty() const { return m_MaterialDirty; }
};

// The graphics of each canvas, for the ray casters. Canvases without graphics answer one shared empty
// list.
class GraphicRegistry : public System::Object
{
    SCRIPT_CLASS(GraphicRegistry, System::Object)

public:
    using GraphicSet = ListBackedSet<ScriptRuntime::Ref<Graphic>>;

    static ScriptRuntime::Ref<GraphicRegistry> get_instance();
    // A canvas that is not alive registers nothing; a graphic already present stays once.
    static void RegisterGraphicForCanvas(ScriptRuntime::Ref<Canvas> c, ScriptRuntime::Ref<Graphic> graphic);
    // The canvas leaves the map with its last graphic.
    static void UnregisterGraphicForCanvas(ScriptRuntime::Ref<Canvas> c, ScriptRuntime::Ref<Graphic> graphic);
    SCRIPT_HIDDEN static const GraphicSet& GetGraphicsForCanvas(const ScriptRuntime::Ref<Canvas>& canvas);
    SCRIPT_HIDDEN static int32_t CanvasCount();

private:
    // Keyed by reference, so that a canvas gone without its graphics leaving keeps its entry to itself.
    SCRIPT_HIDDEN std::unordered_map<ScriptRuntime::Ref<Canvas>, GraphicSet, ListBackedSetDetail::Hash<ScriptRuntime::Ref<Canvas>>,
                                     ListBackedSetDetail::Equal<ScriptRuntime::Ref<Canvas>>>
        m_Graphics;
    static inline ScriptRuntime::Ref<GraphicRegistry> s_Instance;
};

// An element clipped by a rectangle: it is told to clip or cull itself against one.
class IClippable
{
    SCRIPT_INTERFACE(IClippable)

public:
    virtual ScriptRuntime::Ref<GameObject> get_gameObject() = 0;
    virtual void RecalculateClipping() = 0;
    virtual ScriptRuntime::Ref<RectTransform> get_rectTransform() = 0;
    virtual void Cull(Rect clipRect, bool validRect) = 0;
    virtual void SetClipRect(Rect value, bool validRect) = 0;
};

// An element whose stencil state follows the masks above it.
class IMaskable
{
    SCRIPT_INTERFACE(IMaskable)

public:
    virtual void RecalculateMasking() = 0;
};

// The base of the image, raw image and text graphics: it takes part in masking and rectangular clipping
// (maskable, the cull and clip-rectangle hooks, the cull-state event). It registers with the nearest
// enabled rect mask above it (RectMask2D), which clips and culls it once per canvas update. Under n
// stencil masks (Mask) it renders with the shared variant of its material that draws only where the n
// masks' bits are all set and writes no stencil; outside masks, or as a mask's own graphic, with its
// own material.
class MaskableGraphic : public Graphic, public IClippable, public IMaskable, public IMaterialModifier
{
    SCRIPT_CLASS(MaskableGraphic, Graphic)

public:
    void Ctor();

    ScriptRuntime::Ref<Events::QuarnEventOf<bool>> get_onCullStateChanged() { return m_OnCullStateChanged; }
    void set_onCullStateChanged(ScriptRuntime::Ref<Events::QuarnEventOf<bool>> value) { m_OnCullStateChanged = value; }
    bool get_maskable() { return m_Maskable; }
    // An unchanged value marks nothing; a change asks for the stencil depth again and marks the material.
    void set_maskable(bool value);

    // The base material at stencil depth 0 or with an active mask on the object; else the stencil-testing
    // variant, held until the next modification, a masking change or the disable.
    virtual ScriptRuntime::Ref<Material> GetModifiedMaterial(ScriptRuntime::Ref<Material> baseMaterial) override;
    // Culled when the rectangle is not valid or misses the graphic's rectangle in root-canvas space.
    virtual void Cull(Rect clipRect, bool validRect) override;
    virtual void SetClipRect(Rect clipRect, bool validRect) override;
    void RecalculateClipping() override { UpdateClipParent(); }
    void RecalculateMasking() override;
    ScriptRuntime::Ref<GameObject> get_gameObject() override { return Component::get_gameObject(); }
    ScriptRuntime::Ref<RectTransform> get_rectTransform() override { return Graphic::get_rectTransform(); }
    void ParentMaskStateChanged() {}

    SCRIPT_HIDDEN int32_t StencilValue() const { return m_StencilValue; }
    SCRIPT_HIDDEN const ScriptRuntime::Ref<Material>& MaskMaterial() const { return m_MaskMaterial; }

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;
    void OnCanvasHierarchyChanged() override;

    bool m_ShouldRecalculateStencil = true;
    ScriptRuntime::Ref<Material> m_MaskMaterial;
    ScriptRuntime::Ref<RectMask2D> m_ParentMask;
    SCRIPT_ATTR(SerializeField) bool m_Maskable = true;
    ScriptRuntime::Ref<Events::QuarnEventOf<bool>> m_OnCullStateChanged;
    int32_t m_StencilValue = 0;

private:
    SCRIPT_HIDDEN Rect RootCanvasRect();
    SCRIPT_HIDDEN void UpdateCull(bool cull);
    // Leaves the rect mask it was registered with when that changed or went off (unclipped and shown),
    // and registers with the one that clips it now.
    SCRIPT_HIDDEN void UpdateClipParent();
    SCRIPT_HIDDEN void MarkStencilAndMaterial();
    // A mask's graphic going on or off changes the stencil state of everything below the mask.
    SCRIPT_HIDDEN void NotifyBelowOwnMask();

    ScriptRuntime::Ref<System::Array<Vector3>> m_Corners;
};
} // namespace QuarnEngine::UI
