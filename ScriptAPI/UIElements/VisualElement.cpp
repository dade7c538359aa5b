/*
 * Maintains the element tree of a panel, with its layout, transforms and change notices. An
 * element finds its panel by walking up to the topmost element and reading the panel stored there.
 * Linking or unlinking a child marks the transforms of its subtree dirty and, when a panel is
 * gained or lost, tells the subtree's tracking items. Dirty marks travel down the tree, while
 * world matrices are computed on demand up the parent chain. Version changes go from an element to
 * its panel, which counts them and informs its updaters.
 */
#include "ScriptAPI/UIElements/VisualElement.h"

#include <algorithm>

namespace QuarnEngine::UIElements
{
using ScriptRuntime::Ref;

void VisualElement::Ctor()
{
    m_Children = ScriptRuntime::New<System::Collections::Generic::List<VisualElement>>();
    m_StyleSheets = ScriptRuntime::New<VisualElementStyleSheetSet>();
    // The style sheet set and the scheduler point back with raw pointers, so neither may be used
    // once this element is gone.
    m_StyleSheets->m_Element = this;
    m_Schedule = ScriptRuntime::New<UiScheduler>();
    m_Schedule->m_Element = this;
}

Ref<Panel> VisualElement::get_panel()
{
    VisualElement* root = this;
    while (root->m_Parent)
        root = root->m_Parent.Get();
    return root->m_Panel;
}

void VisualElement::Add(Ref<VisualElement> child)
{
    if (!child)
        ScriptRuntime::ThrowArgumentNull("child");
    // Detaching first keeps the child in one child list at a time and sends the old panel's detach
    // notice before the new attach notice. A child already under this element moves to the end.
    child->RemoveFromHierarchy();
    child->m_Parent = Ref<VisualElement>(this);
    m_Children->Add(child);
    child->MarkWorldTransformDirty();
    // Told only after the parent link is set, so get_panel already answers with the new panel
    // during the notice.
    if (get_panel())
        child->NotifyPanelChange(true);
}

void VisualElement::RemoveFromHierarchy()
{
    if (!m_Parent)
        return;
    // Must be read while the parent link exists; afterwards the walk to the panel would stop at
    // this element.
    const bool wasAttached = static_cast<bool>(get_panel());
    m_Parent->m_Children->Remove(Ref<VisualElement>(this));
    m_Parent = Ref<VisualElement>();
    MarkWorldTransformDirty();
    if (wasAttached)
        NotifyPanelChange(false);
}

void VisualElement::NotifyPanelChange(bool attached)
{
    // A copy: a tracker may stop tracking while it is told.
    const std::vector<Ref<UiScheduledItem>> trackers = m_PanelTrackers;
    // This element's own trackers are told before those of its descendants.
    for (const Ref<UiScheduledItem>& item : trackers)
        item->OnElementPanelChanged(attached);
    for (int32_t i = 0; i < m_Children->Count(); ++i)
        (*m_Children)[i]->NotifyPanelChange(attached);
}

Ref<UiCallbackRegistry> VisualElement::get_callbackRegistry()
{
    if (!m_CallbackRegistry)
        m_CallbackRegistry = ScriptRuntime::New<UiCallbackRegistry>();
    return m_CallbackRegistry;
}

Rect VisualElement::get_layout()
{
    // A layout set by hand wins over the node, even if a node is assigned later.
    if (!m_LayoutNode || m_IsLayoutManual)
        return m_Layout;
    return Rect{m_LayoutNode->get_LayoutX(), m_LayoutNode->get_LayoutY(), m_LayoutNode->get_LayoutWidth(),
                m_LayoutNode->get_LayoutHeight()};
}

void VisualElement::set_layout(Rect value)
{
    m_Layout = value;
    m_IsLayoutManual = true;
    MarkWorldTransformDirty();
}

void VisualElement::set_layoutNode(Ref<UiLayoutNode> node)
{
    m_LayoutNode = node;
    MarkWorldTransformDirty();
}

void VisualElement::set_position(Vector3 value)
{
    m_Position = value;
    MarkWorldTransformDirty();
}

void VisualElement::set_rotation(Quaternion value)
{
    m_Rotation = value;
    MarkWorldTransformDirty();
}

void VisualElement::set_scale(Vector3 value)
{
    m_Scale = value;
    MarkWorldTransformDirty();
}

Matrix4x4 VisualElement::get_transform()
{
    return Matrix4x4::TRS(m_Position, m_Rotation, m_Scale);
}

void VisualElement::MarkWorldTransformDirty()
{
    m_WorldTransformDirty = true;
    // Descendants are marked too, because their cached matrices include this element's transform.
    for (int32_t i = 0; i < m_Children->Count(); ++i)
        (*m_Children)[i]->MarkWorldTransformDirty();
}

Matrix4x4 VisualElement::get_worldTransform()
{
    // A layout read from a node may change without a mark: recompute while a node supplies it.
    if (m_WorldTransformDirty || (m_LayoutNode && !m_IsLayoutManual))
    {
        const Rect layout = get_layout();
        const Matrix4x4 parent = m_Parent ? m_Parent->get_worldTransform() : Matrix4x4::get_identity();
        // Applies from right to left: own transform, layout offset, then parent. With scale 2,
        // position x 5, layout x 10, no rotation and an identity parent, a local x of 3 becomes 3
        // * 2 + 5 + 10 = 21.
        m_WorldTransform = parent * Matrix4x4::Translate(Vector3{layout.m_XMin, layout.m_YMin, 0.0f}) * get_transform();
        m_WorldTransformDirty = false;
    }
    return m_WorldTransform;
}

Rect VisualElement::get_localBound()
{
    const Rect layout = get_layout();
    return Rect{0.0f, 0.0f, layout.m_Width, layout.m_Height};
}

Rect VisualElement::get_worldBound()
{
    const Rect local = get_localBound();
    const Matrix4x4 world = get_worldTransform();
    const Vector3 a = world.MultiplyPoint3x4(Vector3{local.m_XMin, local.m_YMin, 0.0f});
    const Vector3 b = world.MultiplyPoint3x4(Vector3{local.m_XMin + local.m_Width, local.m_YMin + local.m_Height, 0.0f});
    // A negative scale swaps the two corners, so they are sorted to keep the size positive: a
    // width of 10 scaled by -1 at the origin gives corners 0 and -10, hence minimum -10 and width
    // 10.
    const float minX = std::min(a.x, b.x);
    const float minY = std::min(a.y, b.y);
    return Rect{minX, minY, std::max(a.x, b.x) - minX, std::max(a.y, b.y) - minY};
}

void VisualElement::IncrementVersion(int32_t changeKind)
{
    // Outside a panel the change is dropped, not kept for a later attach.
    if (Ref<Panel> panel = get_panel())
        panel->OnVersionChanged(Ref<VisualElement>(this), changeKind);
}

void UiTreeUpdater::OnVersionChanged(Ref<VisualElement> element, int32_t changeKind)
{
    m_LastElement = element;
    m_LastChangeKind = changeKind;
    ++m_ChangeCount;
}

void Panel::Ctor()
{
    m_VisualTree = ScriptRuntime::New<VisualElement>();
    // This link is what get_panel finds at the end of its walk from any descendant.
    m_VisualTree->m_Panel = Ref<Panel>(this);
    // Every slot is filled here and SetUpdater refuses null, which lets OnVersionChanged call the
    // updaters without a test.
    for (Ref<UiTreeUpdater>& updater : m_Updaters)
        updater = ScriptRuntime::New<UiTreeUpdater>();
}

Ref<UiTreeUpdater> Panel::GetUpdater(int32_t index)
{
    if (index < 0 || static_cast<size_t>(index) >= kTreeUpdaterCount)
        ScriptRuntime::ThrowIndexOutOfRange();
    return m_Updaters[static_cast<size_t>(index)];
}

void Panel::SetUpdater(int32_t index, Ref<UiTreeUpdater> updater)
{
    if (!updater)
        ScriptRuntime::ThrowArgumentNull("updater");
    if (index < 0 || static_cast<size_t>(index) >= kTreeUpdaterCount)
        ScriptRuntime::ThrowIndexOutOfRange();
    m_Updaters[static_cast<size_t>(index)] = updater;
}

void Panel::OnVersionChanged(Ref<VisualElement> element, int32_t changeKind)
{
    // Counted before the updaters are told, so one that reads the version sees the new number.
    ++m_Version;
    for (const Ref<UiTreeUpdater>& updater : m_Updaters)
        updater->OnVersionChanged(element, changeKind);
}
} // namespace QuarnEngine::UIElements
