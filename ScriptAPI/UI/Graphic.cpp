/*
 * Collects changes as dirty marks and works them off later in one go. Setters and hierarchy hooks
 * set the marks and queue the graphic with CanvasUpdateRegistry; its Rebuild then generates the
 * mesh, runs the modifiers and uploads to the canvas renderer. The vertex builder and worker mesh
 * are static scratch objects, so a generation has to hand over its mesh before another graphic
 * starts. The cached canvas is also the key under which GraphicRegistry holds the graphic, so the
 * hooks unregister under the old canvas before registering under a new one. Raycast and the
 * cross-fades bypass this queue.
 */
#include "ScriptAPI/UI/Graphic.h"

#include "ScriptAPI/Core/ComponentChanges.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "ScriptAPI/UI/SetPropertyUtility.h"
#include "ScriptAPI/UI/Utility/ListStash.h"
#include "ScriptAPI/UIModule/CanvasGroup.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>

namespace QuarnEngine::UI
{
namespace
{
using ScriptRuntime::Ref;

// False for null and also for a reference whose engine object is gone, a case that IsNull does not
// report.
bool Alive(const Ref<QuarnEngine::Object>& object)
{
    return static_cast<bool>(object);
}

// Searches from the back and matches by identity first, then by Equals, so a separately created
// but equal delegate is found too. Without a match the list stays as it is.
void RemoveLast(std::vector<Ref<System::Action<>>>& callbacks, const Ref<System::Action<>>& action)
{
    for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it)
        if (it->GetObject() == action.GetObject() ||
            (!it->IsNull() && !action.IsNull() && it->GetObject()->Equals(action.GetObject())))
        {
            // A reverse iterator's base lies one past its element, hence the step before taking
            // it. Removing a from a, b, a erases index 2 and leaves a, b.
            callbacks.erase(std::next(it).base());
            return;
        }
}

constexpr const char* kWorkerMeshName = "Shared UI Mesh";
} // namespace

void Graphic::Ctor()
{
    m_ColorTweenRunner.Bind(Ref<MonoBehaviour>(this));
    m_UseLegacyMeshGeneration = true;
}

void Graphic::set_color(Color value)
{
    // Colour is written into the vertices, so a change needs new geometry but neither layout nor
    // material work.
    if (PropertySet::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<RectTransform> Graphic::get_rectTransform()
{
    // Tested with IsNull, so the component is looked up until one is found and then kept, even
    // after its engine object has died. Callers that can meet a dead one test it with Alive.
    if (m_RectTransform.IsNull())
        m_RectTransform = get_gameObject()->GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (m_CanvasRenderer.IsNull())
        m_CanvasRenderer = get_gameObject()->GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

Ref<Canvas> Graphic::get_canvas()
{
    // Unlike the two getters above, this one searches again when the cached canvas has died, and
    // also after a hierarchy hook has reset it to null.
    if (!Alive(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

void Graphic::CacheCanvas()
{
    StashedList<Canvas> stashed;
    const Ref<System::Collections::Generic::List<Canvas>>& list = stashed.Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, list);
    if (list->Count() == 0)
        m_Canvas = nullptr;
    else
        for (int32_t i = 0; i < list->Count(); ++i)
            if ((*list)[i]->get_isActiveAndEnabled())
            {
                // The first active and enabled canvas in the list wins: with a disabled one, then
                // A, then B, the result is A.
                m_Canvas = (*list)[i];
                break;
            }
}

void Graphic::SetAllDirty()
{
    // Each skip flag suppresses its mark for one call and resets itself here, so the next
    // SetAllDirty marks everything again. Vertices have no such flag and are marked on every call.
    if (m_SkipLayoutUpdate)
        m_SkipLayoutUpdate = false;
    else
        SetLayoutDirty();
    if (m_SkipMaterialUpdate)
        m_SkipMaterialUpdate = false;
    else
        SetMaterialDirty();
    SetVerticesDirty();
}

void Graphic::RunCallbacks(const std::vector<Ref<System::Action<>>>& callbacks)
{
    // A copy: a callback may register or remove callbacks.
    const std::vector<Ref<System::Action<>>> running = callbacks;
    for (const Ref<System::Action<>>& callback : running)
        if (!callback.IsNull())
            callback->Invoke();
}

void Graphic::SetLayoutDirty()
{
    // Marks on an inactive graphic are dropped; nothing is lost, because OnEnable marks
    // everything.
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    RunCallbacks(m_OnDirtyLayoutCallback);
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    // The flag is what Rebuild later acts on; the queue entry alone would draw nothing new. It is
    // set before the callbacks, so they already see the graphic as dirty.
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
    RunCallbacks(m_OnDirtyVertsCallback);
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    // Kept apart from the vertex flag, so a material change does not regenerate the mesh, although
    // both use the same queue.
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
    RunCallbacks(m_OnDirtyMaterialCallback);
}

void Graphic::RegisterDirtyLayoutCallback(Ref<System::Action<>> action)
{
    m_OnDirtyLayoutCallback.push_back(action);
}
void Graphic::UnregisterDirtyLayoutCallback(Ref<System::Action<>> action)
{
    RemoveLast(m_OnDirtyLayoutCallback, action);
}
void Graphic::RegisterDirtyVerticesCallback(Ref<System::Action<>> action)
{
    m_OnDirtyVertsCallback.push_back(action);
}
void Graphic::UnregisterDirtyVerticesCallback(Ref<System::Action<>> action)
{
    RemoveLast(m_OnDirtyVertsCallback, action);
}
void Graphic::RegisterDirtyMaterialCallback(Ref<System::Action<>> action)
{
    m_OnDirtyMaterialCallback.push_back(action);
}
void Graphic::UnregisterDirtyMaterialCallback(Ref<System::Action<>> action)
{
    RemoveLast(m_OnDirtyMaterialCallback, action);
}

Ref<Material> Graphic::get_defaultMaterial()
{
    // Taken from the canvas module once and kept while it lives; without it a graphic has no material
    // and its canvas leaves it out of every batch.
    if (!Alive(s_DefaultUI))
        s_DefaultUI = Canvas::GetDefaultCanvasMaterial();
    return s_DefaultUI;
}

Ref<Material> Graphic::get_material()
{
    return Alive(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Ref<Material> value)
{
    if (QuarnEngine::Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<Material> Graphic::get_materialForRendering()
{
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    get_gameObject()->GetComponents<Component>(components);
    // Each modifier receives the previous one's result: with modifiers A and B the outcome is B
    // applied to A applied to the base. A MaskableGraphic is itself a modifier on its object, so
    // its stencil variant enters through this loop as well.
    Ref<Material> current = get_material();
    for (int32_t i = 0; i < components->Count(); ++i)
        if (Ref<IMaterialModifier> modifier = ScriptRuntime::As<IMaterialModifier>((*components)[i]))
            current = modifier->GetModifiedMaterial(current);
    return current;
}

Ref<Texture> Graphic::get_mainTexture()
{
    // Filled by the first graphic to be enabled, and null before that.
    return s_WhiteTexture;
}

void Graphic::OnCullingChanged()
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // Rebuild leaves the flags set while the renderer is culled, and its queue entry is used up by
    // then. On becoming visible the graphic must queue itself again or it would keep showing old
    // content.
    if (!renderer->get_cull() && (m_VertsDirty || m_MaterialDirty))
        CanvasUpdateRegistry::RegisterForGraphicRebuild(Ref<ICanvasElement>(this));
}

void Graphic::Rebuild(CanvasUpdate update)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // Returns with the dirty flags untouched, which OnCullingChanged relies on to catch up later.
    if (!Alive(renderer) || renderer->get_cull())
        return;
    if (update != CanvasUpdate::PreRender)
        return;
    if (m_VertsDirty)
    {
        UpdateGeometry();
        // Cleared only after the update has returned, so an exception leaves the work pending.
        m_VertsDirty = false;
    }
    if (m_MaterialDirty)
    {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    // Rebuild clears the material flag even when this returns early; the next enable sets it
    // again.
    if (!IsActive())
        return;
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // The slot count comes first, as the next call fills slot 0.
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

void Graphic::UpdateGeometry()
{
    // The two paths differ in what the modifiers receive: the mesh itself in legacy mode, the
    // vertex builder otherwise.
    if (m_UseLegacyMeshGeneration)
        DoLegacyMeshGeneration();
    else
        DoMeshGeneration();
}

Ref<VertexHelper> Graphic::SharedBuilder()
{
    // The builder still holds the previous graphic's vertices, so whoever fills it must clear it
    // first, as OnPopulateMesh and the undrawable branch of DoMeshGeneration do.
    if (s_VertexHelper.IsNull())
        s_VertexHelper = ScriptRuntime::New<VertexHelper>();
    return s_VertexHelper;
}

Ref<Mesh> Graphic::get_workerMesh()
{
    // Checked with Alive, so a mesh destroyed on the engine side is replaced by a new one.
    if (!Alive(s_Mesh))
    {
        s_Mesh = ScriptRuntime::New<Mesh>();
        s_Mesh->set_name(System::String::FromUtf8(kWorkerMeshName));
        // The mesh is scratch space for all graphics, so it is kept out of the hierarchy and out
        // of saved scenes.
        s_Mesh->set_hideFlags(HideFlags::HideAndDontSave);
    }
    return s_Mesh;
}

namespace
{
// A rectangle of no size draws; a negative or NaN one does not.
bool HasDrawableSize(const Ref<RectTransform>& rect)
{
    if (!Alive(rect))
        return false;
    const Rect r = rect->get_rect();
    // Sizes of 0 pass and -1 fails. Both comparisons are false for NaN; a test for less than zero,
    // negated, would let NaN through.
    return r.get_width() >= 0.0f && r.get_height() >= 0.0f;
}

// Whether any modifier ran.
template <class Geometry> bool ModifyWithEveryModifier(const Ref<GameObject>& gameObject, const Geometry& geometry)
{
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    gameObject->GetComponents<Component>(components);
    bool modified = false;
    for (int32_t i = 0; i < components->Count(); ++i)
        if (Ref<IMeshModifier> modifier = ScriptRuntime::As<IMeshModifier>((*components)[i]))
        {
            // Records that a modifier was called, whether or not it changed the geometry.
            modified = true;
            modifier->ModifyMesh(geometry);
        }
    return modified;
}
} // namespace

bool Graphic::HasMeshModifier()
{
    // The answer depends on the object's component list alone (a modifier counts enabled or not):
    // kept until any component list changes.
    if (m_ModifierCheckedAt != 0 && m_ModifierCheckedAt == ComponentChanges::Count())
        return m_HasModifier;
    // The count covers component changes on any object, so a change elsewhere also leads to this
    // scan, though usually with the same answer.
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    get_gameObject()->GetComponents<Component>(components);
    bool found = false;
    for (int32_t i = 0; i < components->Count() && !found; ++i)
        found = static_cast<bool>(ScriptRuntime::As<IMeshModifier>((*components)[i]));
    m_HasModifier = found;
    // Stored together with the answer. A count of 0 reads as never asked, so an answer found at 0
    // is not reused.
    m_ModifierCheckedAt = ComponentChanges::Count();
    return found;
}

void Graphic::DrawQuads(const ScriptBindingRecords::MeshQuadVertices& quads)
{
    // For callers that know HasMeshModifier to be false: neither modifiers nor the rectangle's
    // size are looked at here.
    Ref<Mesh> mesh = get_workerMesh();
    mesh->SetQuadVertices(quads);
    // Resets what an earlier generation may have left, since no modifier has run on these quads.
    m_MeshModified = false;
    get_canvasRenderer()->SetMesh(mesh);
}

void Graphic::DoMeshGeneration()
{
    Ref<VertexHelper> builder = SharedBuilder();
    // A rectangle that cannot be drawn still goes through the remaining steps with an empty
    // builder: modifiers may add geometry, and the upload replaces the mesh the renderer had
    // before.
    if (HasDrawableSize(get_rectTransform()))
        OnPopulateMesh(builder);
    else
        builder->Clear();
    m_MeshModified = ModifyWithEveryModifier(get_gameObject(), builder);
    Ref<Mesh> mesh = get_workerMesh();
    builder->FillMesh(mesh);
    get_canvasRenderer()->SetMesh(mesh);
}

void Graphic::DoLegacyMeshGeneration()
{
    // The worker mesh is the target from the start here, because the modifiers of this path edit
    // the mesh and not the builder.
    Ref<Mesh> mesh = get_workerMesh();
    if (HasDrawableSize(get_rectTransform()))
        OnPopulateMesh(mesh);
    else
        mesh->Clear();
    m_MeshModified = ModifyWithEveryModifier(get_gameObject(), mesh);
    get_canvasRenderer()->SetMesh(mesh);
}

void Graphic::OnPopulateMesh(Ref<VertexHelper> vh)
{
    const Rect r = GetPixelAdjustedRect();
    // Opposite corners of the rectangle: one at -50, -20 with size 100 by 40 gives x from -50 to
    // 50 and y from -20 to 20.
    const float x0 = r.get_x(), y0 = r.get_y(), x1 = r.get_x() + r.get_width(), y1 = r.get_y() + r.get_height();
    const Color32 color = Color32::op_Implicit(get_color());
    vh->Clear();
    // The corners go in as lower left, upper left, upper right, lower right, and the triangle
    // indices below depend on that order.
    vh->AddVert(Vector3{x0, y0, 0.0f}, color, Vector2{0.0f, 0.0f});
    vh->AddVert(Vector3{x0, y1, 0.0f}, color, Vector2{0.0f, 1.0f});
    vh->AddVert(Vector3{x1, y1, 0.0f}, color, Vector2{1.0f, 1.0f});
    vh->AddVert(Vector3{x1, y0, 0.0f}, color, Vector2{1.0f, 0.0f});
    // Both triangles share the diagonal from corner 0 to corner 2 and run the same way round,
    // clockwise with y up, so they face the same side.
    vh->AddTriangle(0, 1, 2);
    vh->AddTriangle(2, 3, 0);
}

void Graphic::OnPopulateMesh(Ref<Mesh> m)
{
    // Leads the legacy path into the builder overload, so a derived graphic that overrides only
    // that one draws in both modes.
    Ref<VertexHelper> builder = SharedBuilder();
    OnPopulateMesh(builder);
    builder->FillMesh(m);
}

void Graphic::OnEnable()
{
    UIBehaviour::OnEnable();
    // The canvas is refreshed before registering, as it decides the registry entry. Marking comes
    // last, when canvas and white texture are in place for the dirty callbacks.
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    if (!Alive(s_WhiteTexture))
        s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
}

void Graphic::OnDisable()
{
    // Leaves both the ray casters' list and the rebuild queue, so neither reaches a disabled
    // graphic.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    CanvasUpdateRegistry::UnregisterForRebuild(Ref<ICanvasElement>(this));
    // Takes the drawn mesh off the screen; the renderer is a separate component and may already be
    // gone.
    if (Ref<CanvasRenderer> renderer = get_canvasRenderer(); Alive(renderer))
        renderer->Clear();
    // Calls the rebuilder directly, because SetLayoutDirty does nothing for an inactive graphic
    // and the layout must still close the gap.
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void Graphic::OnDestroy()
{
    UIBehaviour::OnDestroy();
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    SetVerticesDirty();
    // A resize during the layout pass can be the pass's own result, and marking layout again would
    // feed it back. The vertices need the new size either way.
    if (!CanvasUpdateRegistry::IsRebuildingLayout())
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    // Done before the move, while the cached canvas and the parent are still the old ones, so the
    // old canvas loses its entry and the old layout is marked.
    GraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    // Reset even when inactive, so that a later get_canvas searches under the new parent and does
    // not return the old canvas.
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    SetAllDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    // Kept because the registry entry sits under the old canvas and can only be removed with it.
    Ref<Canvas> previous = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    // With the same canvas found again the registration stays as it is, and no rebuild is asked
    // for in either case.
    if (QuarnEngine::Object::op_Inequality(previous, m_Canvas))
    {
        GraphicRegistry::UnregisterGraphicForCanvas(previous, Ref<Graphic>(this));
        if (IsActive())
            GraphicRegistry::RegisterGraphicForCanvas(get_canvas(), Ref<Graphic>(this));
    }
}

namespace
{
// Snapping applies on a live screen-space canvas with a scale and pixel-perfect drawing.
bool SnapsToPixels(const Ref<Canvas>& canvas)
{
    return Alive(canvas) && canvas->get_renderMode() != RenderMode::WorldSpace && canvas->get_scaleFactor() != 0.0f &&
           canvas->get_pixelPerfect();
}
} // namespace

Rect Graphic::GetPixelAdjustedRect()
{
    Ref<Canvas> target = get_canvas();
    // Without snapping the rectangle is returned exactly as the transform has it, fractions
    // included.
    if (!SnapsToPixels(target))
        return get_rectTransform()->get_rect();
    return RectTransformUtility::PixelAdjustRect(get_rectTransform(), target);
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Ref<Canvas> target = get_canvas();
    if (!SnapsToPixels(target))
        return point;
    return RectTransformUtility::PixelAdjustPoint(point, get_transform(), target);
}

bool Graphic::Raycast(Vector2 sp, Ref<Camera> eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    bool ignoreParentGroups = false;
    bool continueToParent = true;
    // Climbs from this object through its ancestors. When the climb must end, t becomes null,
    // which Alive rejects.
    for (Ref<Transform> t = get_transform(); Alive(t); t = continueToParent ? t->get_parent() : Ref<Transform>())
    {
        t->get_gameObject()->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->Count(); ++i)
        {
            const Ref<Component>& component = (*components)[i];
            // Only the climb stops here; the remaining filters on the canvas's own object are
            // still asked.
            if (Ref<Canvas> canvas = ScriptRuntime::As<Canvas>(component); canvas && canvas->get_overrideSorting())
                continueToParent = false;
            Ref<ICanvasRaycastFilter> filter = ScriptRuntime::As<ICanvasRaycastFilter>(component);
            if (filter.IsNull())
                continue;
            bool valid = true;
            if (Ref<CanvasGroup> group = ScriptRuntime::As<CanvasGroup>(component); Alive(group))
            {
                // A disabled group takes no part.
                if (!group->get_enabled())
                    continue;
                if (ignoreParentGroups)
                    continue;
                // Set before this group's own check, so this group still has its say while every
                // group met later is skipped. With group A ignoring parents and its parent holding
                // group B and another filter C, A and C are asked and B is not.
                if (group->get_ignoreParentGroups())
                    ignoreParentGroups = true;
                valid = filter->IsRaycastLocationValid(sp, eventCamera);
            }
            else
                valid = filter->IsRaycastLocationValid(sp, eventCamera);
            // One refusal settles the answer, and the filters further up are not asked.
            if (!valid)
                return false;
        }
        if (!continueToParent)
            break;
    }
    // Also the result when no filter was found at all. The point is not compared with the
    // graphic's rectangle here.
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    // With neither channel group selected there is nothing to fade, and the mode choice below
    // relies on at least one being set.
    if (!Alive(renderer) || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    // An exact match of all four channels means the target is already reached; a tween still
    // running is cancelled, as it would move the colour away again.
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
        current.a == targetColor.a)
    {
        m_ColorTweenRunner.CancelTween();
        return;
    }
    // Both flags give All, only useRGB gives RGB, and what is left is Alpha, the case
    // CrossFadeAlpha asks for.
    const ColorTweenMode mode = useRGB && useAlpha ? ColorTweenMode::All : (useRGB ? ColorTweenMode::RGB : ColorTweenMode::Alpha);
    ColorTween tween{};
    tween.m_Duration = duration;
    tween.m_StartColor = current;
    tween.m_TargetColor = targetColor;
    // Each step writes the renderer's colour and not m_Color, so a fade marks no vertices dirty
    // and get_color keeps its value.
    tween.AddOnChangedCallback(System::Action<Color>::Bind<&CanvasRenderer::SetColor>(renderer.Get()));
    tween.m_IgnoreTimeScale = ignoreTimeScale;
    tween.m_TweenMode = mode;
    m_ColorTweenRunner.PlayTween(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    // The black in the target colour is only filler: with useRGB false the tween runs in Alpha
    // mode.
    CrossFadeColor(CreateColorFromAlpha(alpha), duration, ignoreTimeScale, true, false);
}

Ref<GraphicRegistry> GraphicRegistry::get_instance()
{
    if (s_Instance.IsNull())
        s_Instance = ScriptRuntime::New<GraphicRegistry>();
    return s_Instance;
}

void GraphicRegistry::RegisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (!Alive(c))
        return;
    // The index operator creates the canvas's set with its first graphic.
    get_instance()->m_Graphics[c].AddIfAbsent(graphic);
}

void GraphicRegistry::UnregisterGraphicForCanvas(Ref<Canvas> c, Ref<Graphic> graphic)
{
    if (!Alive(c))
        return;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(c);
    if (found == graphics.end())
        return;
    found->second.Remove(graphic);
    // Erasing empty sets keeps CanvasCount at the canvases that still hold graphics.
    if (found->second.Count() == 0)
        graphics.erase(found);
}

const GraphicRegistry::GraphicSet& GraphicRegistry::GetGraphicsForCanvas(const Ref<Canvas>& canvas)
{
    // The result is a reference, so the empty case needs an object that outlives the call. A set
    // from the map is gone once its last graphic unregisters, so callers must not hold the
    // reference across such a change.
    static const GraphicSet s_Empty;
    auto& graphics = get_instance()->m_Graphics;
    auto found = graphics.find(canvas);
    return found == graphics.end() ? s_Empty : found->second;
}

int32_t GraphicRegistry::CanvasCount()
{
    return static_cast<int32_t>(get_instance()->m_Graphics.size());
}
} // namespace QuarnEngine::UI
