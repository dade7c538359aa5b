// The render-loop sorts: the five orders key by key, the introsort against a stable sort, its
// worst-case inputs and its small-range path, and the sort job behind its fence.
#include "Runtime/Camera/RenderLoops/RenderLoopSort.h"
#include "Runtime/Camera/RenderLoops/Tests/RenderLoopTestSupport.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Jobs/Jobs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace
{
// Two objects of two nodes, equal in every key, object 0 before object 1 only by index.
struct Pair
{
    RenderObjectData objects[2];
    RenderNode nodes[2];
    // Each entry is an object index followed by pass flags, so the two entries differ in their
    // index alone until a case changes them.
    ForwardPassEntry entries[2] = {{0, 0}, {1, 0}};
    MotionVectorRecord motion[2] = {{0}, {1}};
    ReplacementRecord replacement[2] = {};
    DepthRecord depth[2] = {};
    // Points into this same Pair, so a copied Pair would still read the original's objects and
    // nodes. CheckOrder builds one in place and hands it on by reference.
    RenderLoopSortContext context;

    Pair()
    {
        // Zeroing the raw bytes makes the keys of both objects equal, so a case's own change is
        // what decides. The cast to void* keeps compilers quiet about memset on a class type.
        std::memset(static_cast<void*>(objects), 0, sizeof(objects));
        std::memset(static_cast<void*>(nodes), 0, sizeof(nodes));
        for (uint32_t i = 0; i < 2; ++i)
        {
            objects[i].nodeIndex = i;
            // Zero would not do here: the ungrouped state is the kNoSortingGroup word, and the
            // transparent order puts a grouped object before an ungrouped one.
            objects[i].sortingGroup = kNoSortingGroup;
            objects[i].materialIndex = 0;
        }
        context.objects = objects;
        context.nodes = nodes;
    }
    RenderObjectData& A() { return objects[0]; }
    RenderObjectData& B() { return objects[1]; }
    RenderNode& NA() { return nodes[0]; }
    RenderNode& NB() { return nodes[1]; }
};

enum class First
{
    A,
    B,
};

struct OrderCase
{
    std::string name;
    // Runs on a fresh Pair, so a case starts from equal keys and cannot see the changes of the
    // case before it.
    std::function<void(Pair&)> change;
    // The expected winner. Most cases favour B, because the object index would pick A if the key
    // under test were ignored.
    First first;
    bool distanceSort = false;
};

// The cases the opaque and transparent orders decide alike.
const OrderCase kAllEqualByIndex{"all equal: object index", [](Pair&) {}, First::A};
// B has the higher object index, so it can win here only through the first-pass bit.
const OrderCase kFirstPassFirst{
    "first pass before others", [](Pair& p) { p.entries[1].passFlags = kForwardFirstPassBit; }, First::B};
const OrderCase kStaticBatchMemberFirst{
    "a static batch member first", [](Pair& p) { p.NB().staticBatchSubMeshCount = 1; }, First::B};
const OrderCase kMaterialKey{"material key",
                             [](Pair& p)
                             {
                                 p.A().materialKey = 2;
                                 p.B().materialKey = 1;
                             },
                             First::B};
// Pass 1 on A against pass 0 on B: the lower pass goes first, against the object index.
const OrderCase kPassIndex{"pass index", [](Pair& p) { p.entries[0].passFlags = 1; }, First::B};

// Less is named by the caller, which lets a lambda convert to the std::function parameter, while
// Record is deduced from the member pointer that selects the array of Pair to compare. makeLess
// receives the Pair because some orders keep a pointer to its context.
template <class Less, class Record>
void CheckOrder(const std::vector<OrderCase>& cases, std::function<Less(Pair&)> makeLess, Record (Pair::*records)[2])
{
    for (const OrderCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Pair pair;
        pair.context.distanceSort = c.distanceSort;
        c.change(pair);
        const Less less = makeLess(pair);
        const Record& a = (pair.*records)[0];
        const Record& b = (pair.*records)[1];
        // Asking both ways round demands a strict winner. Two equivalent records answer false
        // twice and so fail one of the checks whichever side is expected.
        EXPECT_EQ(less(a, b), c.first == First::A);
        EXPECT_EQ(less(b, a), c.first == First::B);
    }
}
} // namespace

class RenderLoopOrderTest : public RenderLoopTest
{
protected:
    struct ShaderPair
    {
        Shader* low;
        Shader* high;
    };
    // Two shaders, the lower instance ID first.
    ShaderPair MakeShaderPair()
    {
        // The two shaders have the same single sub-shader, so they differ in name and instance ID.
        // The IDs are compared below because creation order is not relied on to give the lower one
        // first.
        Shader* low = MakeShader("Test/Low", {{"Geometry", nullptr}});
        Shader* high = MakeShader("Test/High", {{"Geometry", nullptr}});
        if (high->GetInstanceID() < low->GetInstanceID())
            std::swap(low, high);
        return {low, high};
    }
};

TEST_F(RenderLoopOrderTest, ForwardOpaqueOrderKeyByKey)
{
    const ShaderPair shaders = MakeShaderPair();
    const std::vector<OrderCase> cases = {
        kAllEqualByIndex,
        {"sorting key",
         [](Pair& p)
         {
             // B wins with 1 against 2 although its queue of 3000 is worse than A's 0, which shows
             // that the sorting key outranks the queue.
             p.A().sortingKey = 2;
             p.B().sortingKey = 1;
             p.B().queue = 3000;
         },
         First::B},
        {"queue",
         [](Pair& p)
         {
             // B's material key of 9 would lose to A's 0, so a B result means the queue was
             // compared first.
             p.A().queue = 2001;
             p.B().queue = 2000;
             p.B().materialKey = 9;
         },
         First::B},
        kFirstPassFirst,
        {"distance bucket, near first, when distance sorting",
         [](Pair& p)
         {
             // Sort distances are negative in front of the camera, so the larger value is the
             // nearer one: -1 beats -1000000. A's instancing key of 5 would win if it were
             // compared before the bucket.
             p.A().sortDistance = -1.0e6f;
             p.B().sortDistance = -1.0f;
             p.A().instancingKey = 5;
         },
         First::B, true},
        {"without distance sorting the instancing key (descending) comes before distance",
         [](Pair& p)
         {
             // The same numbers as the case before, but with distanceSort left false the result
             // flips: A's instancing key 5 beats 0 before the distance is looked at.
             p.A().sortDistance = -1.0e6f;
             p.B().sortDistance = -1.0f;
             p.A().instancingKey = 5;
         },
         First::A},
        kStaticBatchMemberFirst,
        {"two batch members by material key",
         [](Pair& p)
         {
             // Both nodes must be batch members, otherwise the member-first rule would decide
             // before the material key is reached.
             p.NA().staticBatchSubMeshCount = p.NB().staticBatchSubMeshCount = 1;
             p.A().materialKey = 2;
             p.B().materialKey = 1;
         },
         First::B},
        {"two batch members by mesh, signed",
         [](Pair& p)
         {
             p.NA().staticBatchSubMeshCount = p.NB().staticBatchSubMeshCount = 1;
             p.NA().meshWord = 1;
             // Read as signed, 0xFFFFFFFF is -1 and sorts before 1. An unsigned comparison would
             // put A first.
             p.NB().meshWord = 0xFFFFFFFFu;
         },
         First::B},
        {"two batch members by first sub-mesh",
         [](Pair& p)
         {
             p.NA().staticBatchSubMeshCount = p.NB().staticBatchSubMeshCount = 1;
             p.NA().staticBatchFirstSubMesh = 4;
             p.NB().staticBatchFirstSubMesh = 3;
         },
         First::B},
        {"lightmap indices",
         [](Pair& p)
         {
             p.NA().lightmapIndex = 2;
             p.NB().lightmapIndex = 1;
         },
         First::B},
        {"shader",
         [&](Pair& p)
         {
             // A gets the shader with the higher instance ID, and B a material key that would
             // lose, 5 against 0. B therefore wins by shader, ahead of the material key.
             p.A().shader = shaders.high;
             p.B().shader = shaders.low;
             p.B().materialKey = 5;
         },
         First::B},
        kMaterialKey,
        kPassIndex,
        {"instancing key descending", [](Pair& p) { p.B().instancingKey = 1; }, First::B},
        {"distance descending, nearer first",
         [](Pair& p)
         {
             // Distance sorting is off and the instancing keys are equal, so the plain distance
             // decides: -1 is greater than -5, and B is nearer.
             p.A().sortDistance = -5.0f;
             p.B().sortDistance = -1.0f;
         },
         First::B},
        {"tie value descending", [](Pair& p) { p.NB().tieValue = 1; }, First::B},
    };
    CheckOrder<ForwardOpaqueLess>(
        cases, [](Pair& p) { return ForwardOpaqueLess{&p.context}; }, &Pair::entries);
}

TEST_F(RenderLoopOrderTest, ForwardTransparentOrderKeyByKey)
{
    const ShaderPair shaders = MakeShaderPair();
    const std::vector<OrderCase> cases = {
        kAllEqualByIndex,
        {"sorting key",
         [](Pair& p)
         {
             p.A().sortingKey = 2;
             p.B().sortingKey = 1;
         },
         First::B},
        {"queue",
         [](Pair& p)
         {
             // Here distance sorts ascending, so B's 5 would lose to A's 0. B still goes first
             // because queue 3000 comes before 3001.
             p.A().queue = 3001;
             p.B().queue = 3000;
             p.B().sortDistance = 5.0f;
         },
         First::B},
        {"farther first",
         [](Pair& p)
         {
             // The reverse of the opaque order: -5 sorts before -1, so the farther object is drawn
             // first and nearer ones can blend over it.
             p.A().sortDistance = -1.0f;
             p.B().sortDistance = -5.0f;
         },
         First::B},
        {"sorting groups by word",
         [](Pair& p)
         {
             p.A().sortingGroup = 0x2000;
             p.B().sortingGroup = 0x1000;
         },
         First::B},
        {"a grouped object before an ungrouped one",
         [](Pair& p)
         {
             // A keeps kNoSortingGroup from the Pair constructor, so this sets a grouped object
             // against an ungrouped one with equal distances.
             p.B().sortingGroup = 0x1000;
             p.NA().tieValue = 0;
         },
         First::B},
        {"two ungrouped words do not decide", [](Pair& p) { p.A().sortingGroup = kNoSortingGroup + 1; }, First::A},
        {"tie value ascending",
         [](Pair& p)
         {
             // The lower value wins, 1 before 2, whereas the opaque and motion vector orders put
             // the higher tie value first.
             p.NA().tieValue = 2;
             p.NB().tieValue = 1;
         },
         First::B},
        {"one node's slots by slot, not by material",
         [](Pair& p)
         {
             // Pointing B at node 0 makes the two objects slots of one node. Slot 0 then precedes
             // slot 2, although B's material key 2 would lose to A's 1.
             p.B().nodeIndex = 0;
             p.A().materialIndex = 2;
             p.A().materialKey = 1;
             p.B().materialKey = 2;
         },
         First::B},
        kFirstPassFirst,
        kStaticBatchMemberFirst,
        {"lightmap indices", [](Pair& p) { p.NA().realtimeLightmapIndex = 1; }, First::B},
        {"shader",
         [&](Pair& p)
         {
             // With distances, groups and tie values equal, the lower instance ID on B decides
             // against the object index.
             p.A().shader = shaders.high;
             p.B().shader = shaders.low;
         },
         First::B},
        kMaterialKey,
        kPassIndex,
        {"instancing key does not decide", [](Pair& p) { p.B().instancingKey = 1; }, First::A},
    };
    CheckOrder<ForwardTransparentLess>(
        cases, [](Pair& p) { return ForwardTransparentLess{&p.context}; }, &Pair::entries);
}

// These orders need no shader objects, so this is a plain test without the render loop fixture.
TEST(RenderLoopSortOrders, MotionReplacementAndDepthOrdersKeyByKey)
{
    const std::vector<OrderCase> motion = {
        {"all equal: object index", [](Pair&) {}, First::A},
        {"sorting key", [](Pair& p) { p.A().sortingKey = 1; }, First::B},
        {"queue", [](Pair& p) { p.A().queue = 1; }, First::B},
        {"distance bucket, near first",
         [](Pair& p)
         {
             // distanceSort stays false for this case, so the motion order has to use the distance
             // bucket without being told to. The bucket also has to come before A's instancing key
             // of 9, which would otherwise win.
             p.A().sortDistance = -1.0e6f;
             p.A().instancingKey = 9;
         },
         First::B},
        {"instancing key descending", [](Pair& p) { p.B().instancingKey = 1; }, First::B},
        {"distance descending",
         [](Pair& p)
         {
             p.A().sortDistance = -3.0f;
             p.B().sortDistance = -2.0f;
         },
         First::B},
        {"tie value descending", [](Pair& p) { p.NB().tieValue = 1; }, First::B},
    };
    CheckOrder<MotionVectorLess>(
        motion, [](Pair& p) { return MotionVectorLess{&p.context}; }, &Pair::motion);

    // The first entry cannot go through CheckOrder, which insists on a winner, and replacement
    // records have no index to fall back on. It is skipped below and equality is checked by hand.
    const std::vector<OrderCase> replacement = {
        {"all equal: neither first", [](Pair&) {}, First::A},
        {"sorting key", [](Pair& p) { p.replacement[0].m_SortingKey = 1; }, First::B},
        {"sort key",
         [](Pair& p)
         {
             p.replacement[0].m_SortKey = 1;
             p.replacement[1].m_TieValue = 0;
         },
         First::B},
        {"tie value descending", [](Pair& p) { p.replacement[1].m_TieValue = 1; }, First::B},
    };
    // Equal replacement records: neither goes first.
    Pair equal;
    EXPECT_FALSE(ReplacementLess()(equal.replacement[0], equal.replacement[1]));
    EXPECT_FALSE(ReplacementLess()(equal.replacement[1], equal.replacement[0]));
    // The braces build a new vector from the iterator range, leaving out the all-equal entry.
    CheckOrder<ReplacementLess>(
        {replacement.begin() + 1, replacement.end()}, [](Pair&) { return ReplacementLess(); }, &Pair::replacement);

    const std::vector<OrderCase> depth = {
        {"sort key", [](Pair& p) { p.depth[0].m_SortKey = 1; }, First::B},
        {"sort key, all 64 bits",
         [](Pair& p)
         {
             // The first key is bit 56 alone and the second has its set bits below that, so the
             // second is smaller. A comparison cut to the low 32 bits would see 0 against
             // 0xFFFFFFFF and choose A.
             p.depth[0].m_SortKey = uint64_t{1} << 56;
             p.depth[1].m_SortKey = 0xFFFFFFFFFFFFFFull;
         },
         First::B},
        {"material index", [](Pair& p) { p.depth[0].m_MaterialIndex = 1; }, First::B},
        {"material index after sort key",
         [](Pair& p)
         {
             // A's material index 1 would lose to 0, but its sort key 0 beats 1, so the material
             // index counts only between equal sort keys.
             p.depth[0].m_MaterialIndex = 1;
             p.depth[1].m_SortKey = 1;
         },
         First::A},
    };
    CheckOrder<DepthLess>(
        depth, [](Pair&) { return DepthLess(); }, &Pair::depth);
}

namespace
{
// Seeded records with few distinct values per key, so every rule of an order is reached.
struct SortFixture
{
    std::vector<RenderObjectData> objects;
    std::vector<RenderNode> nodes;
    // Holds pointers into the two vectors above, so the fixture has to outlive every comparator
    // built on it.
    RenderLoopSortContext context;

    // uniqueNodes: one node per object. The transparent order compares two slots of one node by slot
    // and other pairs by material, which is no consistent order over records sharing nodes.
    SortFixture(size_t count, uint32_t seed, bool uniqueNodes = false) : objects(count), nodes(count)
    {
        std::mt19937 random(seed);
        // A plain remainder of the mt19937 output gives the same records with every standard
        // library, which uniform_int_distribution does not promise.
        auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
        std::memset(static_cast<void*>(nodes.data()), 0, sizeof(RenderNode) * count);
        for (size_t i = 0; i < count; ++i)
        {
            RenderObjectData& o = objects[i];
            std::memset(static_cast<void*>(&o), 0, sizeof(o));
            // About half the objects use their own node and the rest a random one, so nodes get
            // shared. With uniqueNodes the short circuit skips these draws, so the later keys
            // differ from those of a shared-node fixture with the same seed.
            o.nodeIndex = static_cast<uint32_t>(uniqueNodes || pick(2) == 0 ? i : pick(static_cast<uint32_t>(count)));
            o.sortingKey = pick(3);
            o.queue = static_cast<int16_t>(2000 + pick(3));
            o.materialKey = pick(4);
            o.materialIndex = static_cast<uint16_t>(pick(3) << 1);
            o.instancingKey = pick(3);
            // Gives 0, -100, -200, -300 or -400, so many records tie on distance and fall through
            // to later keys.
            o.sortDistance = -static_cast<float>(pick(5)) * 100.0f;
            // Half the objects are ungrouped; the others get the word 0, 0x1000 or 0x2000.
            o.sortingGroup = pick(2) == 0 ? kNoSortingGroup : pick(3) << 12;
            RenderNode& n = nodes[i];
            n.tieValue = static_cast<uint16_t>(pick(3));
            n.staticBatchSubMeshCount = static_cast<uint16_t>(pick(4) == 0 ? 1 : 0);
            n.meshWord = pick(3);
            n.lightmapIndex = static_cast<uint16_t>(pick(2));
        }
        context.objects = objects.data();
        context.nodes = nodes.data();
    }
};

// The introsort's result position by position equal (under the order) to a stable sort's, and a
// permutation of the input.
template <class Record, class Less> void ExpectSortedLikeStableSort(std::vector<Record> records, Less less)
{
    // The original position travels with the record but is hidden from the comparator, so it can
    // prove afterwards that no record was lost or doubled.
    std::vector<std::pair<Record, size_t>> indexed;
    for (size_t i = 0; i < records.size(); ++i)
        indexed.emplace_back(records[i], i);
    auto stable = indexed;
    std::stable_sort(stable.begin(), stable.end(),
                     [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    // The third argument is the partitioning budget; the element count is generous enough for
    // ordinary input.
    qsort_internal(indexed.data(), indexed.data() + indexed.size(), static_cast<ptrdiff_t>(indexed.size()),
                   [&](const auto& a, const auto& b) { return less(a.first, b.first); });
    std::vector<bool> seen(records.size(), false);
    size_t mismatches = 0;
    for (size_t i = 0; i < indexed.size(); ++i)
    {
        // The introsort need not keep equal records in input order, so positions are compared
        // under the order and not by original index. Neither record going before the other counts
        // as a match.
        if (less(indexed[i].first, stable[i].first) || less(stable[i].first, indexed[i].first))
            ++mismatches;
        // As many distinct indices as positions means a permutation; a repeat would mean that
        // another record was overwritten.
        ASSERT_FALSE(seen[indexed[i].second]);
        seen[indexed[i].second] = true;
    }
    // Counting first gives one failure with a total instead of one message for each wrong
    // position.
    EXPECT_EQ(mismatches, 0u);
}
} // namespace

TEST(RenderLoopIntrosort, EveryOrderSortsTenThousandRecordsLikeAStableSort)
{
    constexpr size_t kCount = 10000;
    const SortFixture fixture(kCount, 1234u);
    std::vector<ForwardPassEntry> entries(kCount);
    std::vector<MotionVectorRecord> motion(kCount);
    std::vector<ReplacementRecord> replacement(kCount);
    std::vector<DepthRecord> depth(kCount);
    std::mt19937 random(99u);
    for (uint32_t i = 0; i < kCount; ++i)
    {
        // The object index runs through the whole fixture, and the flags combine a pass of 0 to 2
        // with the first-pass bit on about half the entries.
        entries[i] =
            ForwardPassEntry{i, static_cast<uint32_t>(random() % 3) | (random() % 2 ? kForwardFirstPassBit : 0)};
        motion[i] = MotionVectorRecord{i};
        replacement[i].m_SortingKey = static_cast<uint32_t>(random() % 4);
        // Fifty distinct keys placed from bit 40 upwards: a comparison of the low 32 bits would
        // find them all equal and fail the check.
        replacement[i].m_SortKey = static_cast<uint64_t>(random() % 50) << 40;
        replacement[i].m_TieValue = static_cast<uint16_t>(random() % 7);
        replacement[i].m_NodeIndex = static_cast<int32_t>(i);
        depth[i].m_SortKey = static_cast<uint64_t>(random() % 40) << 40;
        depth[i].m_MaterialIndex = static_cast<int32_t>(random() % 5);
        depth[i].m_NodeIndex = static_cast<int32_t>(i);
    }
    for (bool distance : {false, true})
    {
        // The comparator keeps a pointer to this copy, which lives until the end of the iteration.
        // The shared fixture stays const.
        RenderLoopSortContext context = fixture.context;
        context.distanceSort = distance;
        SCOPED_TRACE(distance ? "opaque, distance sorting" : "opaque");
        ExpectSortedLikeStableSort(entries, ForwardOpaqueLess{&context});
    }
    {
        SCOPED_TRACE("transparent");
        // This order is consistent only when no two objects share a node, so it gets its own
        // fixture of the same size, and the entries' indices stay valid.
        const SortFixture own(kCount, 1234u, true);
        ExpectSortedLikeStableSort(entries, ForwardTransparentLess{&own.context});
    }
    {
        SCOPED_TRACE("motion vectors");
        ExpectSortedLikeStableSort(motion, MotionVectorLess{&fixture.context});
    }
    {
        SCOPED_TRACE("replacement");
        ExpectSortedLikeStableSort(replacement, ReplacementLess());
    }
    {
        SCOPED_TRACE("depth");
        ExpectSortedLikeStableSort(depth, DepthLess());
    }
}

TEST(RenderLoopIntrosort, WorstCaseInputsCostAtMostTwiceARandomInputsComparisons)
{
    constexpr int kCount = 20000;
    // Takes the values by copy, so the inputs stay unsorted for their own run. The sorted check
    // inside keeps a cheap but wrong result from passing.
    auto comparisons = [](std::vector<int> values)
    {
        size_t count = 0;
        qsort_internal(values.data(), values.data() + values.size(), static_cast<ptrdiff_t>(values.size()),
                       [&](int a, int b)
                       {
                           ++count;
                           return a < b;
                       });
        EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
        return count;
    };
    std::vector<int> sorted(kCount);
    std::iota(sorted.begin(), sorted.end(), 0);
    std::vector<int> shuffled = sorted;
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7u));
    std::vector<int> reversed(sorted.rbegin(), sorted.rend());
    std::vector<int> organPipe(kCount);
    // Climbs from 0 to 9999 and falls back to 0: index 9999 and index 10000 both hold 9999.
    for (int i = 0; i < kCount; ++i)
        organPipe[i] = i < kCount / 2 ? i : kCount - 1 - i;
    std::vector<int> equal(kCount, 3);
    const size_t random = comparisons(shuffled);
    for (const auto& [name, input] : {std::pair{"sorted", sorted}, std::pair{"reversed", reversed},
                                      std::pair{"organ pipe", organPipe}, std::pair{"all equal", equal}})
    {
        SCOPED_TRACE(name);
        // A quadratic sort of 20000 values would need around 200 million comparisons, while n log2
        // n is about 286000, so a factor of two leaves no room for quadratic behaviour.
        EXPECT_LE(comparisons(input), 2 * random);
    }
}

TEST(RenderLoopIntrosort, UpTo31ElementsAreOnlyInsertionSortedAnd32ArePartitioned)
{
    // On sorted input an insertion sort compares each element once with its left neighbour.
    for (const int count : {2, 17, 31, 32})
    {
        SCOPED_TRACE(count);
        std::vector<int> values(static_cast<size_t>(count));
        std::iota(values.begin(), values.end(), 0);
        int compared = 0;
        qsort_internal(values.data(), values.data() + count, count,
                       [&](int a, int b)
                       {
                           ++compared;
                           return a < b;
                       });
        // Thirty-one sorted elements cost exactly 30 comparisons. At 32, choosing a pivot and
        // partitioning adds to the 31 that an insertion sort alone would need.
        if (count <= 31)
            EXPECT_EQ(compared, count - 1);
        else
            EXPECT_GT(compared, count - 1) << "a partition ran first";
    }
}

TEST(RenderLoopIntrosort, AnExhaustedBudgetFallsBackToHeapSort)
{
    std::vector<int> values(1000);
    std::mt19937 random(5u);
    for (int& v : values)
        v = static_cast<int>(random() % 100);
    // A budget of 1 runs out almost at once for 1000 values, so the fallback has to finish the
    // work. With values from 0 to 99 it also meets many duplicates.
    qsort_internal(values.data(), values.data() + values.size(), 1, [](int a, int b) { return a < b; });
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // A budget of 0 is spent from the start. The input is now ascending and the comparator
    // descending, so the array has to be turned round completely.
    qsort_internal(values.data(), values.data() + values.size(), 0, [](int a, int b) { return b < a; });
    EXPECT_TRUE(std::is_sorted(values.rbegin(), values.rend()));
}

TEST(RenderLoopSortJob, SortsOnAWorkerBehindItsFence)
{
    // The queue has to exist before the job is scheduled and is destroyed only after the fence has
    // been waited on.
    CreateJobQueue("Job", "Worker", 2);
    const SortFixture fixture(3000, 42u);
    std::vector<ForwardPassEntry> entries(3000);
    for (uint32_t i = 0; i < entries.size(); ++i)
        entries[i] = ForwardPassEntry{static_cast<uint32_t>(entries.size()) - 1 - i, 0};
    const ForwardTransparentLess less{&fixture.context};
    // The job works in place on entries and reads the fixture through the comparator's pointer, so
    // both must stay alive and untouched until SyncFence returns.
    JobFence fence = ScheduleSortJob(entries.data(), entries.size(), less);
    EXPECT_TRUE(fence.HasJob());
    SyncFence(fence);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(), less));
    DestroyJobQueue();
}
