#pragma once
// An index of half-open intervals [start, end) answering which items are active at a time. Items are
// added in any order; the first query after an addition rebuilds the tree. Each node keeps the entries
// that straddle its split point and hands the ones wholly before or after it to its low and high child;
// ranges of fewer than ten entries are not split further. A parent always has a smaller node index than
// its children (node 0 is the root). Entries are never removed. Main thread.
#include "StandIns/ScriptRuntime/List.h"
#include "StandIns/ScriptRuntime/Ref.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

namespace QuarnEngine::UI
{
// What an item of the tree offers: its interval, in the owner's integer time units.
class IntervalItem
{
    SCRIPT_INTERFACE(IntervalItem)

public:
    virtual int64_t get_rangeStart() = 0;
    virtual int64_t get_rangeEnd() = 0;
};

// T: a script class implementing IntervalItem.
template <class T> class CenteredIntervalTree
{
public:
    struct Entry
    {
        int64_t rangeStart = 0;
        int64_t rangeEnd = 0;
        ScriptRuntime::Ref<T> payload;
    };
    struct Node
    {
        int64_t split = kLeaf;
        int32_t firstEntry = 0;
        int32_t lastEntry = -1;
        int32_t lowChild = -1;
        int32_t highChild = -1;
    };
    // The split value of a leaf.
    static constexpr int64_t kLeaf = std::numeric_limits<int64_t>::max();
    static constexpr int32_t kMinimumSplitSize = 10;

    // A null item is ignored; the interval is read once, now.
    void Add(const ScriptRuntime::Ref<T>& item)
    {
        if (item.IsNull())
            return;
        m_Entries.push_back(Entry{item->get_rangeStart(), item->get_rangeEnd(), item});
        m_NeedsBuild = true;
    }

    // Appends every item with start <= time < end, a node's own entries before its children's, the low
    // subtree before the high one.
    void CollectAt(int64_t time, System::Collections::Generic::List<T>& results)
    {
        if (m_Entries.empty())
            return;
        if (m_NeedsBuild)
        {
            BuildNodes();
            m_NeedsBuild = false;
        }
        if (!m_Nodes.empty())
            Query(0, time, results);
    }

    bool get_needsBuild() const { return m_NeedsBuild; }
    void set_needsBuild(bool value) { m_NeedsBuild = value; }

    void BuildNodes()
    {
        m_Nodes.clear();
        m_Nodes.reserve(m_Entries.capacity());
        if (!m_Entries.empty())
            BuildRange(0, static_cast<int32_t>(m_Entries.size()) - 1);
    }

    const std::vector<Node>& GetNodes() const { return m_Nodes; }
    int32_t GetEntryCount() const { return static_cast<int32_t>(m_Entries.size()); }

private:
    void Query(int32_t nodeIndex, int64_t time, System::Collections::Generic::List<T>& results) const
    {
        const Node& node = m_Nodes[static_cast<size_t>(nodeIndex)];
        for (int32_t i = node.firstEntry; i <= node.lastEntry; ++i)
        {
            const Entry& entry = m_Entries[static_cast<size_t>(i)];
            if (entry.rangeStart <= time && time < entry.rangeEnd)
                results.Add(entry.payload);
        }
        if (node.split == kLeaf)
            return;
        // A time equal to the split is in no child: the low child's entries end at or before it, the
        // high child's start after it.
        if (node.lowChild != -1 && time < node.split)
            Query(node.lowChild, time, results);
        if (node.highChild != -1 && time > node.split)
            Query(node.highChild, time, results);
    }

    int32_t BuildRange(int32_t start, int32_t end)
    {
        if (end - start + 1 < kMinimumSplitSize)
        {
            m_Nodes.push_back(Node{kLeaf, start, end, -1, -1});
            return static_cast<int32_t>(m_Nodes.size()) - 1;
        }
        int64_t min = std::numeric_limits<int64_t>::max();
        int64_t max = std::numeric_limits<int64_t>::min();
        for (int32_t i = start; i <= end; ++i)
        {
            min = std::min(min, EntryAt(i).rangeStart);
            max = std::max(max, EntryAt(i).rangeEnd);
        }
        // Summed wide, so that ranges near the 64-bit limits do not overflow.
        const int64_t split = static_cast<int64_t>((static_cast<__int128>(min) + max) / 2);

        // Entries ending before the split to the front.
        int32_t x = start;
        int32_t y = end;
        for (;;)
        {
            while (x <= end && EntryAt(x).rangeEnd < split)
                ++x;
            while (y >= start && EntryAt(y).rangeEnd >= split)
                --y;
            if (x > y)
                break;
            std::swap(EntryAt(x), EntryAt(y));
        }
        const int32_t firstEntry = x;
        // Entries starting after the split to the back.
        y = end;
        for (;;)
        {
            while (x <= end && EntryAt(x).rangeStart <= split)
                ++x;
            while (y >= start && EntryAt(y).rangeStart > split)
                --y;
            if (x > y)
                break;
            std::swap(EntryAt(x), EntryAt(y));
        }
        const int32_t lastEntry = y;
        // Inverted intervals (end before start) can all fall to one side of the split: splitting again
        // would never end, so the range stays one leaf.
        if (firstEntry > end || lastEntry < start)
        {
            m_Nodes.push_back(Node{kLeaf, start, end, -1, -1});
            return static_cast<int32_t>(m_Nodes.size()) - 1;
        }

        const int32_t index = static_cast<int32_t>(m_Nodes.size());
        m_Nodes.push_back(Node{});
        const int32_t lowChild = start < firstEntry ? BuildRange(start, firstEntry - 1) : -1;
        const int32_t highChild = lastEntry < end ? BuildRange(lastEntry + 1, end) : -1;
        m_Nodes[static_cast<size_t>(index)] = Node{split, firstEntry, lastEntry, lowChild, highChild};
        return index;
    }

    Entry& EntryAt(int32_t index) { return m_Entries[static_cast<size_t>(index)]; }

    std::vector<Entry> m_Entries;
    std::vector<Node> m_Nodes;
    bool m_NeedsBuild = false;
};
} // namespace QuarnEngine::UI
