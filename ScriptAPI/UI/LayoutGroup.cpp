#include "ScriptAPI/UI/LayoutGroup.h"

#include "Runtime/Math/RectOffset.h"
#include "ScriptAPI/Core/ActivityChanges.h"
#include "ScriptAPI/Core/ChildListChanges.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/Core/Mathf.h"
#include "ScriptAPI/Core/RectLayoutChanges.h"
#include "ScriptAPI/UI/CanvasUpdateRegistry.h"
#include "ScriptAPI/UI/LayoutComponents.h"
#include "ScriptAPI/UI/LayoutElement.h"
#include "ScriptAPI/UI/LayoutRebuilder.h"
#include "StandIns/ScriptRuntime/Enumerator.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <utility>

namespace QuarnEngine::UI
{
using ScriptRuntime::Ref;

namespace
{
// True when at least one component is a layout group, enabled or not.
bool HasLayoutGroup(const Ref<Component>& on)
{
    LayoutComponentList scratch;
    const LayoutComponentList& components = LayoutComponents::Of(on, scratch);
    return std::any_of(components.begin(), components.end(), [](const LayoutComponent& entry) { return entry.group; });
}

// Left out when it has ignorers and every one of them (enabled or not) ignores layout.
bool IsIgnored(const LayoutComponentList& components)
{
    bool anyIgnorer = false;
    for (const LayoutComponent& entry : components)
    {
        if (entry.ignorerView == nullptr)
            continue;
        if (!entry.ignorerView->get_ignoreLayout())
            return false;
        anyIgnorer = true;
    }
    return anyIgnorer;
}

float Along(Vector2 value, int32_t axis)
{
    return axis == 0 ? value.x : value.y;
}

void SetComponent(Vector2& value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
}

// SetChildAlongAxisWithScale with a size, without a counted copy of the reference.
void PlaceChild(const Ref<RectTransform>& rect, int32_t axis, float pos, float size, float scaleFactor)
{
    if (rect)
        rect->SetLayoutAlongAxis(axis, pos, size, scaleFactor);
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

uint32_t BitsOf(float value)
{
    return std::bit_cast<uint32_t>(value);
}

// The same rectangle and the same bits of each number (a placement computed again from the same
// inputs; -0 and 0 differ, so such a change is placed).
bool SamePlacement(const RectTransform::AxisPlacement& a, const RectTransform::AxisPlacement& b)
{
    return a.rect == b.rect && std::bit_cast<uint32_t>(a.position) == std::bit_cast<uint32_t>(b.position) &&
           std::bit_cast<uint32_t>(a.size) == std::bit_cast<uint32_t>(b.size) &&
           std::bit_cast<uint32_t>(a.scaleFactor) == std::bit_cast<uint32_t>(b.scaleFactor);
}

// The totals of CalcAlongAxis from kept sizes, in the loop's order; apart, so that the totals stay in
// registers (each is a chain of dependent additions or maximums through all the children).
struct KeptTotals
{
    float min;
    float preferred;
    float flexible;
};

KeptTotals SumKeptSizes(const LayoutAxisSizes::Sizes* kept, int32_t count, KeptTotals totals, float padding,
                        float spacing, bool forceExpand, bool alongOtherAxis)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const float min = kept[i].min;
        const float preferred = kept[i].preferred;
        const float flexible = forceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
        if (alongOtherAxis)
        {
            totals.min = std::max(min + padding, totals.min);
            totals.preferred = std::max(preferred + padding, totals.preferred);
            totals.flexible = std::max(flexible, totals.flexible);
        }
        else
        {
            totals.min += min + spacing;
            totals.preferred += preferred + spacing;
            totals.flexible += flexible;
        }
    }
    return totals;
}

// Whether the list's items from `begin` to `end` (within its count) are the rectangles side by side
// from `rects[begin]`: compared without an early exit, so that the walk goes over the items at full width.
bool ItemsAre(const System::Collections::Generic::List<RectTransform>& list, const RectTransform* const* rects,
              int32_t begin, int32_t end)
{
    if (begin >= end)
        return true;
    const Ref<RectTransform>* const items = list.ItemsArray()->Data();
    uintptr_t differ = 0;
    for (int32_t i = begin; i < end; ++i)
        differ |= reinterpret_cast<uintptr_t>(items[i].Get()) ^ reinterpret_cast<uintptr_t>(rects[i]);
    return differ == 0;
}

// Lists of elements beside child indices, sorted by element (each element's entries in the order they
// were added): a changed element's entries are found without a walk of the list.
struct ByElement
{
    template <class Entry> bool operator()(const Entry& a, const Entry& b) const
    {
        return std::less<const LayoutElement*>()(a.element, b.element);
    }
    template <class Entry> bool operator()(const Entry& a, const LayoutElement* b) const
    {
        return std::less<const LayoutElement*>()(a.element, b);
    }
    template <class Entry> bool operator()(const LayoutElement* a, const Entry& b) const
    {
        return std::less<const LayoutElement*>()(a, b.element);
    }
};

template <class Entry> void SortByElement(std::vector<Entry>& entries)
{
    std::stable_sort(entries.begin(), entries.end(), ByElement());
}

template <class Entry>
std::pair<typename std::vector<Entry>::const_iterator, typename std::vector<Entry>::const_iterator>
EntriesOf(const std::vector<Entry>& entries, const LayoutElement* element)
{
    return std::equal_range(entries.begin(), entries.end(), element, ByElement());
}

float ScaleComponent(const Ref<RectTransform>& rect, int32_t axis)
{
    const Vector3 scale = rect->get_localScale();
    return axis == 0 ? scale.x : scale.y;
}
} // namespace

void LayoutGroup::Ctor()
{
    m_Padding = ScriptRuntime::New<RectOffset>();
    m_RectChildren = ScriptRuntime::New<System::Collections::Generic::List<RectTransform>>();
    UIBehaviour::Ctor();
    if (!m_Padding)
        m_Padding = ScriptRuntime::New<RectOffset>();
}

void LayoutGroup::set_padding(Ref<RectOffset> value)
{
    SetAndMarkDirty(*this, m_Padding, value);
}

Ref<RectTransform> LayoutGroup::get_rectTransform()
{
    if (!m_Rect)
        m_Rect = ScriptRuntime::As<RectTransform>(get_transform());
    return m_Rect;
}

int32_t LayoutGroup::PaddingAlong(int32_t axis)
{
    const ::RectOffset* offset = m_Padding ? m_Padding->GetNative() : nullptr;
    if (offset == nullptr)
        return 0;
    return axis == 0 ? offset->m_Left + offset->m_Right : offset->m_Top + offset->m_Bottom;
}

int32_t LayoutGroup::PaddingStart(int32_t axis)
{
    const ::RectOffset* offset = m_Padding ? m_Padding->GetNative() : nullptr;
    if (offset == nullptr)
        return 0;
    return axis == 0 ? offset->m_Left : offset->m_Top;
}

bool LayoutGroup::KeptListStands(const LayoutNode* node)
{
    const KeptList& kept = m_KeptList;
    if (!kept.valid || kept.node != node || kept.generation != LayoutComponents::Generation() ||
        kept.childListChanges != ChildListChanges::Count() || kept.activityChanges != ActivityChanges::Count() ||
        m_RectChildren->Count() != static_cast<int32_t>(m_ChildRects.size()))
        return false;
    // The list is the group's own, but open to its subclasses and scripts.
    if (!ItemsAre(*m_RectChildren, m_ChildRects.data(), 0, m_RectChildren->Count()))
        return false;
    const uint64_t changes = LayoutElement::StatedSizeChanges();
    if (kept.statedSizeChanges == changes)
        return true;
    // An element's dirtying call may have flipped its ignore switch: only the children of the elements
    // that made a call since are asked again, when those elements are known.
    if (changes - kept.statedSizeChanges > LayoutElement::kChangesKept)
        return false;
    for (uint64_t count = kept.statedSizeChanges + 1; count <= changes; ++count)
    {
        const LayoutElement* const changed = LayoutElement::ChangedAt(count);
        if (changed == nullptr)
            return false;
        const auto [first, last] = EntriesOf(kept.elements, changed);
        for (auto at = first; at != last; ++at)
        {
            const ChildElement& entry = *at;
            // A child left out before its ignorers were asked stays out while it stays inactive.
            const uint8_t was = kept.ignored[static_cast<size_t>(entry.index)];
            if (was == KeptList::kNotAsked)
                continue;
            const bool ignored = IsIgnored(node->children[static_cast<size_t>(entry.index)]->components);
            if (ignored != (was == KeptList::kIgnored))
                return false;
        }
    }
    m_KeptList.statedSizeChanges = changes;
    return true;
}

void LayoutGroup::CalculateLayoutInputHorizontal()
{
    // Also when called outside a rebuild, so that the nodes can be read.
    const LayoutComponents::RebuildScope scope;
    if (m_KeptList.valid)
    {
        if (Ref<RectTransform> kept = get_rectTransform())
        {
            LayoutNode* node = &LayoutComponents::NodeOf(kept);
            LayoutComponents::ChildrenOf(node);
            // The same children, each as active and as ignored as when the list was made: the list
            // stands, with the sizes kept for it.
            if (KeptListStands(node))
                return;
        }
    }
    m_KeptList.valid = false;
    m_RectChildren->Clear();
    // The list made again from the same nodes keeps the sizes all current.
    m_PreviousChildNodes.swap(m_ChildNodes);
    const uint64_t previousGeneration = m_ChildNodesGeneration;
    m_ChildNodes.clear();
    m_ChildRects.clear();
    m_ChildElements.clear();
    m_ChildrenAllStated = false;
    const bool widthsCurrent = m_KeptWidths.allCurrent;
    const bool heightsCurrent = m_KeptHeights.allCurrent;
    m_KeptWidths.allCurrent = false;
    m_KeptHeights.allCurrent = false;
    Ref<RectTransform> rect = get_rectTransform();
    if (!rect)
        return;
    LayoutNode* node = &LayoutComponents::NodeOf(rect);
    // What the list is made from, for keeping it (KeptListStands): the counts before any question, each
    // child's ignore answer where it was asked, and the elements of children of stated sizes.
    const uint64_t childListChanges = ChildListChanges::Count();
    const uint64_t activityChanges = ActivityChanges::Count();
    const uint64_t statedSizeChanges = LayoutElement::StatedSizeChanges();
    // Only plain layout elements' ignore switches were asked: their answers change only with their
    // dirtying calls, and ran no other code.
    bool keepable = true;
    m_KeptList.ignored.clear();
    m_KeptList.elements.clear();
    // The children are asked again at each step: an ignorer's answer may have changed them.
    bool allStated = true;
    for (size_t i = 0; i < LayoutComponents::ChildrenOf(node).size(); ++i)
    {
        LayoutNode* const child = node->children[i];
        m_KeptList.ignored.resize(i + 1, KeptList::kNotAsked);
        if (child != nullptr && child->onlyStatedSizes)
            for (const LayoutComponent& entry : child->components)
                m_KeptList.elements.push_back(
                    ChildElement{static_cast<const LayoutElement*>(entry.elementView), static_cast<int32_t>(i)});
        if (child == nullptr || !child->rect || !child->gameObject->get_activeInHierarchy())
            continue;
        keepable = keepable && (child->onlyStatedSizes ||
                                std::none_of(child->components.begin(), child->components.end(),
                                             [](const LayoutComponent& entry) { return entry.ignorerView != nullptr; }));
        const bool ignored = IsIgnored(child->components);
        m_KeptList.ignored[i] = ignored ? KeptList::kIgnored : KeptList::kLaidOut;
        if (ignored)
            continue;
        m_RectChildren->Add(child->rect);
        m_ChildNodes.push_back(child);
        m_ChildRects.push_back(child->rect.Get());
        allStated = allStated && child->onlyStatedSizes;
        if (child->onlyStatedSizes)
            for (const LayoutComponent& entry : child->components)
                m_ChildElements.push_back(ChildElement{static_cast<const LayoutElement*>(entry.elementView),
                                                       static_cast<int32_t>(m_ChildNodes.size() - 1)});
    }
    SortByElement(m_KeptList.elements);
    SortByElement(m_ChildElements);
    m_ChildNodesGeneration = LayoutComponents::Generation();
    m_ChildrenAllStated = allStated;
    m_KeptList.valid = keepable && m_KeptList.ignored.size() == node->children.size() &&
                       childListChanges == ChildListChanges::Count() && activityChanges == ActivityChanges::Count() &&
                       statedSizeChanges == LayoutElement::StatedSizeChanges();
    m_KeptList.node = node;
    m_KeptList.generation = m_ChildNodesGeneration;
    m_KeptList.childListChanges = childListChanges;
    m_KeptList.activityChanges = activityChanges;
    m_KeptList.statedSizeChanges = statedSizeChanges;
    if (m_ChildNodesGeneration == previousGeneration && m_ChildNodes == m_PreviousChildNodes)
    {
        m_KeptWidths.allCurrent = widthsCurrent;
        m_KeptHeights.allCurrent = heightsCurrent;
    }
    else
        ++m_ChildListMakings;
}

const LayoutComponentList* LayoutGroup::KeptComponentsOf(int32_t index, const Ref<RectTransform>& child)
{
    const size_t at = static_cast<size_t>(index);
    // The generation first: a node of an older one may have been handed to another rectangle since.
    if (m_ChildNodesGeneration != LayoutComponents::Generation() || at >= m_ChildRects.size() ||
        m_ChildRects[at] != child.Get())
        return nullptr;
    return &m_ChildNodes[at]->components;
}

void LayoutGroup::ElementSizesOf(int32_t index, const Ref<RectTransform>& child, int32_t axis, float& min,
                                 float& preferred, float& flexible)
{
    const LayoutComponentList* const components = KeptComponentsOf(index, child);
    if (components == nullptr)
    {
        LayoutUtility::GetLayoutSizes(child, axis, min, preferred, flexible);
        return;
    }
    if (LayoutComponents::RunningRebuild() == 0)
    {
        LayoutUtility::GetLayoutSizes(*components, axis, min, preferred, flexible);
        return;
    }
    const size_t at = static_cast<size_t>(index);
    const LayoutNode* const node = m_ChildNodes[at];
    LayoutAxisSizes& kept = axis == 0 ? m_KeptWidths : m_KeptHeights;
    if (kept.generation != m_ChildNodesGeneration)
    {
        kept.children.clear();
        kept.generation = m_ChildNodesGeneration;
        kept.allCurrent = false;
        ++kept.valueChanges;
    }
    if (kept.children.size() < m_ChildNodes.size())
        kept.children.resize(m_ChildNodes.size());
    LayoutAxisSizes::Sizes& sizes = kept.children[at];
    // Only a node of stated sizes only has an entry: while no element changed, the entry answers without
    // the node or its elements being read.
    const uint64_t changes = LayoutElement::StatedSizeChanges();
    if (sizes.node != node || sizes.currentAt != changes)
    {
        if (!node->onlyStatedSizes)
        {
            LayoutUtility::GetLayoutSizes(*components, axis, min, preferred, flexible);
            return;
        }
        uint64_t stamp = 0;
        for (const LayoutComponent& entry : *components)
            stamp = std::max(stamp, static_cast<const LayoutElement*>(entry.elementView)->StatedSizeStamp());
        if (sizes.node != node || sizes.stamp != stamp)
        {
            LayoutUtility::GetStatedLayoutSizes(*components, axis, min, preferred, flexible);
            if (sizes.node != node || !SameBits(sizes.min, min) || !SameBits(sizes.preferred, preferred) ||
                !SameBits(sizes.flexible, flexible))
                ++kept.valueChanges;
            sizes = LayoutAxisSizes::Sizes{min, preferred, flexible, node, stamp, changes};
            return;
        }
        sizes.currentAt = changes;
    }
    min = sizes.min;
    preferred = sizes.preferred;
    flexible = sizes.flexible;
}

bool LayoutGroup::ChildrenAllStated()
{
    const int32_t count = m_RectChildren->Count();
    if (!m_ChildrenAllStated || m_ChildNodesGeneration != LayoutComponents::Generation() ||
        count != static_cast<int32_t>(m_ChildRects.size()))
        return false;
    return ItemsAre(*m_RectChildren, m_ChildRects.data(), 0, count);
}

const LayoutAxisSizes::Sizes* LayoutGroup::CurrentKeptSizes(int32_t axis, bool listChecked)
{
    LayoutAxisSizes& kept = axis == 0 ? m_KeptWidths : m_KeptHeights;
    const uint64_t changes = LayoutElement::StatedSizeChanges();
    if (!kept.allCurrent || LayoutComponents::RunningRebuild() == 0 || kept.generation != m_ChildNodesGeneration ||
        kept.children.size() < m_ChildNodes.size() || !(listChecked || ChildrenAllStated()))
        return nullptr;
    if (kept.allCurrentAt != changes)
    {
        // Only the children whose elements changed since are read again, when those elements are known.
        if (changes - kept.allCurrentAt > LayoutElement::kChangesKept)
            return nullptr;
        for (uint64_t count = kept.allCurrentAt + 1; count <= changes; ++count)
            if (LayoutElement::ChangedAt(count) == nullptr)
                return nullptr;
        for (uint64_t count = kept.allCurrentAt + 1; count <= changes; ++count)
        {
            const LayoutElement* const changed = LayoutElement::ChangedAt(count);
            const auto [first, last] = EntriesOf(m_ChildElements, changed);
            for (auto at = first; at != last; ++at)
            {
                const ChildElement& entry = *at;
                float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
                ElementSizesOf(entry.index, (*m_RectChildren)[entry.index], axis, min, preferred, flexible);
                if (kept.children[static_cast<size_t>(entry.index)].currentAt != changes)
                    return nullptr;
            }
        }
        kept.allCurrentAt = changes;
    }
    return kept.children.data();
}

void LayoutGroup::NoteEveryChildAsked(int32_t axis)
{
    LayoutAxisSizes& kept = axis == 0 ? m_KeptWidths : m_KeptHeights;
    const uint64_t changes = LayoutElement::StatedSizeChanges();
    if (LayoutComponents::RunningRebuild() == 0 || kept.generation != m_ChildNodesGeneration ||
        kept.children.size() < m_ChildNodes.size())
        return;
    for (size_t i = 0; i < m_ChildNodes.size(); ++i)
        if (kept.children[i].node != m_ChildNodes[i] || kept.children[i].currentAt != changes)
            return;
    kept.allCurrent = true;
    kept.allCurrentAt = changes;
}

LayoutGroup::PlacementInputs LayoutGroup::CurrentPlacementInputs(int32_t axis, const float* spacing,
                                                                 const bool* useScale)
{
    return PlacementInputs{LayoutElement::StatedSizeChanges(),
                           LayoutComponents::Generation(),
                           spacing == nullptr ? 0.0f : *spacing,
                           PaddingAlong(axis),
                           PaddingStart(axis),
                           m_ChildAlignment,
                           useScale != nullptr && *useScale};
}

bool LayoutGroup::SameApartFromSizes(const PlacementInputs& a, const PlacementInputs& b)
{
    PlacementInputs sizesAside = a;
    sizesAside.statedSizeChanges = b.statedSizeChanges;
    return sizesAside == b;
}

int32_t LayoutGroup::PlaceStatedChildren(int32_t axis, const StatedPlacement& how, int32_t from,
                                         RectTransform::AxisPlacement& lastPlaced)
{
    // A placement made by code a message ran (a rebuild forced from inside one) goes one by one: the
    // batch belongs to the running pass.
    if (m_PlacingBatches)
        return from;
    struct Placing
    {
        bool& flag;
        explicit Placing(bool& placing) : flag(placing) { flag = true; }
        ~Placing() { flag = false; }
    } placing(m_PlacingBatches);
    const uint64_t changesAtStart = RectLayoutChanges::Count();
    const uint64_t runPlacementsAtStart = RectLayoutChanges::RunPlacements();
    // A layout value changed by anything but this group's runs since its last pass: what it placed
    // before may no longer be what its children hold.
    if (!m_PlacedPasses.chained || m_PlacedPasses.changesAfter != changesAtStart)
        m_PlacedPasses.Forget();
    const int32_t placed = PlaceStatedBatches(axis, how, from, lastPlaced);
    const uint64_t changes = RectLayoutChanges::Count() - changesAtStart;
    const uint64_t ownChanges = RectLayoutChanges::RunPlacements() - runPlacementsAtStart;
    if (changes != ownChanges)
        m_PlacedPasses.Forget();
    m_PlacedPasses.chained = changes == ownChanges;
    m_PlacedPasses.changesAfter = RectLayoutChanges::Count();
    return placed;
}

int32_t LayoutGroup::PlaceStatedBatches(int32_t axis, const StatedPlacement& how, int32_t from,
                                        RectTransform::AxisPlacement& lastPlaced)
{
    const Ref<System::Collections::Generic::List<RectTransform>>& children = m_RectChildren;
    bool placedAny = false;
    // The whole list placed from one computation: the pass's placements, which the next pass compares.
    const bool wholePass = from == 0;
    bool computedOnce = true;
    while (from < children->Count() && ChildrenAllStated())
    {
        const PlacementInputs inputs = CurrentPlacementInputs(axis, how.spacing, how.useScale);
        if (inputs.useScale)
            return from;
        const LayoutAxisSizes::Sizes* const kept = CurrentKeptSizes(axis, true);
        const uint64_t sizesChanges = (axis == 0 ? m_KeptWidths : m_KeptHeights).valueChanges;
        PlacedPass& previous = m_PlacedPasses.byAxis[axis == 0 ? 0 : 1];
        // Measured before from the same kept sizes, inputs and list, into children that hold what it
        // placed (as below): measuring again would find the same placements, and placing them nothing.
        const int32_t toPlace = children->Count() - from;
        const bool measurableFromKept = kept != nullptr && how.measureRun != nullptr;
        if (wholePass && !placedAny && how.subtreeFolded && measurableFromKept && previous.valid &&
            previous.fromKept && m_PlacedPasses.chained && m_PlacedPasses.changesAfter == RectLayoutChanges::Count() &&
            SameApartFromSizes(previous.inputs, inputs) && previous.measuredFrom == how.measuredFrom &&
            previous.sizesChanges == sizesChanges && previous.listMakings == m_ChildListMakings &&
            static_cast<int32_t>(previous.placements.size()) == toPlace && toPlace > 0)
        {
            lastPlaced = previous.placements.back();
            return from + toPlace;
        }
        // Each placement measured into its place in the batch: a copy from a record just written field by
        // field would wait for those stores to land. Every entry is measured, so the batch's earlier entries
        // are not cleared first.
        m_Placements.resize(static_cast<size_t>(children->Count() - from));
        if (kept != nullptr && how.measureRun != nullptr)
        {
            // The kept sizes and the rectangles side by side (ChildrenAllStated: the list holds them).
            how.measureRun(how.context, *this, kept + from, m_ChildRects.data() + from, placedAny ? &lastPlaced : nullptr,
                           m_Placements.data(), static_cast<int32_t>(m_Placements.size()));
        }
        else
            for (int32_t i = from; i < children->Count(); ++i)
            {
                const size_t at = static_cast<size_t>(i - from);
                const RectTransform::AxisPlacement* before =
                    at == 0 ? (placedAny ? &lastPlaced : nullptr) : &m_Placements[at - 1];
                how.measure(how.context, *this, i, (*children)[i], kept == nullptr ? nullptr : &kept[i], before,
                            m_Placements[at]);
            }
        if (kept == nullptr && from == 0)
            NoteEveryChildAsked(axis);
        const int32_t count = static_cast<int32_t>(m_Placements.size());
        // The same placements as the last pass along the axis, into children that hold what it placed
        // (no layout value changed since but by this group's runs, and the caller's read of the group's
        // rectangle folded nothing): every store would find its value, and the run would do nothing.
        if (wholePass && !placedAny && how.subtreeFolded && previous.valid && m_PlacedPasses.chained &&
            m_PlacedPasses.changesAfter == RectLayoutChanges::Count() &&
            std::equal(previous.placements.begin(), previous.placements.end(), m_Placements.begin(), m_Placements.end(),
                       SamePlacement))
        {
            lastPlaced = m_Placements.back();
            return from + count;
        }
        previous.valid = false;
        int32_t done = 0;
        for (;;)
        {
            // The group's rectangle was read just before the first batch (how.subtreeFolded), and the
            // measuring of children of stated sizes runs no other code.
            RectTransform* const folded =
                how.subtreeFolded && !placedAny && done == 0 ? get_rectTransform().Get() : nullptr;
            done += RectTransform::SetLayoutAlongAxis(axis, m_Placements.data() + done, count - done, folded);
            if (done == count)
            {
                lastPlaced = m_Placements.back();
                if (wholePass && computedOnce)
                {
                    // Handed over, not copied: the batch is made afresh by the next pass.
                    previous.placements.swap(m_Placements);
                    previous.valid = true;
                    previous.fromKept = measurableFromKept;
                    previous.inputs = inputs;
                    previous.measuredFrom = how.measuredFrom;
                    previous.sizesChanges = sizesChanges;
                    previous.listMakings = m_ChildListMakings;
                }
                return from + count;
            }
            // A placement sent a message, and other code ran: the rest stands while nothing it came from
            // changed and the list still holds the same children.
            if (!(CurrentPlacementInputs(axis, how.spacing, how.useScale) == inputs) ||
                children->Count() != from + count)
                break;
            bool sameChildren = true;
            for (int32_t i = done; i < count && sameChildren; ++i)
                sameChildren = (*children)[from + i].Get() == m_Placements[static_cast<size_t>(i)].rect;
            if (!sameChildren)
                break;
        }
        lastPlaced = m_Placements[static_cast<size_t>(done - 1)];
        placedAny = true;
        computedOnce = false;
        from += done;
    }
    return from;
}

void LayoutGroup::SetLayoutInputForAxis(float totalMin, float totalPreferred, float totalFlexible, int32_t axis)
{
    SetComponent(m_TotalMinSize, axis, totalMin);
    SetComponent(m_TotalPreferredSize, axis, totalPreferred);
    SetComponent(m_TotalFlexibleSize, axis, totalFlexible);
}

float LayoutGroup::GetAlignmentOnAxis(int32_t axis)
{
    const int32_t alignment = static_cast<int32_t>(m_ChildAlignment);
    return axis == 0 ? static_cast<float>(alignment % 3) * 0.5f : static_cast<float>(alignment / 3) * 0.5f;
}

float LayoutGroup::GetStartOffset(int32_t axis, float requiredSpaceWithoutPadding)
{
    return StartOffsetIn(axis, requiredSpaceWithoutPadding, Along(get_rectTransform()->get_rect().get_size(), axis));
}

float LayoutGroup::StartOffsetIn(int32_t axis, float requiredSpaceWithoutPadding, float available)
{
    const float requiredSpace = requiredSpaceWithoutPadding + static_cast<float>(PaddingAlong(axis));
    const float surplus = available - requiredSpace;
    return static_cast<float>(PaddingStart(axis)) + surplus * GetAlignmentOnAxis(axis);
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos)
{
    SetChildAlongAxisWithScale(rect, axis, pos, 1.0f);
}

void LayoutGroup::SetChildAlongAxis(Ref<RectTransform> rect, int32_t axis, float pos, float size)
{
    SetChildAlongAxisWithScale(rect, axis, pos, size, 1.0f);
}

void LayoutGroup::SetChildAlongAxisWithScale(Ref<RectTransform> rect, int32_t axis, float pos, float scaleFactor)
{
    if (!rect)
        return;
    SetChildAlongAxisWithScale(rect, axis, pos, Along(rect->get_sizeDelta(), axis), scaleFactor);
}

void LayoutGroup::SetChildAlongAxisWithScale(Ref<RectTransform> rect, int32_t axis, float pos, float size,
                                             float scaleFactor)
{
    if (!rect)
        return;
    rect->SetLayoutAlongAxis(axis, pos, size, scaleFactor);
}

bool LayoutGroup::get_isRootLayoutGroup()
{
    Ref<Transform> parent = get_transform()->get_parent();
    return !parent || !HasLayoutGroup(parent);
}

void LayoutGroup::SetDirty()
{
    if (!IsActive())
        return;
    if (CanvasUpdateRegistry::IsRebuildingLayout())
        StartCoroutine(DelayedSetDirty());
    else
        LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

Ref<System::Collections::IEnumerator> LayoutGroup::DelayedSetDirty()
{
    co_yield nullptr;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void LayoutGroup::OnEnable()
{
    UIBehaviour::OnEnable();
    SetDirty();
}

void LayoutGroup::OnDisable()
{
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    UIBehaviour::OnDisable();
}

void LayoutGroup::OnDidApplyAnimationProperties()
{
    SetDirty();
}

void LayoutGroup::OnRectTransformDimensionsChange()
{
    UIBehaviour::OnRectTransformDimensionsChange();
    if (get_isRootLayoutGroup())
        SetDirty();
}

void LayoutGroup::OnTransformChildrenChanged()
{
    SetDirty();
}

float HorizontalOrVerticalLayoutGroup::ScaleOf(const Ref<RectTransform>& child, int32_t axis)
{
    return UseScale(axis) ? ScaleComponent(child, axis) : 1.0f;
}

void HorizontalOrVerticalLayoutGroup::GetChildSizes(Ref<RectTransform> child, int32_t axis, bool controlSize,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    ChildSizesAt(-1, child, axis, controlSize, childForceExpand, min, preferred, flexible);
}

void HorizontalOrVerticalLayoutGroup::ChildSizesAt(int32_t index, const Ref<RectTransform>& child, int32_t axis,
                                                   bool controlSize, bool childForceExpand, float& min,
                                                   float& preferred, float& flexible)
{
    if (controlSize)
        ElementSizesOf(index, child, axis, min, preferred, flexible);
    else
    {
        min = preferred = Along(child->get_sizeDelta(), axis);
        flexible = 0.0f;
    }
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::StatedSizesAt(const LayoutAxisSizes::Sizes* kept, int32_t index,
                                                    const Ref<RectTransform>& child, int32_t axis,
                                                    bool childForceExpand, float& min, float& preferred,
                                                    float& flexible)
{
    if (kept != nullptr)
    {
        min = kept->min;
        preferred = kept->preferred;
        flexible = kept->flexible;
    }
    else
        ElementSizesOf(index, child, axis, min, preferred, flexible);
    if (childForceExpand)
        flexible = std::max(flexible, 1.0f);
}

void HorizontalOrVerticalLayoutGroup::CalcAlongAxis(int32_t axis, bool isVertical)
{
    const float padding = static_cast<float>(PaddingAlong(axis));
    float totalMin = padding;
    float totalPreferred = padding;
    float totalFlexible = 0.0f;
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    // With every child's kept sizes current, no child is asked: the sizes are read side by side.
    const LayoutAxisSizes::Sizes* const kept = ControlSize(axis) ? CurrentKeptSizes(axis) : nullptr;
    // Unscaled, the kept sizes alone give the totals.
    const int32_t fromKept = kept != nullptr && !UseScale(axis) ? children->Count() : 0;
    if (fromKept > 0)
    {
        SummedSizes& summed = axis == 0 ? m_SummedWidths : m_SummedHeights;
        SummedSizes now{true,        KeptSizeValueChanges(axis), ChildListMakings(), fromKept, BitsOf(padding),
                        BitsOf(m_Spacing), ForceExpand(axis),   alongOtherAxis};
        if (summed.SummedFrom(now))
        {
            totalMin = summed.min;
            totalPreferred = summed.preferred;
            totalFlexible = summed.flexible;
        }
        else
        {
            const KeptTotals totals = SumKeptSizes(kept, fromKept, KeptTotals{totalMin, totalPreferred, totalFlexible},
                                                   padding, m_Spacing, ForceExpand(axis), alongOtherAxis);
            totalMin = totals.min;
            totalPreferred = totals.preferred;
            totalFlexible = totals.flexible;
            now.min = totalMin;
            now.preferred = totalPreferred;
            now.flexible = totalFlexible;
            summed = now;
        }
    }
    for (int32_t i = fromKept; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        if (kept != nullptr)
            StatedSizesAt(&kept[i], i, child, axis, ForceExpand(axis), min, preferred, flexible);
        else
            ChildSizesAt(i, child, axis, ControlSize(axis), ForceExpand(axis), min, preferred, flexible);
        if (UseScale(axis))
        {
            const float scale = ScaleComponent(child, axis);
            min *= scale;
            preferred *= scale;
            flexible *= scale;
        }
        if (alongOtherAxis)
        {
            totalMin = std::max(min + padding, totalMin);
            totalPreferred = std::max(preferred + padding, totalPreferred);
            totalFlexible = std::max(flexible, totalFlexible);
        }
        else
        {
            totalMin += min + m_Spacing;
            totalPreferred += preferred + m_Spacing;
            totalFlexible += flexible;
        }
    }
    if (kept == nullptr && ControlSize(axis))
        NoteEveryChildAsked(axis);
    if (!alongOtherAxis && children->Count() > 0)
    {
        totalMin -= m_Spacing;
        totalPreferred -= m_Spacing;
    }
    totalPreferred = std::max(totalMin, totalPreferred);
    SetLayoutInputForAxis(totalMin, totalPreferred, totalFlexible, axis);
}

// What the placement of one child of stated sizes reads besides its sizes, across the layout's axis
// (each child at its own start offset) and along it (each child after the one before).
struct HorizontalOrVerticalLayoutGroup::AcrossPlacement
{
    float size;
    float innerSize;
    int32_t axis;
    bool forceExpand;
};

struct HorizontalOrVerticalLayoutGroup::AlongPlacement
{
    float start;
    float minMaxLerp;
    float itemFlexibleMultiplier;
    const float* spacing;
    int32_t axis;
    bool forceExpand;
};

// The one-by-one placements' arithmetic, operation for operation, with a scale factor of 1.
float HorizontalOrVerticalLayoutGroup::RequiredSpaceAcross(float min, float preferred, float flexible, float size,
                                                          float innerSize)
{
    // Raised to the minimum first, so a minimum above the maximum wins.
    const float maximum = flexible > 0.0f ? size : preferred;
    return innerSize < min ? min : std::min(innerSize, maximum);
}

void HorizontalOrVerticalLayoutGroup::MeasureAcross(void* context, LayoutGroup& group, int32_t index,
                                                    const Ref<RectTransform>& child, const LayoutAxisSizes::Sizes* kept,
                                                    const RectTransform::AxisPlacement*,
                                                    RectTransform::AxisPlacement& placement)
{
    const AcrossPlacement& across = *static_cast<const AcrossPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    self.StatedSizesAt(kept, index, child, across.axis, across.forceExpand, min, preferred, flexible);
    const float requiredSpace = RequiredSpaceAcross(min, preferred, flexible, across.size, across.innerSize);
    const float startOffset = self.StartOffsetIn(across.axis, requiredSpace, across.size);
    placement = RectTransform::AxisPlacement{child.Get(), startOffset, requiredSpace, 1.0f};
}

void HorizontalOrVerticalLayoutGroup::MeasureAlong(void* context, LayoutGroup& group, int32_t index,
                                                   const Ref<RectTransform>& child, const LayoutAxisSizes::Sizes* kept,
                                                   const RectTransform::AxisPlacement* before,
                                                   RectTransform::AxisPlacement& placement)
{
    const AlongPlacement& along = *static_cast<const AlongPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
    self.StatedSizesAt(kept, index, child, along.axis, along.forceExpand, min, preferred, flexible);
    float childSize = Mathf::Lerp(min, preferred, along.minMaxLerp);
    childSize += flexible * along.itemFlexibleMultiplier;
    const float pos =
        before == nullptr ? along.start : before->position + (before->size * before->scaleFactor + *along.spacing);
    placement = RectTransform::AxisPlacement{child.Get(), pos, childSize, 1.0f};
}

void HorizontalOrVerticalLayoutGroup::MeasureAcrossRun(void* context, LayoutGroup& group,
                                                       const LayoutAxisSizes::Sizes* kept,
                                                       const RectTransform* const* rects,
                                                       const RectTransform::AxisPlacement*,
                                                       RectTransform::AxisPlacement* placements, int32_t count)
{
    const AcrossPlacement& across = *static_cast<const AcrossPlacement*>(context);
    HorizontalOrVerticalLayoutGroup& self = static_cast<HorizontalOrVerticalLayoutGroup&>(group);
    // StartOffsetIn's values, which no measuring changes.
    const float paddingAlong = static_cast<float>(self.PaddingAlong(across.axis));
    const float paddingStart = static_cast<float>(self.PaddingStart(across.axis));
    const float alignment = self.GetAlignmentOnAxis(across.axis);
    for (int32_t i = 0; i < count; ++i)
    {
        const float flexible = across.forceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
        const float requiredSpace =
            RequiredSpaceAcross(kept[i].min, kept[i].preferred, flexible, across.size, across.innerSize);
        const float surplus = across.size - (requiredSpace + paddingAlong);
        placements[i] = RectTransform::AxisPlacement{const_cast<RectTransform*>(rects[i]), paddingStart + surplus * alignment,
                                                     requiredSpace, 1.0f};
    }
}

void HorizontalOrVerticalLayoutGroup::MeasureAlongRun(void* context, LayoutGroup&, const LayoutAxisSizes::Sizes* kept,
                                                      const RectTransform* const* rects,
                                                      const RectTransform::AxisPlacement* before,
                                                      RectTransform::AxisPlacement* placements, int32_t count)
{
    const AlongPlacement& along = *static_cast<const AlongPlacement*>(context);
    const float spacing = *along.spacing;
    // Mathf::Lerp's arithmetic, its clamp of the constant fraction taken once.
    const float fraction = Mathf::Clamp01(along.minMaxLerp);
    // The placement before each, kept in registers.
    bool first = before == nullptr;
    float position = first ? 0.0f : before->position;
    float extent = first ? 0.0f : before->size * before->scaleFactor;
    for (int32_t i = 0; i < count; ++i)
    {
        const float flexible = along.forceExpand ? std::max(kept[i].flexible, 1.0f) : kept[i].flexible;
        float childSize = (kept[i].preferred - kept[i].min) * fraction + kept[i].min;
        childSize += flexible * along.itemFlexibleMultiplier;
        position = first ? along.start : position + (extent + spacing);
        first = false;
        extent = childSize * 1.0f;
        placements[i] = RectTransform::AxisPlacement{const_cast<RectTransform*>(rects[i]), position, childSize, 1.0f};
    }
}

void HorizontalOrVerticalLayoutGroup::SetChildrenAlongAxis(int32_t axis, bool isVertical)
{
    const float size = Along(get_rectTransform()->get_rect().get_size(), axis);
    const bool controlSize = ControlSize(axis);
    const bool forceExpand = ForceExpand(axis);
    const float alignment = GetAlignmentOnAxis(axis);
    const bool alongOtherAxis = isVertical != (axis == 1);
    const Ref<System::Collections::Generic::List<RectTransform>>& children = get_rectChildren();
    const bool* const useScale = axis == 0 ? &m_ChildScaleWidth : &m_ChildScaleHeight;
    // Children of stated sizes go to the rectangles in native batches (PlaceStatedChildren); the rest,
    // from the first child it leaves, one by one.
    RectTransform::AxisPlacement last{};
    if (alongOtherAxis)
    {
        const float innerSize = size - static_cast<float>(PaddingAlong(axis));
        int32_t first = 0;
        if (controlSize)
        {
            AcrossPlacement across{size, innerSize, axis, forceExpand};
            const MeasuredFrom measuredFrom{BitsOf(size), BitsOf(innerSize), forceExpand ? 1u : 0u, 0u, 0u};
            first = PlaceStatedChildren(
                axis, StatedPlacement{&MeasureAcross, &MeasureAcrossRun, &across, nullptr, useScale, true, measuredFrom}, 0,
                last);
        }
        for (int32_t i = first; i < children->Count(); ++i)
        {
            const Ref<RectTransform>& child = (*children)[i];
            float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
            ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
            const float scaleFactor = ScaleOf(child, axis);
            const float requiredSpace = RequiredSpaceAcross(min, preferred, flexible, size, innerSize);
            const float startOffset = StartOffsetIn(axis, requiredSpace * scaleFactor, size);
            if (controlSize)
                PlaceChild(child, axis, startOffset, requiredSpace, scaleFactor);
            else
                SetChildAlongAxisWithScale(
                    child, axis, startOffset + (requiredSpace - Along(child->get_sizeDelta(), axis)) * alignment,
                    scaleFactor);
        }
        return;
    }
    float pos = static_cast<float>(PaddingStart(axis));
    float itemFlexibleMultiplier = 0.0f;
    const float surplusSpace = size - GetTotalPreferredSize(axis);
    if (surplusSpace > 0.0f)
    {
        if (GetTotalFlexibleSize(axis) == 0.0f)
            pos = StartOffsetIn(axis, GetTotalPreferredSize(axis) - static_cast<float>(PaddingAlong(axis)), size);
        else if (GetTotalFlexibleSize(axis) > 0.0f)
            itemFlexibleMultiplier = surplusSpace / GetTotalFlexibleSize(axis);
    }
    float minMaxLerp = 0.0f;
    if (GetTotalMinSize(axis) != GetTotalPreferredSize(axis))
        minMaxLerp = Mathf::Clamp01((size - GetTotalMinSize(axis)) / (GetTotalPreferredSize(axis) - GetTotalMinSize(axis)));
    int32_t first = 0;
    if (controlSize)
    {
        AlongPlacement along{pos, minMaxLerp, itemFlexibleMultiplier, &m_Spacing, axis, forceExpand};
        // The spacing's bits too: the inputs compare it as a number, and -0 places as 0 does not.
        const MeasuredFrom measuredFrom{BitsOf(pos), BitsOf(minMaxLerp), BitsOf(itemFlexibleMultiplier),
                                        BitsOf(m_Spacing), forceExpand ? 1u : 0u};
        first = PlaceStatedChildren(
            axis, StatedPlacement{&MeasureAlong, &MeasureAlongRun, &along, &m_Spacing, useScale, true, measuredFrom}, 0,
            last);
        if (first > 0)
            pos = last.position + (last.size * last.scaleFactor + m_Spacing);
    }
    for (int32_t i = first; i < children->Count(); ++i)
    {
        const Ref<RectTransform>& child = (*children)[i];
        float min = 0.0f, preferred = 0.0f, flexible = 0.0f;
        ChildSizesAt(i, child, axis, controlSize, forceExpand, min, preferred, flexible);
        const float scaleFactor = ScaleOf(child, axis);
        float childSize = Mathf::Lerp(min, preferred, minMaxLerp);
        childSize += flexible * itemFlexibleMultiplier;
        if (controlSize)
            PlaceChild(child, axis, pos, childSize, scaleFactor);
        else
            SetChildAlongAxisWithScale(child, axis, pos + (childSize - Along(child->get_sizeDelta(), axis)) * alignment,
                                       scaleFactor);
        pos += childSize * scaleFactor + m_Spacing;
    }
}

void HorizontalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, false);
}

void VerticalLayoutGroup::CalculateLayoutInputHorizontal()
{
    LayoutGroup::CalculateLayoutInputHorizontal();
    CalcAlongAxis(0, true);
}

} // namespace QuarnEngine::UI
