/*
 * Clips and culls graphics to the intersection of the rectangle masks above them, and holds the
 * hierarchy searches that both kinds of mask use. An enabled RectMask2D is registered with
 * ClipperRegistry; targets join it through AddClippable, and PerformClipping sends them the
 * combined rectangle. Two flags carry work over to that call: m_ShouldRecalculateClipRects has the
 * list of contributing masks gathered again, and m_ForceClip has the rectangle sent even when it
 * is unchanged. The searches in MaskUtilities take account of canvases that sort on their own.
 */
#include "ScriptAPI/UI/RectMask2D.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Mask.h"
#include "ScriptAPI/UI/Utility/ListStash.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"
#include "ScriptAPI/UIModule/RectTransformUtility.h"

#include <algorithm>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;
using RectMaskList = System::Collections::Generic::List<RectMask2D>;

namespace
{
bool SameRect(const Rect& a, const Rect& b)
{
    return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
}

// From corner 0 (lower left) to corner 2 (upper right).
Rect CornerRect(const System::Array<Vector3>& corners)
{
    return Rect{corners[0].x, corners[0].y, corners[2].x - corners[0].x, corners[2].y - corners[0].y};
}
} // namespace

void RectangularVertexClipper::Ctor()
{
    System::Object::Ctor();
    m_WorldCorners = System::Array<Vector3>::New(4);
    m_CanvasCorners = System::Array<Vector3>::New(4);
}

Rect RectangularVertexClipper::GetCanvasRect(Ref<RectTransform> t, Ref<Canvas> c)
{
    // Without a canvas there is no space to measure in, and the empty rectangle makes any
    // intersection it enters invalid.
    if (!c)
        return Rect{0, 0, 0, 0};
    t->GetWorldCorners(m_WorldCorners);
    Ref<Transform> canvasTransform = c->get_transform();
    for (int32_t i = 0; i < 4; ++i)
        (*m_CanvasCorners)[i] = canvasTransform->InverseTransformPoint((*m_WorldCorners)[i]);
    return CornerRect(*m_CanvasCorners);
}

void RectMask2D::Ctor()
{
    m_VertexClipper = ScriptRuntime::New<RectangularVertexClipper>();
    m_Clippers = ScriptRuntime::New<RectMaskList>();
    m_Corners = System::Array<Vector3>::New(4);
    UIBehaviour::Ctor();
}

Rect RectMask2D::get_canvasRect()
{
    return m_VertexClipper->GetCanvasRect(get_rectTransform(), get_Canvas());
}

Ref<RectTransform> RectMask2D::get_rectTransform()
{
    if (m_RectTransform.IsNull())
        m_RectTransform = ScriptRuntime::Cast<RectTransform>(get_transform().Get());
    return m_RectTransform;
}

Ref<Canvas> RectMask2D::get_Canvas()
{
    if (!m_Canvas)
    {
        StashedList<Canvas> stashed;
        const Ref<System::Collections::Generic::List<Canvas>>& list = stashed.Get();
        get_gameObject()->GetComponentsInParent<Canvas>(false, list);
        // Takes the last canvas in the list. Finding none leaves the cache empty, so the next call
        // searches again.
        m_Canvas = list->Count() > 0 ? (*list)[list->Count() - 1] : Ref<Canvas>();
    }
    return m_Canvas;
}

Rect RectMask2D::RootCanvasRect()
{
    // The root canvas's own rectangle: the clip rectangle, a part of the mask's, always meets the mask's.
    Ref<Canvas> canvas = get_Canvas();
    Ref<RectTransform> area = static_cast<bool>(canvas)
                                  ? ScriptRuntime::Cast<RectTransform>(canvas->get_rootCanvas()->get_transform().Get())
                                  : get_rectTransform();
    area->GetWorldCorners(m_Corners);
    if (static_cast<bool>(canvas))
    {
        Ref<Transform> root = area;
        for (int32_t i = 0; i < 4; ++i)
            (*m_Corners)[i] = root->InverseTransformPoint((*m_Corners)[i]);
    }
    return CornerRect(*m_Corners);
}

bool RectMask2D::IsRaycastLocationValid(Vector2 sp, Ref<Camera> eventCamera)
{
    if (!get_isActiveAndEnabled())
        return true;
    return RectTransformUtility::RectangleContainsScreenPoint(get_rectTransform(), sp, eventCamera);
}

void RectMask2D::PerformClipping()
{
    // A plain reference test: a canvas destroyed since it was cached still counts.
    if (get_Canvas().IsNull())
        return;
    // The search up the hierarchy is repeated only after something that can change its result,
    // such as a new parent, canvas or target.
    if (m_ShouldRecalculateClipRects)
    {
        MaskUtilities::GetRectMasksForClip(Ref<RectMask2D>(this), m_Clippers);
        m_ShouldRecalculateClipRects = false;
    }
    bool validRect = true;
    Rect clipRect = Clipping::FindCullAndClipWorldRect(m_Clippers, validRect);
    const RenderMode mode = get_Canvas()->get_rootCanvas()->get_renderMode();
    const bool screenSpace = mode == RenderMode::ScreenSpaceOverlay || mode == RenderMode::ScreenSpaceCamera;
    // On a screen-space canvas nothing outside the root canvas can be seen, so a clip rectangle
    // entirely outside it is made invalid, and Cull then hides the targets it is called on. A
    // world-space canvas is not tied to the screen and skips this.
    if (screenSpace && !clipRect.Overlaps(RootCanvasRect(), true))
    {
        clipRect = Rect{0, 0, 0, 0};
        validRect = false;
    }

    // A moved or resized rectangle goes to all targets; m_ForceClip covers targets added since the
    // last call, which have not received the current rectangle yet.
    const bool changed = !SameRect(clipRect, m_LastClipRectCanvasSpace);
    if (changed || m_ForceClip)
        for (int32_t i = 0; i < m_ClipTargets.Count(); ++i)
            m_ClipTargets[i]->SetClipRect(clipRect, validRect);
    for (int32_t i = 0; i < m_MaskableTargets.Count(); ++i)
    {
        const Ref<MaskableGraphic>& target = m_MaskableTargets[i];
        if (changed || m_ForceClip)
            target->SetClipRect(clipRect, validRect);
        // Culling depends on the target's own rectangle too, so a target that moved is tested
        // again under an unchanged clip rectangle.
        if (changed || target->get_canvasRenderer()->get_hasMoved())
            target->Cull(clipRect, validRect);
    }
    m_LastClipRectCanvasSpace = clipRect;
    m_ForceClip = false;
}

void RectMask2D::AddClippable(Ref<IClippable> clippable)
{
    if (clippable.IsNull())
        return;
    m_ShouldRecalculateClipRects = true;
    // Maskable graphics are kept apart because PerformClipping also culls them; other clippables
    // only get the clip rectangle.
    if (Ref<MaskableGraphic> maskable = ScriptRuntime::As<MaskableGraphic>(clippable); !maskable.IsNull())
        m_MaskableTargets.AddIfAbsent(maskable);
    else
        m_ClipTargets.AddIfAbsent(clippable);
    m_ForceClip = true;
}

void RectMask2D::RemoveClippable(Ref<IClippable> clippable)
{
    if (clippable.IsNull())
        return;
    m_ShouldRecalculateClipRects = true;
    // Clipping is switched off on the target itself, whether or not it is still listed, so one
    // that leaves after OnDisable emptied the lists is reset as well.
    clippable->SetClipRect(Rect{0, 0, 0, 0}, false);
    if (Ref<MaskableGraphic> maskable = ScriptRuntime::As<MaskableGraphic>(clippable); !maskable.IsNull())
        m_MaskableTargets.Remove(maskable);
    else
        m_ClipTargets.Remove(clippable);
    m_ForceClip = true;
}

void RectMask2D::OnEnable()
{
    UIBehaviour::OnEnable();
    m_ShouldRecalculateClipRects = true;
    ClipperRegistry::Register(Ref<IClipper>(this));
    MaskUtilities::Notify2DMaskStateChanged(Ref<Component>(this));
}

void RectMask2D::OnDisable()
{
    UIBehaviour::OnDisable();
    m_ClipTargets.Clear();
    m_MaskableTargets.Clear();
    m_Clippers->Clear();
    ClipperRegistry::Unregister(Ref<IClipper>(this));
    MaskUtilities::Notify2DMaskStateChanged(Ref<Component>(this));
}

void RectMask2D::OnTransformParentChanged()
{
    UIBehaviour::OnTransformParentChanged();
    m_ShouldRecalculateClipRects = true;
}

void RectMask2D::OnCanvasHierarchyChanged()
{
    // The cached canvas may no longer be above the mask; clearing it first keeps the base call and
    // later lookups from using it.
    m_Canvas = nullptr;
    UIBehaviour::OnCanvasHierarchyChanged();
    m_ShouldRecalculateClipRects = true;
}

Rect Clipping::FindCullAndClipWorldRect(Ref<RectMaskList> rectMaskParents, bool& validRect)
{
    // An empty list gives an invalid rectangle rather than an unlimited one.
    if (rectMaskParents->Count() == 0)
    {
        validRect = false;
        return Rect{0, 0, 0, 0};
    }
    // The intersection takes the largest minimum and the smallest maximum: x ranges 0 to 100 and
    // 60 to 200 give 60 to 100, a width of 40.
    const Rect first = (*rectMaskParents)[0]->get_canvasRect();
    float xMin = first.get_xMin();
    float yMin = first.get_yMin();
    float xMax = first.get_xMax();
    float yMax = first.get_yMax();
    for (int32_t i = 1; i < rectMaskParents->Count(); ++i)
    {
        const Rect c = (*rectMaskParents)[i]->get_canvasRect();
        xMin = std::max(xMin, c.get_xMin());
        yMin = std::max(yMin, c.get_yMin());
        xMax = std::min(xMax, c.get_xMax());
        yMax = std::min(yMax, c.get_yMax());
    }
    // Strict comparison, so masks that only touch along an edge are invalid too, and no rectangle
    // of negative size is returned.
    validRect = xMin < xMax && yMin < yMax;
    return validRect ? Rect{xMin, yMin, xMax - xMin, yMax - yMin} : Rect{0, 0, 0, 0};
}

namespace
{
// Calls the hook on every component of the mask's object and its descendants that is alive, of the
// interface, and not on the mask's own object.
template <class Interface> void NotifyBelow(const Ref<Component>& mask, void (Interface::*hook)())
{
    StashedList<Component> stashed;
    const Ref<System::Collections::Generic::List<Component>>& components = stashed.Get();
    Ref<GameObject> own = mask->get_gameObject();
    own->GetComponentsInChildren<Component>(false, components);
    for (int32_t i = 0; i < components->Count(); ++i)
    {
        const Ref<Component>& component = (*components)[i];
        if (!component || QuarnEngine::Object::op_Equality(component->get_gameObject(), own))
            continue;
        if (Ref<Interface> target = ScriptRuntime::As<Interface>(component); !target.IsNull())
            (target.Get()->*hook)();
    }
}

// Whether a canvas that sorts on its own lies above start but not above the candidate's transform.
bool CutByOverrideCanvas(const System::Collections::Generic::List<Canvas>& canvases, const Ref<Transform>& candidate)
{
    // A listed canvas that is neither on nor above the candidate sits on the starting object or
    // between the two; if it overrides sorting, the candidate's clipping stops there.
    for (int32_t i = canvases.Count() - 1; i >= 0; --i)
        if (!MaskUtilities::IsDescendantOrSelf(canvases[i]->get_transform(), candidate) && canvases[i]->get_overrideSorting())
            return true;
    return false;
}
} // namespace

void MaskUtilities::NotifyStencilStateChanged(Ref<Component> mask)
{
    NotifyBelow<IMaskable>(mask, &IMaskable::RecalculateMasking);
}

void MaskUtilities::Notify2DMaskStateChanged(Ref<Component> mask)
{
    NotifyBelow<IClippable>(mask, &IClippable::RecalculateClipping);
}

// Returns the first canvas in the list that overrides sorting. When none does, found is left at
// the last canvas, which then serves as the root; null comes back only when there is no canvas at
// all.
Ref<Transform> MaskUtilities::FindRootSortOverrideCanvas(Ref<Transform> start)
{
    StashedList<Canvas> stashed;
    const Ref<System::Collections::Generic::List<Canvas>>& canvases = stashed.Get();
    start->get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    Ref<Canvas> found;
    for (int32_t i = 0; i < canvases->Count(); ++i)
    {
        found = (*canvases)[i];
        if (found->get_overrideSorting())
            break;
    }
    return found.IsNull() ? Ref<Transform>() : found->get_transform();
}

// Counts the objects above transform that carry a working mask, up to and including stopAfter. The
// object's own mask is not counted, so the outermost mask has depth 0 and a mask directly inside
// it 1. A null stopAfter lets the walk run to the top of the hierarchy.
int32_t MaskUtilities::GetStencilDepth(Ref<Transform> transform, Ref<Transform> stopAfter)
{
    int32_t depth = 0;
    if (QuarnEngine::Object::op_Equality(transform, stopAfter))
        return depth;
    StashedList<Mask> stashed;
    const Ref<System::Collections::Generic::List<Mask>>& masks = stashed.Get();
    for (Ref<Transform> t = transform->get_parent(); static_cast<bool>(t); t = t->get_parent())
    {
        t->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->Count(); ++i)
        {
            const Ref<Mask>& mask = (*masks)[i];
            // An enabled mask whose graphic is inactive draws nothing into the stencil and does
            // not count. MaskEnabled comes first because it also proves that the graphic exists.
            if (static_cast<bool>(mask) && mask->MaskEnabled() && mask->get_graphic()->IsActive())
            {
                // Several masks on one object still make one level.
                ++depth;
                break;
            }
        }
        if (QuarnEngine::Object::op_Equality(t, stopAfter))
            break;
    }
    return depth;
}

bool MaskUtilities::IsDescendantOrSelf(Ref<Transform> father, Ref<Transform> child)
{
    if (!father || !child)
        return false;
    for (Ref<Transform> t = child; static_cast<bool>(t); t = t->get_parent())
        if (QuarnEngine::Object::op_Equality(t, father))
            return true;
    return false;
}

Ref<RectMask2D> MaskUtilities::GetRectMaskForClippable(Ref<IClippable> clippable)
{
    StashedList<RectMask2D> stashedMasks;
    const Ref<RectMaskList>& masks = stashedMasks.Get();
    Ref<GameObject> own = clippable->get_gameObject();
    own->GetComponentsInParent<RectMask2D>(false, masks);
    for (int32_t i = 0; i < masks->Count(); ++i)
    {
        const Ref<RectMask2D>& candidate = (*masks)[i];
        // A mask does not clip the graphic on its own object, so the search starts above it.
        if (QuarnEngine::Object::op_Equality(candidate->get_gameObject(), own) || !candidate->get_isActiveAndEnabled())
            continue;
        StashedList<Canvas> stashedCanvases;
        own->GetComponentsInParent<Canvas>(false, stashedCanvases.Get());
        // The first enabled mask decides. If an overriding canvas cuts it off, masks further up
        // need no check: that canvas lies below them as well and cuts them off too.
        return CutByOverrideCanvas(*stashedCanvases.Get(), candidate->get_transform()) ? Ref<RectMask2D>() : candidate;
    }
    return nullptr;
}

void MaskUtilities::GetRectMasksForClip(Ref<RectMask2D> clipper, Ref<RectMaskList> masks)
{
    masks->Clear();
    StashedList<RectMask2D> stashedMasks;
    const Ref<RectMaskList>& found = stashedMasks.Get();
    Ref<GameObject> start = clipper->get_gameObject();
    start->GetComponentsInParent<RectMask2D>(false, found);
    if (found->Count() == 0)
        return;
    StashedList<Canvas> stashedCanvases;
    start->GetComponentsInParent<Canvas>(false, stashedCanvases.Get());
    for (int32_t i = found->Count() - 1; i >= 0; --i)
    {
        const Ref<RectMask2D>& mask = (*found)[i];
        // The clipper's own mask passes the same tests as those above it. Walking backwards
        // reverses the list, but the intersection comes out the same in any order.
        if (!mask->IsActive() || CutByOverrideCanvas(*stashedCanvases.Get(), mask->get_transform()))
            continue;
        masks->Add(mask);
    }
}
} // namespace QuarnEngine::UI
