#include "ScriptAPI/UI/LayoutRebuilder.h"

#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutComponents.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
template <auto Member> bool AnyLiveBehaviour(const Ref<Component>& on)
{
    LayoutComponentList scratch;
    const LayoutComponentList& components = LayoutComponents::Of(on, scratch);
    return std::any_of(components.begin(), components.end(),
                       [](const LayoutComponent& entry) { return static_cast<bool>(entry.*Member) && entry.IsLiveBehaviour(); });
}

// Which entries of a list were live when asked, for calls made later (after the children's passes, or
// after other controllers ran) on what was live then.
class LiveEntries
{
public:
    template <class Predicate> LiveEntries(const LayoutComponentList& list, Predicate&& take)
    {
        for (size_t i = 0; i < list.size(); ++i)
            if (take(list[i]))
                Mark(i);
    }
    bool Contains(size_t index) const
    {
        return index < kInline ? (m_Inline >> index & 1U) != 0 : std::find(m_Beyond.begin(), m_Beyond.end(), index) != m_Beyond.end();
    }
    bool Empty() const { return m_Inline == 0 && m_Beyond.empty(); }

private:
    static constexpr size_t kInline = 64;
    void Mark(size_t index)
    {
        if (index < kInline)
            m_Inline |= uint64_t{1} << index;
        else
            m_Beyond.push_back(index);
    }
    uint64_t m_Inline = 0;
    std::vector<size_t> m_Beyond;
};

// Counts the layout calls the passes make: the only way other code runs inside a pass, so while it
// stands still a rectangle's children are as last asked.
uint64_t s_LayoutCalls = 0;

Ref<RectTransform> RectParent(const Ref<RectTransform>& rect)
{
    return ScriptRuntime::As<RectTransform>(rect->get_parent());
}

} // namespace

InstancePool<LayoutRebuilder>& LayoutRebuilder::Pool()
{
    // Made with the class's first use, which also subscribes the reapply handler; never destroyed, since
    // rebuilders may be given back until the process ends.
    static InstancePool<LayoutRebuilder>* const s_Pool = []() {
        RectTransform::add_reapplyDrivenProperties(
            RectTransform::ReapplyDrivenPropertiesHandler::Static<&LayoutRebuilder::ReapplyDrivenProperties>());
        return new InstancePool<LayoutRebuilder>(nullptr, [](const Ref<LayoutRebuilder>& r) { r->Clear(); });
    }();
    return *s_Pool;
}

void LayoutRebuilder::Initialize(const Ref<RectTransform>& root)
{
    m_ToRebuild = root;
    m_CachedHashCode = root->GetHashCode();
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = nullptr;
    m_CachedHashCode = 0;
}

void LayoutRebuilder::ReapplyDrivenProperties(Ref<RectTransform> driven)
{
    MarkLayoutForRebuild(driven);
}

bool LayoutRebuilder::Equals(System::Object* other)
{
    if (other == nullptr || other->GetClass() != GetClass())
        return false;
    return static_cast<LayoutRebuilder*>(other)->m_CachedHashCode == m_CachedHashCode;
}

Ref<Transform> LayoutRebuilder::get_transform()
{
    return m_ToRebuild;
}

bool LayoutRebuilder::IsDestroyed()
{
    return !m_ToRebuild;
}

Ref<System::String> LayoutRebuilder::ToString()
{
    return System::String::Concat(SCRIPT_STR("(Layout Rebuilder for) ").Get(),
                                  m_ToRebuild.IsNull() ? nullptr : m_ToRebuild->ToString().Get());
}

void LayoutRebuilder::MarkLayoutForRebuild(Ref<RectTransform> rect)
{
    if (!rect || !rect->get_gameObject())
        return;
    Ref<RectTransform> root = rect;
    bool marks = true;
    {
        // The rectangles' kept layout components answer, as in a rebuild: every change of a label's
        // text or size asks its own and its parents' components, which rarely change between two asks.
        LayoutComponents::RebuildScope kept;
        for (Ref<RectTransform> parent = RectParent(rect); parent && parent->get_gameObject(); parent = RectParent(parent))
        {
            if (!AnyLiveBehaviour<&LayoutComponent::group>(parent))
                break;
            root = parent;
        }
        marks = root.Get() != rect.Get() || AnyLiveBehaviour<&LayoutComponent::controller>(rect);
    }
    if (marks)
        MarkLayoutRootForRebuild(root);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(const Ref<RectTransform>& root)
{
    if (!root)
        return;
    Ref<LayoutRebuilder> rebuilder = Pool().Acquire();
    rebuilder->Initialize(root);
    if (!CanvasUpdateRegistry::TryRegisterForLayoutRebuild(Ref<ICanvasElement>(rebuilder.Get())))
        Pool().Recycle(rebuilder);
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(Ref<RectTransform> layoutRoot)
{
    Ref<LayoutRebuilder> rebuilder = Pool().Acquire();
    if (layoutRoot)
        rebuilder->Initialize(layoutRoot);
    RunPasses(rebuilder->m_ToRebuild);
    Pool().Recycle(rebuilder);
}

void LayoutRebuilder::Rebuild(CanvasUpdate executing)
{
    if (executing == CanvasUpdate::Layout)
        RunPasses(m_ToRebuild);
}

void LayoutRebuilder::LayoutComplete()
{
    Pool().Recycle(Ref<LayoutRebuilder>(this));
}

void LayoutRebuilder::RunPasses(const Ref<RectTransform>& root)
{
    const LayoutComponents::RebuildScope scope;
    // Each pass asks for the root's node afresh: a pass may have changed its components or destroyed it.
    const auto rootNode = [&root] { return root ? &LayoutComponents::NodeOf(root) : nullptr; };
    PerformLayoutCalculation(rootNode(), &ILayoutElement::CalculateLayoutInputHorizontal);
    PerformLayoutControl(rootNode(), &ILayoutController::SetLayoutHorizontal);
    PerformLayoutCalculation(rootNode(), &ILayoutElement::CalculateLayoutInputVertical);
    PerformLayoutControl(rootNode(), &ILayoutController::SetLayoutVertical);
}

void LayoutRebuilder::PerformLayoutCalculation(LayoutNode* node, void (ILayoutElement::*calculate)())
{
    if (node == nullptr || !node->rect)
        return;
    // A leaf of stated sizes only would visit nothing and run calculations that do nothing. The children
    // first: asking them renews a node whose components changed, whose flag then counts.
    if (LayoutComponents::ChildrenOf(node).empty() && node->onlyStatedSizes)
        return;
    const LayoutComponentList& components = node->components;
    const LiveEntries elements(components, [](const LayoutComponent& entry) { return entry.element && entry.IsLive(); });
    // A subtree below an object without layout elements and without any layout group is not visited.
    if (elements.Empty() && std::none_of(components.begin(), components.end(), [](const LayoutComponent& entry) { return entry.group; }))
        return;
    // The children are asked again after a visit that made a layout call, which may have changed them.
    const std::vector<LayoutNode*>* children = &LayoutComponents::ChildrenOf(node);
    for (size_t i = 0; !node->childrenStatedLeaves && i < children->size(); ++i)
    {
        const uint64_t callsBefore = s_LayoutCalls;
        PerformLayoutCalculation((*children)[i], calculate);
        if (s_LayoutCalls != callsBefore)
            children = &LayoutComponents::ChildrenOf(node);
    }
    for (size_t i = 0; i < components.size(); ++i)
        if (elements.Contains(i))
        {
            ++s_LayoutCalls;
            (components[i].elementView->*calculate)();
        }
}

void LayoutRebuilder::PerformLayoutControl(LayoutNode* node, void (ILayoutController::*control)())
{
    // Without a controller, live or not, nothing here runs and the children are not visited.
    if (node == nullptr || !node->rect || !node->anyController)
        return;
    const LayoutComponentList& components = node->components;
    const LiveEntries controllers(components, [](const LayoutComponent& entry) { return entry.controller && entry.IsLive(); });
    if (controllers.Empty())
        return;
    // Self controllers first, so that the object's own size is fixed before a group places its children.
    for (bool self : {true, false})
        for (size_t i = 0; i < components.size(); ++i)
            if (controllers.Contains(i) && components[i].selfController == self)
            {
                ++s_LayoutCalls;
                (components[i].controllerView->*control)();
            }
    const std::vector<LayoutNode*>* children = &LayoutComponents::ChildrenOf(node);
    for (size_t i = 0; !node->childrenWithoutControllers && i < children->size(); ++i)
    {
        const uint64_t callsBefore = s_LayoutCalls;
        PerformLayoutControl((*children)[i], control);
        if (s_LayoutCalls != callsBefore)
            children = &LayoutComponents::ChildrenOf(node);
    }
}
} // namespace QuarnEngine::UI
