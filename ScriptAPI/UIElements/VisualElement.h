#pragma once
// The element tree of the UI element toolkit: an element has children, belongs to the panel of its
// root (attached while it has one), carries its style-sheet set and callback registry and schedules work
// through its scheduler. Its layout rectangle is the cached one while it has no layout node or its layout
// is set by hand, else the node's; its world transform is its parent's times the translation to its
// layout position times its local transform (position, rotation, scale), recomputed when marked dirty.
// A change to an element (change kinds: VersionChangeKind) raises its panel's version and goes to the
// panel's six tree updaters in order. A panel owns the root of its tree. Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/Rect.h"
#include "ScriptAPI/Core/Vector3.h"
#include "ScriptAPI/UIElements/UiCallbacks.h"
#include "ScriptAPI/UIElements/UiLayoutNode.h"
#include "ScriptAPI/UIElements/UiScheduler.h"
#include "ScriptAPI/UIElements/UiStyleSheet.h"

#include <array>
#include <vector>

namespace QuarnEngine::UIElements
{
class Panel;

namespace VersionChangeKind
{
constexpr int32_t kStyleSheet = 16;
} // namespace VersionChangeKind

class VisualElement : public System::Object
{
    SCRIPT_CLASS(VisualElement, System::Object)

public:
    void Ctor();

    // The panel of the element's root; null while detached.
    ScriptRuntime::Ref<Panel> get_panel();
    ScriptRuntime::Ref<VisualElement> get_parent() { return m_Parent; }
    // Moves the child under this element (from any previous parent).
    void Add(ScriptRuntime::Ref<VisualElement> child);
    void RemoveFromHierarchy();
    ScriptRuntime::Ref<VisualElementStyleSheetSet> get_styleSheets() { return m_StyleSheets; }
    // Whether a style-sheet change waits for the styles to be computed again.
    bool get_stylesDirty() { return m_StylesDirty; }
    ScriptRuntime::Ref<UiScheduler> get_schedule() { return m_Schedule; }
    // The element's callbacks, made on first use.
    ScriptRuntime::Ref<UiCallbackRegistry> get_callbackRegistry();

    Rect get_layout();
    // Sets the cached rectangle and marks the layout as set by hand.
    void set_layout(Rect value);
    ScriptRuntime::Ref<UiLayoutNode> get_layoutNode() { return m_LayoutNode; }
    void set_layoutNode(ScriptRuntime::Ref<UiLayoutNode> node);
    Vector3 get_position() { return m_Position; }
    void set_position(Vector3 value);
    Quaternion get_rotation() { return m_Rotation; }
    void set_rotation(Quaternion value);
    Vector3 get_scale() { return m_Scale; }
    void set_scale(Vector3 value);
    Matrix4x4 get_transform();
    Matrix4x4 get_worldTransform();
    // (0, 0, layout width, layout height).
    Rect get_localBound();
    // The local rectangle's corners through the world transform, spanned component-wise.
    Rect get_worldBound();
    // Marks this element's world transform and those below it for recomputing.
    void MarkWorldTransformDirty();
    // Reports a change of this kind to the element's panel, when it has one.
    void IncrementVersion(int32_t changeKind);

    SCRIPT_HIDDEN void NotifyPanelChange(bool attached);
    // Items tracking the element's panel (UiScheduledItem::SetPanelTracking).
    SCRIPT_HIDDEN std::vector<ScriptRuntime::Ref<UiScheduledItem>> m_PanelTrackers;

    ScriptRuntime::Ref<VisualElement> m_Parent;
    ScriptRuntime::Ref<Panel> m_Panel; // set on a panel's root only
    ScriptRuntime::Ref<System::Collections::Generic::List<VisualElement>> m_Children;
    ScriptRuntime::Ref<VisualElementStyleSheetSet> m_StyleSheets;
    ScriptRuntime::Ref<UiScheduler> m_Schedule;
    ScriptRuntime::Ref<UiCallbackRegistry> m_CallbackRegistry;
    ScriptRuntime::Ref<UiLayoutNode> m_LayoutNode;
    Rect m_Layout;
    bool m_IsLayoutManual = false;
    Vector3 m_Position;
    Quaternion m_Rotation = Quaternion::get_identity();
    Vector3 m_Scale = Vector3{1.0f, 1.0f, 1.0f};
    Matrix4x4 m_WorldTransform = Matrix4x4::get_identity();
    bool m_WorldTransformDirty = true;
    bool m_StylesDirty = false;
};

// One of a panel's six tree updaters; the base keeps the last change it was handed.
class UiTreeUpdater : public System::Object
{
    SCRIPT_CLASS(UiTreeUpdater, System::Object)

public:
    virtual void OnVersionChanged(ScriptRuntime::Ref<VisualElement> element, int32_t changeKind);

    ScriptRuntime::Ref<VisualElement> m_LastElement;
    int32_t m_LastChangeKind = 0;
    int32_t m_ChangeCount = 0;
};

class Panel : public System::Object
{
    SCRIPT_CLASS(Panel, System::Object)

public:
    void Ctor();
    ScriptRuntime::Ref<VisualElement> get_visualTree() { return m_VisualTree; }
    int64_t get_version() { return m_Version; }
    static constexpr size_t kTreeUpdaterCount = 6;
    ScriptRuntime::Ref<UiTreeUpdater> GetUpdater(int32_t index);
    void SetUpdater(int32_t index, ScriptRuntime::Ref<UiTreeUpdater> updater);
    // One more version; the change goes to each updater in order.
    void OnVersionChanged(ScriptRuntime::Ref<VisualElement> element, int32_t changeKind);

    ScriptRuntime::Ref<VisualElement> m_VisualTree;
    int64_t m_Version = 0;
    SCRIPT_HIDDEN std::array<ScriptRuntime::Ref<UiTreeUpdater>, kTreeUpdaterCount> m_Updaters;
};
} // namespace QuarnEngine::UIElements
