/*
 * Exercises the generic Dictionary, HashSet, Stack and Queue: their order, their exceptions,
 * custom comparers, enumeration and garbage collection. Most checks are tables of named cases run
 * in a loop, with SCOPED_TRACE putting the case name into a failure message. KeysOf reads a
 * dictionary through range-for, while Enumerated goes through the untyped enumerator and unboxes,
 * so both ways of walking a collection are covered. Where the exception type matters, a test
 * catches ManagedException and asks it for the script class, because every script exception
 * arrives in C++ as that one type.
 */
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/GenericStack.h"
#include "StandIns/ScriptRuntime/HashSet.h"
#include "StandIns/ScriptRuntime/Queue.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <string>
#include <vector>

using ScriptRuntime::ManagedException;
using ScriptRuntime::New;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
using System::Collections::Generic::Dictionary;
using System::Collections::Generic::HashSet;
using System::Collections::Generic::IEqualityComparer;
using System::Collections::Generic::KeyValuePair;
using System::Collections::Generic::Queue;
using System::Collections::Generic::Stack;
namespace Detail = ScriptRuntime::Detail;
using ScriptRuntimeTests::Node;

namespace CollectionTests
{
// Adds nothing of its own. It gives these tests their own suite name on top of the shared runtime
// setup.
class CollectionTest : public ScriptRuntimeTests::RuntimeTest
{
};

// Returns the keys in enumeration order, unsorted, since that order is what the callers compare.
std::vector<int32_t> KeysOf(Dictionary<int32_t, int32_t>& dictionary)
{
    std::vector<int32_t> keys;
    for (auto& entry : dictionary)
        keys.push_back(entry.get_Key());
    return keys;
}

// Works only for collections of int32_t, because each boxed element is unboxed as that type.
// MoveNext has to come before the first GetCurrent, as an enumerator starts in front of the first
// element.
template <class C> std::vector<int32_t> Enumerated(C& collection)
{
    std::vector<int32_t> values;
    Ref<System::Collections::IEnumerator> enumerator = collection.GetEnumerator();
    while (enumerator->MoveNext())
        values.push_back(ScriptRuntime::Unbox<int32_t>(enumerator->GetCurrent().Get()));
    return values;
}

// Compares text keys without regard to ASCII case.
class CaseInsensitiveComparer final : public System::Object, public IEqualityComparer<System::String>
{
public:
    using ScriptSelf = CaseInsensitiveComparer;
    using ScriptBase = System::Object;
    // Builds the class record by hand on the first call. The static local runs its initializer
    // once, so later calls return the same pointer, and the interface is already attached before
    // anyone can see the record.
    static ScriptRuntime::Class* StaticClass()
    {
        static ScriptRuntime::Class* const s_Class = [] {
            ScriptRuntime::Class* cls = Detail::CreateGenericClass("Tests", "CaseInsensitiveComparer", {},
                                                    sizeof(CaseInsensitiveComparer),
                                                    &Detail::ConstructAt<CaseInsensitiveComparer>);
            Detail::AddInterfaces<CaseInsensitiveComparer, IEqualityComparer<System::String>>(cls);
            return cls;
        }();
        return s_Class;
    }
    using Object::Equals;
    using Object::GetHashCode;
    // Two texts are equal when their folded forms are: "Key" and "KEY" both become "key".
    // Declaring Equals and GetHashCode here would hide the overloads inherited from Object, which
    // is why the using declarations above bring them back.
    bool Equals(const Ref<System::String>& x, const Ref<System::String>& y) override
    {
        return Folded(x) == Folded(y);
    }
    // Must hash the folded text and not the original. Texts that Equals calls the same need the
    // same hash, or a lookup for "KEY" would search in the wrong place and miss "Key". Narrowing
    // to 32 bits can give a negative number but keeps equal inputs equal.
    int32_t GetHashCode(const Ref<System::String>& value) override
    {
        return static_cast<int32_t>(std::hash<std::string>()(Folded(value)));
    }

private:
    // Changes only A to Z, for example 'K' (75 - 65 + 97 = 107) to 'k'. The bytes of non-ASCII
    // characters in UTF-8 lie outside that range and pass through untouched. The text must not be
    // null, since it is dereferenced at once.
    static std::string Folded(const Ref<System::String>& text)
    {
        std::string folded = text->ToUtf8();
        for (char& c : folded)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        return folded;
    }
};

TEST_F(CollectionTest, DictionaryKeepsInsertionOrderUntilARemovalThenFillsTheGap)
{
    struct Case
    {
        const char* name;
        std::vector<int32_t> adds;
        std::vector<int32_t> removes;
        std::vector<int32_t> addsAfter;
        std::vector<int32_t> order;
    };
    // The last row shows the freed places being used as a stack. Starting from 1, 2, 3, 4,
    // removing 2 and then 3 leaves the place of 3 on top. Adding 8 takes that place and 9 takes
    // the one of 2, which gives 1, 9, 8, 4.
    const Case cases[] = {
        {"adds only", {5, 3, 9, 1}, {}, {}, {5, 3, 9, 1}},
        {"many adds grow in order", {40, 7, 33, 2, 19, 8, 100, 64, 3, 11}, {}, {}, {40, 7, 33, 2, 19, 8, 100, 64, 3, 11}},
        {"removal leaves the rest in order", {5, 3, 9, 1}, {3}, {}, {5, 9, 1}},
        {"an add after a removal takes the freed place", {5, 3, 9, 1}, {3}, {7}, {5, 7, 9, 1}},
        {"two removals are filled last freed first", {1, 2, 3, 4}, {2, 3}, {8, 9}, {1, 9, 8, 4}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        auto dictionary = New<Dictionary<int32_t, int32_t>>();
        for (int32_t key : c.adds)
            dictionary->Add(key, key * 10);
        for (int32_t key : c.removes)
            EXPECT_TRUE(dictionary->Remove(key));
        for (int32_t key : c.addsAfter)
            dictionary->Add(key, key * 10);
        EXPECT_EQ(KeysOf(*dictionary), c.order);
        EXPECT_EQ(dictionary->Count(), static_cast<int32_t>(c.order.size()));
        // Order alone would not show a broken lookup, so each key is also searched for. Its value
        // is ten times the key, which reveals an entry that ended up with another key's value.
        for (int32_t key : c.order)
            EXPECT_EQ(dictionary->get_Item(key), key * 10);
    }
}

TEST_F(CollectionTest, DictionaryRaisesOnDuplicateMissingAndNullKeys)
{
    auto numbers = New<Dictionary<int32_t, int32_t>>();
    numbers->Add(1, 10);
    EXPECT_THROW(numbers->Add(1, 11), ManagedException);
    // Unlike Add, set_Item accepts a key that is already present and overwrites its value, here 10
    // with 12.
    numbers->set_Item(1, 12);
    EXPECT_EQ(numbers->get_Item(1), 12);
    try
    {
        numbers->get_Item(2);
        ADD_FAILURE() << "a missing key raised nothing";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::KeyNotFoundException>());
    }
    // Starts at -1 so the test can see that a failed TryGetValue still writes the out value,
    // resetting it to 0, rather than leaving it alone.
    int32_t value = -1;
    EXPECT_FALSE(numbers->TryGetValue(2, Out(value)));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(numbers->TryGetValue(1, Out(value)));
    EXPECT_EQ(value, 12);
    EXPECT_FALSE(numbers->Remove(2));

    auto texts = New<Dictionary<System::String, Node>>();
    // The unary plus turns each lambda into a plain function pointer. Every lambda has a type of
    // its own, so without it the braced list would have no common element type for the loop to
    // deduce.
    for (auto call : {+[](Dictionary<System::String, Node>& d) { d.Add(nullptr, nullptr); },
                      +[](Dictionary<System::String, Node>& d) { d.ContainsKey(nullptr); },
                      +[](Dictionary<System::String, Node>& d) { d.Remove(nullptr); }})
    {
        try
        {
            call(*texts);
            ADD_FAILURE() << "a null key raised nothing";
        }
        catch (const ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::ArgumentNullException>());
        }
    }
}

TEST_F(CollectionTest, DictionaryAndSetCompareByEqualityOrByTheirComparer)
{
    struct Case
    {
        const char* name;
        bool withComparer;
        const char* second;
        bool sameKey;
    };
    const Case cases[] = {
        {"equal texts are one key", false, "Key", true},
        {"case differs without a comparer", false, "KEY", false},
        {"case is ignored by the comparer", true, "KEY", true},
        {"the comparer still tells other texts apart", true, "Kez", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The Ref keeps the comparer alive for the whole case, while the constructors below are
        // given only a raw pointer.
        Ref<CaseInsensitiveComparer> comparer = c.withComparer ? New<CaseInsensitiveComparer>() : nullptr;
        auto dictionary = New<Dictionary<System::String, Node>>();
        auto set = New<HashSet<System::String>>();
        // Runs the constructor that takes a comparer on the new, still empty collections. It has
        // to happen before the first key goes in, because keys placed by one hash could not be
        // found by another.
        if (c.withComparer)
        {
            dictionary->Ctor(comparer.Get());
            set->Ctor(comparer.Get());
        }
        dictionary->set_Item(System::String::FromUtf8("Key"), New<Node>(1));
        EXPECT_EQ(dictionary->ContainsKey(System::String::FromUtf8(c.second)), c.sameKey);
        // Stores under the second text. If it counts as the same key, the entry is replaced and
        // the count stays 1; otherwise a second entry appears. The set shows the same through Add,
        // which returns false for an element it already has.
        dictionary->set_Item(System::String::FromUtf8(c.second), New<Node>(2));
        EXPECT_EQ(dictionary->Count(), c.sameKey ? 1 : 2);
        EXPECT_TRUE(set->Add(System::String::FromUtf8("Key")));
        EXPECT_EQ(set->Add(System::String::FromUtf8(c.second)), !c.sameKey);
    }
    // Null is an ordinary element for a set and is held once, whereas a dictionary raises on a
    // null key.
    auto withNull = New<HashSet<Node>>();
    EXPECT_TRUE(withNull->Add(nullptr)); // a set takes null as an element
    EXPECT_FALSE(withNull->Add(nullptr));
    EXPECT_TRUE(withNull->Contains(nullptr));
}

TEST_F(CollectionTest, ChangingACollectionDuringEnumerationRaises)
{
    struct Case
    {
        const char* name;
        // The case lambdas capture nothing, so they convert to this plain function pointer. Each
        // one makes its own collection, changes it while an enumeration is open and then takes a
        // further step.
        void (*run)();
    };
    const Case cases[] = {
        {"dictionary range-for, add",
         [] {
             auto d = New<Dictionary<int32_t, int32_t>>();
             d->Add(1, 1);
             d->Add(2, 2);
             // Two entries are needed: the change is made at the first, and the loop still has
             // another step to take.
             for (auto& entry : *d)
                 d->set_Item(entry.get_Key() + 10, 0);
         }},
        {"dictionary range-for, replacing a value",
         [] {
             auto d = New<Dictionary<int32_t, int32_t>>();
             d->Add(1, 1);
             d->Add(2, 2);
             // Replacing a value counts as a change too, although the keys and the count stay the
             // same.
             for (auto& entry : *d)
                 d->set_Item(entry.get_Key(), 5);
         }},
        {"dictionary enumerator, remove",
         [] {
             auto d = New<Dictionary<int32_t, int32_t>>();
             d->Add(1, 1);
             d->Add(2, 2);
             auto e = d->GetEnumerator();
             e->MoveNext();
             // Removes the entry the enumerator has not reached yet. The next MoveNext must raise
             // rather than simply report the end.
             d->Remove(2);
             e->MoveNext();
         }},
        {"set enumerator, clear",
         [] {
             auto s = New<HashSet<int32_t>>();
             s->Add(1);
             auto e = s->GetEnumerator();
             // The enumerator has not moved yet, which shows that changes count from its creation
             // and not from its first step.
             s->Clear();
             e->MoveNext();
         }},
        {"set range-for, add",
         [] {
             auto s = New<HashSet<int32_t>>();
             s->Add(1);
             s->Add(2);
             for (int32_t v : *s)
                 s->Add(v + 10);
         }},
        {"stack enumerator, push",
         [] {
             auto s = New<Stack<int32_t>>();
             s->Push(1);
             auto e = s->GetEnumerator();
             s->Push(2);
             e->MoveNext();
         }},
        {"queue enumerator, dequeue",
         [] {
             auto q = New<Queue<int32_t>>();
             q->Enqueue(1);
             q->Enqueue(2);
             auto e = q->GetEnumerator();
             e->MoveNext();
             // Takes out 1, the very element the enumerator is standing on.
             q->Dequeue();
             e->MoveNext();
         }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        try
        {
            c.run();
            ADD_FAILURE() << "the change raised nothing";
        }
        catch (const ManagedException& e)
        {
            EXPECT_TRUE(e.Is<System::InvalidOperationException>());
        }
    }
}

TEST_F(CollectionTest, StackAndQueueGiveTheirOrderAndRaiseWhenEmpty)
{
    auto stack = New<Stack<int32_t>>();
    auto queue = New<Queue<int32_t>>();
    for (int32_t i = 1; i <= 6; ++i)
    {
        stack->Push(i);
        queue->Enqueue(i);
    }
    // Dequeuing 1 and 2 frees places at the front, so the additions that follow can wrap around.
    // Four elements remain, and 7 to 9 bring the queue to seven.
    EXPECT_EQ(queue->Dequeue(), 1);
    EXPECT_EQ(queue->Dequeue(), 2);
    for (int32_t i = 7; i <= 9; ++i) // wraps around the circular array, then grows
        queue->Enqueue(i);
    // A stack enumerates from the top down, the order in which Pop would return the values; a
    // queue goes from the oldest to the newest.
    EXPECT_EQ(Enumerated(*stack), (std::vector<int32_t>{6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(Enumerated(*queue), (std::vector<int32_t>{3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(stack->Pop(), 6);
    // Peek returns the new top without removing it.
    EXPECT_EQ(stack->Peek(), 5);
    EXPECT_TRUE(queue->Contains(9));
    stack->Clear();
    queue->Clear();
    // Clear leaves the collections usable but empty, and reading from an empty one raises instead
    // of returning a default value.
    EXPECT_THROW(stack->Pop(), ManagedException);
    EXPECT_THROW(stack->Peek(), ManagedException);
    EXPECT_THROW(queue->Dequeue(), ManagedException);
    EXPECT_THROW(queue->Peek(), ManagedException);
}

TEST_F(CollectionTest, DictionaryEnumeratesKeyValuePairsBoxedAndTyped)
{
    auto dictionary = New<Dictionary<int32_t, Node>>();
    dictionary->Add(3, New<Node>(30));
    dictionary->Add(4, New<Node>(40));
    Ref<System::Collections::Generic::IEnumerator<KeyValuePair<int32_t, Node>>> typed = dictionary->GetTypedEnumerator();
    ASSERT_TRUE(typed->MoveNext());
    EXPECT_EQ(typed->get_Current().get_Key(), 3);
    EXPECT_EQ(typed->get_Current().get_Value()->m_Id, 30);
    // Reads the same position again, now as a boxed pair. Neither way of reading moves the
    // enumerator, so two more MoveNext calls reach the second entry and then the end.
    Ref<System::Object> boxed = typed->GetCurrent();
    auto& pair = ScriptRuntime::Unbox<KeyValuePair<int32_t, Node>>(boxed.Get());
    EXPECT_EQ(pair.get_Value()->m_Id, 30);
    ASSERT_TRUE(typed->MoveNext());
    EXPECT_FALSE(typed->MoveNext());
    ScriptRuntime::Class* cls = dictionary->GetClass();
    EXPECT_STREQ(cls->GetName(), "Dictionary`2");
    // Called with one argument, IsSubclassOf counts interfaces as well.
    EXPECT_TRUE(cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IEnumerable>()));
    EXPECT_TRUE(cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::Generic::IReadOnlyDictionary<int32_t, Node>>()));
    // The extra parentheses keep the macro from splitting the template arguments at their comma.
    EXPECT_EQ((ScriptRuntime::ClassOf<Dictionary<int32_t, Node>>()), cls); // one record per instance
    EXPECT_NE((ScriptRuntime::ClassOf<Dictionary<int32_t, int32_t>>()), cls);
}

TEST_F(CollectionTest, DictionaryAndSetHoldingTheirOwnerAreFreedByTheCollectorAndLiveOnesStay)
{
    // The counter is static and shared between tests, so only the difference from this starting
    // value means anything.
    const int32_t destroyedBefore = Node::s_Destroyed;
    Ref<Node> liveOwner = New<Node>(1);
    {
        auto dictionary = New<Dictionary<System::String, Node>>();
        auto set = New<HashSet<Node>>();
        Ref<Node> owner = New<Node>(2);
        // Builds a cycle in two branches: the owner holds the dictionary, which holds the owner,
        // and the owner's next node holds a set that also contains the owner. Reference counting
        // alone cannot free any of them once the block ends.
        owner->m_Any = dictionary;
        owner->m_Next = New<Node>(3);
        owner->m_Next->m_Any = set;
        dictionary->Add(System::String::FromUtf8("owner"), owner);
        set->Add(owner);
        for (int32_t i = 0; i < 20; ++i) // enough to grow: the moved entries stay traced
            set->Add(New<Node>(100 + i));

        auto liveDictionary = New<Dictionary<int32_t, Node>>();
        // This is a cycle as well, but liveOwner is also held from outside the block. The
        // collector must therefore keep the dictionary and node 4, which is reachable only through
        // it.
        liveOwner->m_Any = liveDictionary;
        liveDictionary->Add(7, liveOwner);
        liveDictionary->Add(8, New<Node>(4));
    }
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_EQ(Node::s_Destroyed, destroyedBefore); // only cycles hold them now
    ScriptRuntime::CollectGarbage();
    ScriptRuntime::DrainDeferredReleases();
    // 22 nodes go: the owner, its next node and the 20 added in the loop. Nodes 1 and 4 stay. The
    // drain has to come before the count is read, so that pending releases are finished.
    EXPECT_EQ(Node::s_Destroyed, destroyedBefore + 22);
    auto liveDictionary = Ref<Dictionary<int32_t, Node>>::FromObject(liveOwner->m_Any.GetObject());
    EXPECT_EQ(liveDictionary->get_Item(8)->m_Id, 4);
    EXPECT_EQ(liveDictionary->get_Item(7), liveOwner);
    // Breaks the live cycle by hand. Otherwise the owner and its dictionary would keep each other
    // alive after the last outside reference ends, until another collection.
    liveOwner->m_Any = nullptr;
}
} // namespace CollectionTests
