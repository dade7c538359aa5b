// Sequence picks and tests, the weighted random list, the grid's shapes and resizes, and the small
// collections: bounded queue, value-source map, list map, keyed list, read-only views and comparers.
#include "Libraries/StandardScripts/Collections/BoundedQueue.h"
#include "Libraries/StandardScripts/Collections/CollectionUtility.h"
#include "Libraries/StandardScripts/Collections/EqualityComparers.h"
#include "Libraries/StandardScripts/Collections/Grid.h"
#include "Libraries/StandardScripts/Collections/KeyedEntryList.h"
#include "Libraries/StandardScripts/Collections/ListMap.h"
#include "Libraries/StandardScripts/Collections/ReadOnlyCollectionView.h"
#include "Libraries/StandardScripts/Collections/ReadOnlyDictionary.h"
#include "Libraries/StandardScripts/Collections/WeightedRandomList.h"
#include "Libraries/StandardScripts/Tests/EqualityTestScripts.h"
#include "Libraries/StandardScripts/Tests/StandardScriptsFixture.h"
#include "Libraries/StandardScripts/Utilities/CollectionExtensions.h"
#include "Libraries/StandardScripts/Utilities/TypeFactory.h"
#include "Libraries/StandardScripts/Utilities/ValueSourceExtensions.h"

#include <set>
#include <vector>

namespace StandardScriptsTests
{
using namespace Ostrevan;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::List;
using QuarnEngine::Vector2;
using QuarnEngine::Vector2Int;

using CollectionUtilityTest = StandardScriptsFixture;

namespace CollectionUtilityTestsCpp
{
// Checks the collection helpers and small containers with literal inputs and expected results,
// through free helpers that build lists and strings and copy lists into vectors for whole
// comparison. Where chance is involved, a scripted generator hands out queued doubles, so every
// weighted draw can be worked out by hand, while the tests of coverage use a seeded generator and
// many draws. Most tests carry their objects from one check to the next, so the order of the
// statements within a test matters.
Ref<List<int32_t>> Ints(std::initializer_list<int32_t> values)
{
    Ref<List<int32_t>> list = ScriptRuntime::New<List<int32_t>>();
    for (int32_t v : values)
        list->Add(v);
    return list;
}

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Copies the elements out so that a whole list can be compared in one expectation, with order and
// length included.
template <class T> std::vector<T> Values(const Ref<List<T>>& list)
{
    std::vector<T> out;
    for (const T& v : *list)
        out.push_back(v);
    return out;
}


TEST_F(CollectionUtilityTest, PicksFailOrGiveTheDefaultOnEmptySequencesAndReachEveryElement)
{
    Ref<ScriptedRandom> generator = ScriptRuntime::New<ScriptedRandom>();
    EXPECT_EQ(CollectionUtility::PickRandom(Ints({7}), Ref<System::Random>(generator)), 7);
    EXPECT_THROW(CollectionUtility::PickRandom(Ints({}), Ref<System::Random>(generator)), ScriptRuntime::ManagedException);
    // Taken after the earlier picks, so the later comparison depends on the empty sequence alone
    // and not on how often those picks drew.
    const int drawsBefore = generator->m_Draws;
    EXPECT_TRUE(CollectionUtility::PickRandomOrDefault(ScriptRuntime::New<List<System::String>>(),
                                                       Ref<System::Random>(generator))
                    .IsNull());
    EXPECT_EQ(generator->m_Draws, drawsBefore); // an empty sequence does not draw
    // A single element leaves nothing to choose, yet a missing generator still raises.
    EXPECT_THROW(CollectionUtility::PickRandom(Ints({1}), Ref<System::Random>()), ScriptRuntime::ManagedException);

    Ref<System::Random> seeded = ScriptRuntime::New<System::Random>(12345);
    std::set<int32_t> seen;
    // With a fixed seed the run is repeatable. 200 draws over 4 values make missing one
    // practically impossible, while a pick that never reached the first or last element would fail
    // here.
    for (int i = 0; i < 200; ++i)
        seen.insert(CollectionUtility::PickRandom(Ints({1, 2, 3, 4}), seeded));
    EXPECT_EQ(seen, (std::set<int32_t>{1, 2, 3, 4}));
    // From the elements a predicate accepts, through a set (enumerated, not indexed).
    Ref<HashSet<int32_t>> set = ScriptRuntime::New<HashSet<int32_t>>();
    for (int32_t v : {1, 2, 3, 4, 5, 6})
        set->Add(v);
    Ref<System::Func<bool(int32_t)>> even = System::Func<bool(int32_t)>::FromLambda([](int32_t v) { return v % 2 == 0; });
    std::set<int32_t> evens;
    for (int i = 0; i < 100; ++i)
        evens.insert(CollectionUtility::PickRandomFrom(set, even, seeded));
    EXPECT_EQ(evens, (std::set<int32_t>{2, 4, 6}));
    Ref<System::Func<bool(int32_t)>> none = System::Func<bool(int32_t)>::FromLambda([](int32_t) { return false; });
    EXPECT_THROW(CollectionUtility::PickRandomFrom(set, none, seeded), ScriptRuntime::ManagedException);
    // No element is accepted, so the value type's default, 0, comes back although 0 is not in the
    // set. A caller can't tell this from a real pick of 0.
    EXPECT_EQ(CollectionUtility::PickRandomOrDefaultFrom(set, none, seeded), 0);
    EXPECT_THROW(CollectionUtility::PickRandom(Ref<List<int32_t>>()), ScriptRuntime::ManagedException);
}

TEST_F(CollectionUtilityTest, DuplicatesAllEqualAndIndexOfWalkTheSequenceOnce)
{
    EXPECT_TRUE(CollectionUtility::HasDuplicates(Ints({1, 2, 1})));
    EXPECT_FALSE(CollectionUtility::HasDuplicates(Ints({})));
    EXPECT_FALSE(CollectionUtility::HasDuplicates(Ints({1, 2})));
    try
    {
        CollectionUtility::HasDuplicates(Ref<List<int32_t>>());
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::ArgumentNullException>());
    }
    using IntComparer = System::Collections::Generic::IEqualityComparer<int32_t>;
    EXPECT_THROW(CollectionUtility::HasDuplicates(Ints({1}), Ref<IntComparer>()), ScriptRuntime::ManagedException);
    Ref<List<System::String>> names = ScriptRuntime::New<List<System::String>>();
    names->Add(Text("Deck"));
    names->Add(Text("deck"));
    // The comparer given decides what a duplicate is: with this one, "Deck" and "deck" are
    // different.
    EXPECT_FALSE(CollectionUtility::HasDuplicates(names, Ref<System::Collections::Generic::IEqualityComparer<System::String>>(
                                                             StringEqualityComparer::get_Instance())));

    // Nothing contradicts the value in an empty sequence, so the result is true for any value
    // asked.
    EXPECT_TRUE(CollectionUtility::AllEqual(Ints({}), 9));
    EXPECT_TRUE(CollectionUtility::AllEqual(Ints({3, 3}), 3));
    EXPECT_FALSE(CollectionUtility::AllEqual(Ints({3, 4}), 3));
    Ref<List<System::String>> withNull = ScriptRuntime::New<List<System::String>>();
    withNull->Add(Text("a"));
    withNull->Add(nullptr);
    // The first element matches, so the walk goes on to the null one, which raises instead of
    // counting as unequal.
    EXPECT_THROW(CollectionUtility::AllEqual(withNull, Text("a")), ScriptRuntime::ManagedException);

    Ref<List<System::String>> abc = ScriptRuntime::New<List<System::String>>();
    for (const char* t : {"a", "b", "c"})
        abc->Add(Text(t));
    auto bOrC = System::Func<bool(System::String*)>::FromLambda([](System::String* s) {
        return s->ToUtf8() == "b" || s->ToUtf8() == "c";
    });
    Ref<System::String> found;
    // Both "b" and "c" are accepted; the first match gives the index and the element.
    EXPECT_EQ(CollectionUtility::IndexOf(abc, bOrC, ScriptRuntime::Out(found)), 1);
    EXPECT_EQ(found->ToUtf8(), "b");
    auto never = System::Func<bool(System::String*)>::FromLambda([](System::String*) { return false; });
    EXPECT_EQ(CollectionUtility::IndexOf(abc, never, ScriptRuntime::Out(found)), -1);
    // found still held "b" from the call before, so a miss must overwrite the out value with null.
    EXPECT_TRUE(found.IsNull());
    EXPECT_EQ(CollectionUtility::IndexOf(ScriptRuntime::New<List<System::String>>(),
                                         Ref<System::Func<bool(System::String*)>>()),
              -1); // an empty sequence never calls the missing predicate
    EXPECT_THROW(CollectionUtility::IndexOf(abc, Ref<System::Func<bool(System::String*)>>()), ScriptRuntime::ManagedException);

    std::vector<int32_t> visited;
    CollectionExtensions::ForEach(Ints({4, 5}), System::Action<int32_t>::FromLambda([&](int32_t v) { visited.push_back(v); }));
    EXPECT_EQ(visited, (std::vector<int32_t>{4, 5}));
}

TEST_F(CollectionUtilityTest, WeightedDrawsFollowTheRunningSumsAndSkipZeroWeights)
{
    Ref<WeightedRandomList<System::String>> list = ScriptRuntime::New<WeightedRandomList<System::String>>();
    Ref<ScriptedRandom> generator = ScriptRuntime::New<ScriptedRandom>();
    EXPECT_TRUE(list->PickValue(generator).IsNull()); // never filled
    EXPECT_EQ(list->get_Count(), 0);
    Ref<WeightedEntry<System::String>> a = list->Add(Text("a"), 1.0);
    Ref<WeightedEntry<System::String>> b = list->Add(Text("b"), 3.0);
    EXPECT_DOUBLE_EQ(list->get_TotalWeight(), 4.0);
    EXPECT_DOUBLE_EQ(a->Probability, 0.25);
    EXPECT_DOUBLE_EQ(b->CumulativeProbability, 1.0);
    // The running sums are 0.25 for a and 1.0 for b, and a draw takes the first entry whose sum is
    // not below it. So 0.25 still belongs to a, 0.2500001 goes to b and 0.0 to a.
    generator->m_Doubles = {0.25, 0.2500001, 0.0};
    EXPECT_EQ(list->PickValue(generator)->ToUtf8(), "a");
    EXPECT_EQ(list->PickValue(generator)->ToUtf8(), "b");
    EXPECT_EQ(list->PickValue(generator)->ToUtf8(), "a");

    // A zero weight between two others: never drawn, even at its predecessor's sum.
    Ref<WeightedRandomList<int32_t>> numbers = ScriptRuntime::New<WeightedRandomList<int32_t>>();
    numbers->Add(1, 1.0);
    numbers->Add(2, 0.0);
    numbers->Add(3, 1.0);
    // The sums are 0.5, 0.5 and 1.0. A draw of 0.5 stops at value 1, and anything larger passes
    // both equal sums and reaches 3, so value 2 can't be hit.
    generator->m_Doubles = {0.5, 0.5000001, 0.9999};
    EXPECT_EQ(numbers->PickValue(generator), 1);
    EXPECT_EQ(numbers->PickValue(generator), 3);
    EXPECT_EQ(numbers->PickValue(generator), 3);
    // A zero weight shuts an entry out of the draws but not out of the list: lookups find it and
    // it still takes an index, which puts 3 at index 2.
    EXPECT_TRUE(numbers->ContainsValue(2));
    EXPECT_EQ(numbers->IndexOfValue(3), 2);
    EXPECT_EQ(numbers->IndexOfValue(9), -1);

    // Adding and removing recompute before the next draw.
    Ref<WeightedEntry<int32_t>> four = numbers->Add(4, 2.0);
    generator->m_Doubles = {0.6};
    EXPECT_EQ(numbers->PickValue(generator), 4); // sums 0.25, 0.25, 0.5, 1.0
    EXPECT_TRUE(numbers->Remove(four));
    // The entry is already gone, so the second removal reports false and changes nothing.
    EXPECT_FALSE(numbers->Remove(four));
    // Without value 4 the sums are 0.5, 0.5 and 1.0 again, so 0.99 lands on 3.
    generator->m_Doubles = {0.99};
    EXPECT_EQ(numbers->PickValue(generator), 3);
    std::vector<int32_t> values;
    for (Ref<System::Collections::Generic::IEnumerator<int32_t>> e = numbers->GetTypedEnumerator(); e->MoveNext();)
        values.push_back(e->get_Current());
    EXPECT_EQ(values, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CollectionUtilityTest, UniqueDrawsDisableWhatTheyDrewAndRestoreTheBaseWeights)
{
    Ref<WeightedRandomList<int32_t>> list = ScriptRuntime::New<WeightedRandomList<int32_t>>();
    Ref<ScriptedRandom> generator = ScriptRuntime::New<ScriptedRandom>();
    EXPECT_TRUE(list->PickValues(2, true, generator).IsNull());
    Ref<WeightedEntry<int32_t>> a = list->Add(10, 1.0);
    Ref<WeightedEntry<int32_t>> b = list->Add(20, 1.0);
    // Three unique values can't come from two entries. The result is null, not a shorter array, so
    // callers must test for it before indexing.
    EXPECT_TRUE(list->PickValues(3, true, generator).IsNull());
    // With sums 0.5 and 1.0 the first draw, 0.9, gives 20. That entry's weight then drops out, and
    // 0.1 falls to 10.
    generator->m_Doubles = {0.9, 0.1};
    Ref<System::Array<int32_t>> both = list->PickValues(2, true, generator);
    ASSERT_FALSE(both.IsNull());
    EXPECT_EQ((*both)[0], 20);
    EXPECT_EQ((*both)[1], 10); // after 20 was disabled, 10 covers the whole range
    // Unique drawing works by changing the weights for the time of the call. They must be back
    // afterwards, or 10 and 20 would be missing from later draws.
    EXPECT_DOUBLE_EQ(a->get_Weight(), 1.0);
    EXPECT_DOUBLE_EQ(b->get_Weight(), 1.0);
    generator->m_Doubles = {0.9, 0.9};
    Ref<System::Array<int32_t>> repeated = list->PickValues(2, false, generator);
    // Without the unique flag nothing is disabled, so 0.9 gives 20 both times.
    EXPECT_EQ((*repeated)[0], 20);
    EXPECT_EQ((*repeated)[1], 20);

    // A new base weight waits for ResetWeights.
    a->set_BaseWeight(3.0);
    // The current weight and the total, 1 + 1 = 2, stay as they were. ResetWeights copies the base
    // weights over and the total becomes 3 + 1 = 4.
    EXPECT_DOUBLE_EQ(a->get_Weight(), 1.0);
    EXPECT_DOUBLE_EQ(list->get_TotalWeight(), 2.0);
    list->ResetWeights();
    EXPECT_DOUBLE_EQ(a->get_Weight(), 3.0);
    EXPECT_DOUBLE_EQ(list->get_TotalWeight(), 4.0);
}

TEST_F(CollectionUtilityTest, GridCellsLieRowAfterRowAndResizesKeepTheSharedBlock)
{
    // Rows come first: 2 rows of 3 columns. An index is row * columns + column, so (1, 0) is 1 * 3
    // + 0 = 3.
    Ref<Grid<int32_t>> grid = ScriptRuntime::New<Grid<int32_t>>(2, 3);
    ASSERT_EQ(grid->get_Cells()->Count(), 6);
    for (int32_t i = 0; i < 6; ++i)
        grid->get_Cells()->Set(i, i); // each cell holds its element index
    EXPECT_EQ(grid->CellIndex(1, 0), 3);
    // The vector has the column in x and the row in y, the reverse of the argument order of
    // CellIndex: column 2 of row 1 is 1 * 3 + 2 = 5.
    EXPECT_EQ(grid->GetCell(Vector2Int{2, 1}), 5);
    EXPECT_EQ(grid->get_Item(0, 3), 3); // a column past the end lands in the next row

    Ref<Grid<int32_t>> reshaped = ScriptRuntime::New<Grid<int32_t>>(2, 3);
    for (int32_t i = 0; i < 6; ++i)
        reshaped->get_Cells()->Set(i, i);
    reshaped->Resize(3, 2, nullptr);
    // From 2 x 3 to 3 x 2 the third column goes, which takes 2 and 5 with it. 0, 1, 3 and 4 keep
    // their row and column, and the new third row is filled with 0.
    EXPECT_EQ(Values(reshaped->get_Cells()), (std::vector<int32_t>{0, 1, 3, 4, 0, 0}));
    Ref<List<int32_t>> collector = Ints({99});
    grid->Resize(3, 2, collector);
    // The 99 put in beforehand is gone: the collector is emptied first and then receives just the
    // cells that were cut off.
    EXPECT_EQ(Values(collector), (std::vector<int32_t>{2, 5}));

    Ref<Grid<int32_t>> square = ScriptRuntime::New<Grid<int32_t>>(3, 3);
    for (int32_t i = 0; i < 9; ++i)
        square->get_Cells()->Set(i, i);
    square->Resize(2, 2, collector);
    // Cut columns are collected before cut rows, and the column pass covers the old last row too.
    // The corner cell, 8, is therefore reported with its column and not a second time with its
    // row.
    EXPECT_EQ(Values(collector), (std::vector<int32_t>{2, 5, 8, 6, 7})); // (0,2) (1,2) (2,2), then (2,0) (2,1)
    EXPECT_EQ(Values(square->get_Cells()), (std::vector<int32_t>{0, 1, 3, 4}));

    Ref<List<int32_t>> before = square->get_Cells();
    square->Resize(2, 2, nullptr);
    EXPECT_EQ(square->get_Cells().Get(), before.Get()); // the same shape without a collector: untouched
    square->Resize(2, 2, collector);
    // With a collector, even an unchanged shape gets a new cell list with equal contents, so a
    // reference taken from get_Cells earlier no longer points at the grid's cells.
    EXPECT_NE(square->get_Cells().Get(), before.Get());
    EXPECT_EQ(Values(square->get_Cells()), (std::vector<int32_t>{0, 1, 3, 4}));
    EXPECT_EQ(collector->Count(), 0);
    collector->Add(1);
    square->Resize(4, 4, collector); // growing adds nothing and still empties the collector
    EXPECT_EQ(collector->Count(), 0);
    // The cell (1, 1) moves from index 3 to index 1 * 4 + 1 = 5 but keeps its value, 4. Cells are
    // carried over by row and column, not by index.
    EXPECT_EQ(square->get_Item(1, 1), 4);
    EXPECT_EQ(square->get_Item(3, 3), 0);

    Ref<Grid<System::String>> empty = ScriptRuntime::New<Grid<System::String>>();
    empty->Clear();
    // A grid made without a shape still has a cell list, so clearing it and counting its cells
    // both work.
    EXPECT_EQ(empty->get_Cells()->Count(), 0);
    square->Fill(7);
    EXPECT_EQ(square->get_Item(2, 1), 7);
    EXPECT_THROW(ScriptRuntime::New<Grid<int32_t>>(-1, 2), ScriptRuntime::ManagedException);
}

TEST_F(CollectionUtilityTest, SmallCollectionsKeepTheirOrderAndGrowOnMissedReads)
{
    Ref<BoundedQueue<int32_t>> recent = ScriptRuntime::New<BoundedQueue<int32_t>>(3);
    // The fourth value goes past the capacity of 3 and pushes out the oldest, 1.
    for (int32_t v : {1, 2, 3, 4})
        recent->Add(v);
    std::vector<int32_t> kept;
    CollectionExtensions::ForEach(recent, System::Action<int32_t>::FromLambda([&](int32_t v) { kept.push_back(v); }));
    EXPECT_EQ(kept, (std::vector<int32_t>{2, 3, 4}));
    try
    {
        // A queue needs room for at least one value. The catch below checks the kind of exception,
        // which EXPECT_THROW with ManagedException alone would not tell apart.
        ScriptRuntime::New<BoundedQueue<int32_t>>(0);
        ADD_FAILURE() << "no exception";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::ArgumentOutOfRangeException>());
    }

    Ref<ListMap<System::String, int32_t>> map = ScriptRuntime::New<ListMap<System::String, int32_t>>();
    EXPECT_EQ(map->get_Item(Text("deck")), 0);
    EXPECT_EQ(map->get_Count(), 1); // the read added it
    map->Add(Text("deck"), 5);      // a second entry of the key
    map->set_Item(Text("deck"), 7);
    // set_Item overwrote an entry that was there and get_Item reads that same one. The count stays
    // at 2, so no third entry was made for the key.
    EXPECT_EQ(map->get_Item(Text("deck")), 7);
    EXPECT_EQ(map->get_Count(), 2);
    map->Clear();
    EXPECT_FALSE(map->ContainsKey(Text("deck")));

    Ref<KeyedEntryList> keyed = ScriptRuntime::New<KeyedEntryList>();
    EXPECT_TRUE(keyed->get_Item(Text("a")).IsNull());
    EXPECT_EQ(keyed->get_Count(), 1);
    // The first read stored an entry with a null value. This one finds it, so the count doesn't
    // grow again.
    EXPECT_TRUE(keyed->get_Item(Text("a")).IsNull());
    EXPECT_EQ(keyed->get_Count(), 1);
    Ref<KeyedEntryList> twice = ScriptRuntime::New<KeyedEntryList>();
    twice->Add(Text("a"), ScriptRuntime::Box(1));
    twice->Add(Text("a"), ScriptRuntime::Box(2));
    EXPECT_EQ(ScriptRuntime::Unbox<int32_t>(twice->get_Item(Text("a")).Get()), 1);
    // Add accepts a key twice and lookups give the earliest entry. Remove takes out that one
    // alone, after which the later value, 2, becomes visible.
    EXPECT_TRUE(twice->Remove(Text("a")));
    EXPECT_EQ(ScriptRuntime::Unbox<int32_t>(twice->get_Item(Text("a")).Get()), 2);
    EXPECT_FALSE(twice->ContainsKey(Text("A")));

    Ref<TestValueSource> source = ScriptRuntime::New<TestValueSource>();
    int called = 0;
    auto twiceOf = System::Func<int32_t(int32_t)>::FromLambda([&](int32_t v) {
        ++called;
        return v * 2;
    });
    // The source has no value yet, so the fallback, -1, is returned and the function is not
    // called.
    EXPECT_EQ(ValueSourceExtensions::Map(source, twiceOf, -1), -1);
    EXPECT_EQ(called, 0);
    EXPECT_EQ(ValueSourceExtensions::Map(source, Ref<System::Func<int32_t(int32_t)>>()), 0); // no value: not called
    source->m_HasValue = true;
    source->m_Value = 21;
    EXPECT_EQ(ValueSourceExtensions::Map(source, twiceOf), 42);
    // Now that there is a value the function is needed, so the same null that passed above raises.
    EXPECT_THROW(ValueSourceExtensions::Map(source, Ref<System::Func<int32_t(int32_t)>>()), ScriptRuntime::ManagedException);

    // The factory passes its argument on to the constructor: 2 is the capacity, and the queue
    // starts empty.
    Ref<BoundedQueue<int32_t>> made = TypeFactory::Create<BoundedQueue<int32_t>>(2);
    EXPECT_EQ(made->get_Count(), 0);
}

TEST_F(CollectionUtilityTest, ReadOnlyViewsRefuseChangesAndShowTheOwnersChanges)
{
    using Dictionary = System::Collections::Generic::Dictionary<System::String, int32_t>;
    Ref<Dictionary> owned = ScriptRuntime::New<Dictionary>();
    owned->Add(Text("a"), 1);
    Ref<ReadOnlyDictionary<System::String, int32_t>> view =
        ScriptRuntime::New<ReadOnlyDictionary<System::String, int32_t>>(owned);
    EXPECT_THROW(view->Add(Text("b"), 2), ScriptRuntime::ManagedException);
    EXPECT_THROW(view->Remove(Text("a")), ScriptRuntime::ManagedException);
    EXPECT_THROW(view->Clear(), ScriptRuntime::ManagedException);
    // Counted on the owner, so a refusal that raised after making the change would be caught here.
    EXPECT_EQ(owned->get_Count(), 1);
    // The view wraps the dictionary instead of copying it, so an entry added to the owner later
    // shows up at once.
    owned->Add(Text("c"), 3);
    EXPECT_EQ(view->get_Count(), 2);
    EXPECT_EQ(view->get_Item(Text("c")), 3);
    EXPECT_TRUE(view->Contains(System::Collections::Generic::KeyValuePair<System::String, int32_t>{Text("a"), 1}));
    // The key exists, but the pair doesn't match unless the value is equal as well.
    EXPECT_FALSE(view->Contains(System::Collections::Generic::KeyValuePair<System::String, int32_t>{Text("a"), 2}));
    // Repeated calls must give the same object, since code locking on different ones would not
    // exclude each other.
    EXPECT_EQ(view->get_SyncRoot().Get(), view->get_SyncRoot().Get());
    EXPECT_FALSE(view->get_SyncRoot().IsNull());
    using View = ReadOnlyDictionary<System::String, int32_t>;
    EXPECT_THROW(ScriptRuntime::New<View>(Ref<Dictionary>()), ScriptRuntime::ManagedException);

    Ref<HashSet<int32_t>> set = ScriptRuntime::New<HashSet<int32_t>>();
    Ref<ReadOnlyCollectionView<int32_t>> setView = ScriptRuntime::New<ReadOnlyCollectionView<int32_t>>(
        Ref<System::Collections::Generic::ICollection<int32_t>>(set.Get()));
    EXPECT_EQ(setView->ToArray()->Length(), 0);
    // Added after the view was made, and visible through it as with the dictionary above.
    set->Add(4);
    EXPECT_TRUE(setView->Contains(4));
    EXPECT_EQ((*setView->ToArray())[0], 4);
    EXPECT_THROW(setView->AddItem(5), ScriptRuntime::ManagedException);
    EXPECT_FALSE(set->Contains(5));
}

TEST_F(CollectionUtilityTest, ComparersMatchTheEnginesEqualityAndHash)
{
    Ref<Vector2EqualityComparer> vectors = Vector2EqualityComparer::get_Instance();
    EXPECT_EQ(vectors.Get(), Vector2EqualityComparer::get_Instance().Get());
    // Equality has a tolerance: a difference of 0.000005 is within it and 0.00002 is not.
    EXPECT_TRUE(vectors->Equals(Vector2{0, 0}, Vector2{0.000005f, 0}));
    EXPECT_FALSE(vectors->Equals(Vector2{0, 0}, Vector2{0.00002f, 0}));
    // Near-equal vectors compare equal yet hash apart: a hashed set keeps both.
    EXPECT_NE(vectors->GetHashCode(Vector2{0, 0}), vectors->GetHashCode(Vector2{0.000005f, 0}));
    Ref<HashSet<Vector2>> points = ScriptRuntime::New<HashSet<Vector2>>(
        static_cast<System::Collections::Generic::IEqualityComparer<Vector2>*>(vectors.Get()));
    points->Add(Vector2{0, 0});
    EXPECT_TRUE(points->Add(Vector2{0.000005f, 0}));
    // An exact repeat has the same hash and compares equal, so the set refuses it, unlike the
    // near-equal point before.
    EXPECT_FALSE(points->Add(Vector2{0, 0}));
    // 0.0f and -0.0f differ in their bits but compare equal, so a hash taken straight from the
    // bits would break the rule that equal keys hash alike.
    EXPECT_EQ(vectors->GetHashCode(Vector2{0.0f, 1}), vectors->GetHashCode(Vector2{-0.0f, 1})); // equal floats

    Ref<Vector2IntEqualityComparer> cells = Vector2IntEqualityComparer::get_Instance();
    EXPECT_TRUE(cells->Equals(Vector2Int{1, 2}, Vector2Int{1, 2}));
    EXPECT_FALSE(cells->Equals(Vector2Int{1, 2}, Vector2Int{2, 1}));
    // x ^ (y << 2) gives 1 ^ 8 = 9. Since y is shifted, swapped coordinates such as (2, 1) hash
    // differently: 2 ^ 4 = 6.
    EXPECT_EQ(cells->GetHashCode(Vector2Int{1, 2}), 1 ^ (2 << 2));

    Ref<StringEqualityComparer> texts = StringEqualityComparer::get_Instance();
    EXPECT_TRUE(texts->Equals(nullptr, nullptr));
    // Empty and null are different texts here, while two nulls are equal.
    EXPECT_FALSE(texts->Equals(Text(""), nullptr));
    EXPECT_FALSE(texts->Equals(Text("Deck"), Text("deck")));
    // Null can be compared but not hashed, so it can't be looked up through a collection that
    // hashes with this comparer.
    EXPECT_THROW(texts->GetHashCode(nullptr), ScriptRuntime::ManagedException);
}

} // namespace CollectionUtilityTestsCpp

} // namespace StandardScriptsTests
