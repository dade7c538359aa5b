#pragma once
// The layout components of a rectangle (those implementing a layout interface, in component order).
// A layout rebuild's passes and size queries ask every rectangle many times (a group asks each child
// for its sizes in both the calculation and the placement of each axis), and every rebuild asks the
// same rectangles again: so inside a rebuild each rectangle's components are looked up once and kept
// from one rebuild to the next, until a component list changes anywhere (ComponentChanges, which sees
// the script API, loading and native code alike); later questions then look up afresh, while a list
// already handed out stays valid until the rebuild ends. Outside a rebuild each question looks up
// afresh. Whether a behaviour is active and enabled is not kept with them: ask IsLive. Main thread.
#include "ScriptAPI/Core/Behaviour.h"
#include "ScriptAPI/Core/RectTransform.h"
#include "ScriptAPI/UI/LayoutUtility.h"

#include <cstdint>
#include <vector>

namespace QuarnEngine::UI
{
struct LayoutComponent
{
    ScriptRuntime::Ref<Component> component;
    // Null where the component does not implement the interface.
    ScriptRuntime::Ref<ILayoutElement> element;
    ScriptRuntime::Ref<ILayoutController> controller;
    ScriptRuntime::Ref<ILayoutIgnorer> ignorer;
    // Null for a component that cannot be disabled.
    ScriptRuntime::Ref<Behaviour> behaviour;
    bool group = false;
    bool selfController = false;
    // The interfaces' views, resolved with the list: an interface reference finds its view at each read.
    ILayoutElement* elementView = nullptr;
    ILayoutController* controllerView = nullptr;
    ILayoutIgnorer* ignorerView = nullptr;

    // Not a behaviour, or a behaviour that is active and enabled.
    bool IsLive() const { return !behaviour || behaviour->get_isActiveAndEnabled(); }
    // A behaviour that is active and enabled; other components do not count.
    bool IsLiveBehaviour() const { return static_cast<bool>(behaviour) && behaviour->get_isActiveAndEnabled(); }
};

using LayoutComponentList = std::vector<LayoutComponent>;

// A rectangle as the rebuild walks it: its layout components and, once asked, its children's nodes,
// kept from one rebuild to the next like the components. The children follow every change of any
// child list (ChildListChanges); whether a child is active is never kept.
struct LayoutNode
{
    // Held, so that its address is not reused while the node is kept.
    ScriptRuntime::Ref<Component> on;
    // Null where `on` is not a rect transform.
    ScriptRuntime::Ref<RectTransform> rect;
    ScriptRuntime::Ref<GameObject> gameObject;
    LayoutComponentList components;
    // Every layout component is a layout element of that very class, whose calculations do nothing and
    // whose sizes are its stated fields, changed only through its dirtying calls (LayoutElement).
    bool onlyStatedSizes = false;
    // At least one component is a layout controller, live or not.
    bool anyController = false;
    // In child order; null for a child that is not a rect transform. Read through ChildrenOf.
    std::vector<LayoutNode*> children;
    uint64_t childrenChanges = 0;
    bool childrenKnown = false;
    // Found with the children, current with them: every child is a leaf of stated sizes only (which a
    // calculation pass does not visit), and no child has a layout controller (which a control pass does
    // not visit); a pass then skips the children at once.
    bool childrenStatedLeaves = false;
    bool childrenWithoutControllers = false;
};

// A group's children's sizes along one axis as their layout elements report them, kept from one rebuild
// to the next for children of stated sizes only (LayoutNode::onlyStatedSizes), in the group's children
// order. Each entry is current while its index holds the same node of the same generation and no
// element of that child made a dirtying call since it was read (LayoutElement::StatedSizeStamp): a
// stated size, the ignore switch, the element enabled, disabled, moved or animated. Whether an element
// is live changes only with its enabling or disabling, which dirty it.
struct LayoutAxisSizes
{
    struct Sizes
    {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
        // The child's node and its elements' highest stamp when read; null: not read.
        const LayoutNode* node = nullptr;
        uint64_t stamp = 0;
        // LayoutElement::StatedSizeChanges when last found current: while that count stands, no element
        // changed, so the entry is current without reading the elements' stamps again.
        uint64_t currentAt = 0;
    };
    std::vector<Sizes> children;
    // The kept nodes' generation the entries were read under.
    uint64_t generation = 0;
    // Every entry of the children list was current at LayoutElement::StatedSizeChanges `allCurrentAt`
    // (the list as made, which drops this).
    bool allCurrent = false;
    uint64_t allCurrentAt = 0;
    // Grows whenever an entry takes other values or another node, and when the entries are dropped:
    // what was computed from the entries alone stands while it does.
    uint64_t valueChanges = 0;
};

namespace LayoutComponents
{
// The rebuild's record (valid until the rebuild ends, also after a change), or outside a rebuild the
// components looked up into `scratch`.
const LayoutComponentList& Of(const ScriptRuntime::Ref<Component>& on, LayoutComponentList& scratch);
// Inside a rebuild only: the kept node of the rectangle (valid until the rebuild ends, also after a change).
LayoutNode& NodeOf(const ScriptRuntime::Ref<Component>& on);
// Inside a rebuild only: the node's children as the hierarchy holds them now. When the component lists
// changed since `node` was handed out, `node` becomes its rectangle's fresh node first.
const std::vector<LayoutNode*>& ChildrenOf(LayoutNode*& node);
// Changes whenever the kept nodes are dropped (a component list changed): a node handed out stays
// current, and its address valid, while this answers the same.
uint64_t Generation();
// The number of the running rebuild (each outermost scope takes the next), 0 outside one: what one
// pass reads and a later pass of the same rebuild reuses is tagged with it.
uint64_t RunningRebuild();

// Keeps records from its start to its end, unless an enclosing scope keeps them already.
class RebuildScope
{
public:
    RebuildScope();
    ~RebuildScope();
    RebuildScope(const RebuildScope&) = delete;
    RebuildScope& operator=(const RebuildScope&) = delete;

private:
    bool m_Opened = false;
};
} // namespace LayoutComponents
} // namespace QuarnEngine::UI
