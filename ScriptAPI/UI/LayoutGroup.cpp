#include "ScriptAPI/UI/LayoutGroup.h"
#include "ScriptAPI/UI/LayoutGroupInternal.h"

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

void SetComponent(Vector2& value, int32_t axis, float component)
{
    (axis == 0 ? value.x : value.y) = component;
}

bool SameBits(float a, float b)
{
    return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b);
}

// The same rectangle and the same bits of each number (a placement computed again from the same
// inputs; -0 and 0 differ, so such a change is placed).
bool SamePlacement(const RectTransform::AxisPlacement& a, const RectTransform::AxisPlacement& b)
{
    return a.rect == b.rect && std::bit_cast<uint32_t>(a.position) == std::bit_cast<uint32_t>(b.position) &&
           std::bit_cast<uint32_t>(a.size) == std::bit_cast<uint32_t>(b.size) &&
           std::bit_cast<uint32_t>(a.scaleFactor) == std::bit_cast<uint32_t>(b.scaleFactor);
}

// Whether the list's items from `begin` to `end` (within its count) are `rectAt(i)` for each index i:
// compared without an early exit, so that the walk goes over the items at full width.
template <class RectAt>
bool ItemsMatch(const System::Collections::Generic::List<RectTransform>& list, int32_t begin, int32_t end,
                const RectAt& rectAt)
{
    if (begin >= end)
        return true;
    const Ref<RectTransform>* const items = list.ItemsArray()->Data();
    uintptr_t differ = 0;
    for (int32_t i = begin; i < end; ++i)
        differ |= reinterpret_cast<uintptr_t>(items[i].Get()) ^ reinterpret_cast<uintptr_t>(rectAt(i));
    return differ == 0;
}

// The rectangles side by side from `rects[begin]`.
bool ItemsAre(const System::Collections::Generic::List<RectTransform>& list, const RectTransform* const* rects,
              int32_t begin, int32_t end)
{
    return ItemsMatch(list, begin, end, [rects](int32_t i) { return rects[i]; });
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
    if (!ListHoldsChildRects())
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
    m_ListMatch.valid = false;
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
        keepable =
            keepable && (child->onlyStatedSizes ||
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
    if (!m_ChildrenAllStated || m_ChildNodesGeneration != LayoutComponents::Generation())
        return false;
    return ListHoldsChildRects();
}

bool LayoutGroup::ListHoldsChildRects()
{
    const System::Collections::Generic::List<RectTransform>& list = *m_RectChildren;
    const int32_t count = list.Count();
    if (count != static_cast<int32_t>(m_ChildRects.size()))
        return false;
    if (m_ListMatch.valid && m_ListMatch.version == list.Version() && m_ListMatch.items == list.ItemsArray().Get())
        return true;
    if (!ItemsAre(list, m_ChildRects.data(), 0, count))
        return false;
    m_ListMatch = ListMatch{list.Version(), list.ItemsArray().Get(), true};
    return true;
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
        if (wholePass && !placedAny && how.subtreeFolded && measurableFromKept && previous.valid && previous.fromKept &&
            m_PlacedPasses.chained && m_PlacedPasses.changesAfter == RectLayoutChanges::Count() &&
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
            how.measureRun(how.context, *this, kept + from, m_ChildRects.data() + from,
                           placedAny ? &lastPlaced : nullptr, m_Placements.data(),
                           static_cast<int32_t>(m_Placements.size()));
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
            const RectTransform::AxisPlacement* const batch = m_Placements.data();
            if (!ItemsMatch(*children, from + done, from + count,
                            [batch, from](int32_t i) { return batch[i - from].rect; }))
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
    return StartOffsetIn(axis, requiredSpaceWithoutPadding,
                         LayoutGroupDetail::Along(get_rectTransform()->get_rect().get_size(), axis));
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
    SetChildAlongAxisWithScale(rect, axis, pos, LayoutGroupDetail::Along(rect->get_sizeDelta(), axis), scaleFactor);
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
} // namespace QuarnEngine::UI
