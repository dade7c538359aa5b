#pragma once
// The layout components of a rectangle (those implementing a layout interface, in component order).
// A layout rebuild's passes and size queries ask every rectangle many times (a group asks each child
// for its sizes in both the calculation and the placement of each axis), and every rebuild asks the
// same rectangles again: so inside a rebuild each rectangle's components are looked up once and kept
// from one rebuild to the next, until a component list changes anywhere (ComponentChanges, which sees
// the script API, loading and native code alike); later questions then look up afresh, while a list
// already handed out stays valid until the rebuild ends. Outside a rebuild each question looks up
// afresh. Whether a behaviour is active and enabled is never kept: ask IsLive at each use. Main thread.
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
};

// A group's children's sizes along one axis as their layout elements report them, read once in a
// rebuild and reused by its later passes while nothing that could change them happened: kept only for
// children of stated sizes only (LayoutNode::onlyStatedSizes), in the group's children order.
struct LayoutAxisSizes
{
    struct Sizes
    {
        float min = 0.0f;
        float preferred = 0.0f;
        float flexible = 0.0f;
        bool known = false;
    };
    std::vector<Sizes> children;
    // What they were read under: the rebuild (0 for none), the count of layout element changes and the
    // kept nodes' generation.
    uint64_t rebuild = 0;
    uint64_t statedSizeChanges = 0;
    uint64_t generation = 0;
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
