/*
 * Checks that script collections enumerate alike by two routes: ScriptRuntime::GetEnumerator, and
 * the GetEnumerator method record found by name and invoked. Drain turns what an enumerator yields
 * into strings, so collections of different element types compare against plain lists of text.
 * Further tests read raw object bytes to pin field offsets, and check what is raised for a changed
 * list, an object that does not enumerate and a second pass over an iterator method. The last one
 * drives ArrayList and Hashtable through their interfaces.
 */
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/RuntimeEnumeration.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"
#include "StandIns/ScriptRuntime/Tests/TestClasses.h"

#include <cstring>
#include <string>
#include <vector>

using ScriptRuntime::ManagedException;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntimeTests::Node;

namespace RuntimeEnumerationTests
{
class RuntimeEnumerationTest : public ScriptRuntimeTests::RuntimeTest
{
};

// What an enumerator yields, each element as text: numbers, characters, node ids, "null".
std::vector<std::string> Drain(System::Collections::IEnumerator& enumerator)
{
    std::vector<std::string> seen;
    // MoveNext comes before the first GetCurrent, because an enumerator starts in front of its
    // first element. The loop uses the enumerator up, so each comparison needs a fresh one.
    while (enumerator.MoveNext())
    {
        Ref<System::Object> current = enumerator.GetCurrent();
        // A null element has no object to ask for its class, so it is tested first. It becomes the
        // text "null" and does not end the loop.
        ScriptRuntime::Class* cls = current.IsNull() ? nullptr : current->GetClass();
        // Classes are compared by identity, and one that matches no branch gives its name, as a
        // boxed pair gives "KeyValuePair`2". The narrowing of char16_t to char keeps ASCII only,
        // which is enough for "abc".
        if (cls == nullptr)
            seen.push_back("null");
        else if (cls == ScriptRuntime::ClassOf<int32_t>())
            seen.push_back(std::to_string(ScriptRuntime::Unbox<int32_t>(current.Get())));
        else if (cls == ScriptRuntime::ClassOf<char16_t>())
            seen.push_back(std::string(1, static_cast<char>(ScriptRuntime::Unbox<char16_t>(current.Get()))));
        else if (cls == ScriptRuntime::ClassOf<Node>())
            seen.push_back("node" + std::to_string(static_cast<Node*>(current.Get())->m_Id));
        else
            seen.push_back(cls->GetName());
    }
    return seen;
}

// The GetEnumerator an engine call by name reaches: the method record on the class or a base.
const ScriptRuntime::Method* FindGetEnumerator(ScriptRuntime::Class* cls)
{
    // The search goes from the object's own class towards the root, so the record nearest the
    // object wins. The 0 asks for the overload without parameters.
    for (; cls != nullptr; cls = cls->GetParent())
        if (const ScriptRuntime::Method* method = cls->FindMethod("GetEnumerator", 0))
            return method;
    return nullptr;
}

Ref<System::Collections::IEnumerable> Countdown(int32_t from)
{
    // Counts down to 1, so 3 yields 3, 2, 1, and a start of zero or below yields nothing.
    for (int32_t i = from; i > 0; --i)
        co_yield ScriptRuntime::Box(i);
}

TEST_F(RuntimeEnumerationTest, ArraysTextsAndListsEnumerateAsIEnumerableThroughEntryAndMethodRecord)
{
    auto numbers = System::Array<int32_t>::New(3);
    (*numbers)[0] = 4;
    (*numbers)[1] = 5;
    (*numbers)[2] = 6;
    // Only slot 0 is filled below. Slot 1 stays null and must still be yielded.
    auto nodes = System::Array<Node>::New(2);
    (*nodes)[0] = New<Node>(1);
    auto intList = New<System::Collections::Generic::List<int32_t>>();
    intList->Add(7);
    intList->Add(8);
    auto nodeList = New<System::Collections::Generic::List<Node>>();
    nodeList->Add(New<Node>(9));
    using Pair = System::Collections::Generic::KeyValuePair<int32_t, Node>;
    auto pairs = System::Array<Pair>::New(1);
    (*pairs)[0] = Pair{3, New<Node>(30)};

    struct Case
    {
        const char* name;
        // A plain pointer that owns nothing: the Ref locals above keep their objects alive while
        // the table is used.
        System::Object* collection;
        bool isList;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"int[]", numbers.GetObject(), true, {"4", "5", "6"}},
        {"Node[] with a null slot", nodes.GetObject(), true, {"node1", "null"}},
        {"KeyValuePair[] (a struct holding a reference)", pairs.GetObject(), true, {"KeyValuePair`2"}},
        {"string", System::String::FromUtf8("abc").DetachObject(), false, {"a", "b", "c"}},
        {"List<int>", intList.GetObject(), true, {"7", "8"}},
        {"List<Node>", nodeList.GetObject(), true, {"node9"}},
    };
    // The index must stay that of the string row. On another row this would give up a count that a
    // Ref above still owns.
    ScriptRuntime::DeferRelease(cases[3].collection); // the detached string lives until the next safe point
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ScriptRuntime::Class* cls = c.collection->GetClass();
        EXPECT_TRUE(cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IEnumerable>()));
        // The string is the one row that enumerates without being an IList.
        EXPECT_EQ(cls->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IList>()), c.isList);
        // The temporary enumerator lives until the end of the full expression, so Drain can use it
        // by reference.
        EXPECT_EQ(Drain(*ScriptRuntime::GetEnumerator(c.collection)), c.expected);

        // The second route must start again at the first element, though the first route has
        // already run to the end.
        const ScriptRuntime::Method* method = FindGetEnumerator(cls);
        ASSERT_NE(method, nullptr);
        System::Object* result = ScriptRuntime::InvokeMethodRaising(method, c.collection, nullptr);
        // The invocation returns a plain object pointer, and ViewAs gives the interface view of it
        // that Drain needs. The assertion guards the dereference below.
        auto* enumerator = ScriptRuntime::ViewAs<System::Collections::IEnumerator>(result);
        ASSERT_NE(enumerator, nullptr);
        EXPECT_EQ(Drain(*enumerator), c.expected);
    }
    // The boxed pair holds its own count of the node: it outlives the array slot.
    Ref<System::Object> boxedPair = [&] {
        // The enumerator is gone when the lambda returns, so from then on the box alone has to
        // keep the pair.
        auto enumerator = ScriptRuntime::GetEnumerator(pairs.GetObject());
        enumerator->MoveNext();
        return enumerator->GetCurrent();
    }();
    (*pairs)[0] = Pair{};
    // Clearing the slot gave up the array's count of node 30. Draining carries out any release
    // still pending, so the read below succeeds only through the count in the box.
    ScriptRuntime::DrainDeferredReleases();
    EXPECT_EQ(ScriptRuntime::Unbox<Pair>(boxedPair.Get()).get_Value()->m_Id, 30);
}

TEST_F(RuntimeEnumerationTest, EngineOffsetsOfListsArraysAndTextsStayWhereTheEngineReadsThem)
{
    auto list = New<System::Collections::Generic::List<int32_t>>();
    list->Add(1);
    list->Add(2);
    const char* bytes = reinterpret_cast<const char*>(list.GetObject());
    System::Object* items;
    int32_t size;
    // The pointer to the items fills bytes 16 to 23, the size 24 to 27 and the version 28 to 31,
    // which makes the 32 bytes expected below. memcpy reads them without going through the C++
    // members.
    std::memcpy(&items, bytes + 16, sizeof(items));
    std::memcpy(&size, bytes + 24, sizeof(size));
    EXPECT_EQ(size, 2);
    EXPECT_EQ(ScriptRuntime::Unbox<int32_t>(ScriptRuntime::Box(0).Get()), 0);
    // The items array is as long as the capacity, which can exceed the two elements in use.
    EXPECT_EQ(reinterpret_cast<ScriptRuntime::ArrayObject*>(items)->GetLength(), list->Capacity());
    // The class record must give the same offsets as the raw reads, and the C++ type the same
    // size. A member added to or moved within the list shows up here.
    ScriptRuntime::Class* cls = list->GetClass();
    EXPECT_EQ(cls->GetInstanceSize(), 32);
    EXPECT_EQ(cls->FindField("_items")->GetOffset(), 16);
    EXPECT_EQ(cls->FindField("_size")->GetOffset(), 24);
    EXPECT_EQ(cls->FindField("_version")->GetOffset(), 28);
    EXPECT_EQ(sizeof(System::Collections::Generic::List<int32_t>), 32u);

    auto text = System::String::FromUtf8("xy");
    int32_t length;
    std::memcpy(&length, reinterpret_cast<const char*>(text.GetObject()) + 16, sizeof(length));
    EXPECT_EQ(length, 2);
    // The characters follow the four-byte length at 16, so they begin at 20, and index 1 is read
    // from byte 22.
    EXPECT_EQ(reinterpret_cast<const char16_t*>(reinterpret_cast<const char*>(text.GetObject()) + 20)[1], u'y');

    auto array = System::Array<int32_t>::New(5);
    intptr_t arrayLength;
    // The length of an array is pointer-sized, unlike that of a string, so it fills bytes 24 to 31
    // and the elements begin at 32.
    std::memcpy(&arrayLength, reinterpret_cast<const char*>(array.GetObject()) + 24, sizeof(arrayLength));
    EXPECT_EQ(arrayLength, 5);
    EXPECT_EQ(reinterpret_cast<char*>(array->Data()) - reinterpret_cast<char*>(array.GetObject()), 32);
}

TEST_F(RuntimeEnumerationTest, ChangingAListDuringItsLayoutEnumerationRaisesAndOtherObjectsDoNotEnumerate)
{
    auto list = New<System::Collections::Generic::List<int32_t>>();
    list->Add(1);
    auto enumerator = ScriptRuntime::GetEnumerator(list.GetObject());
    EXPECT_TRUE(enumerator->MoveNext());
    // The change falls between two steps of a running enumeration: the step before it succeeds,
    // the one after it must raise.
    list->Add(2);
    try
    {
        enumerator->MoveNext();
        // Reached only when nothing was raised. The try block is used in place of EXPECT_THROW
        // because the script class of the exception is checked in the handler.
        ADD_FAILURE() << "the change raised nothing";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::InvalidOperationException>());
    }
    try
    {
        ScriptRuntime::GetEnumerator(New<Node>(1).GetObject());
        ADD_FAILURE() << "a node enumerated";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::InvalidCastException>());
    }
    EXPECT_THROW(ScriptRuntime::GetEnumerator(nullptr), ManagedException);
}

TEST_F(RuntimeEnumerationTest, AnIteratorMethodReturningIEnumerableEnumeratesOnceThenRaisesNotSupported)
{
    Ref<System::Collections::IEnumerable> sequence = Countdown(3);
    EXPECT_EQ(Drain(*ScriptRuntime::GetEnumerator(sequence.GetObject())), (std::vector<std::string>{"3", "2", "1"}));
    try
    {
        // Draining used the sequence up. The second GetEnumerator raises by itself, before any
        // MoveNext.
        sequence->GetEnumerator();
        ADD_FAILURE() << "a second enumeration raised nothing";
    }
    catch (const ManagedException& e)
    {
        EXPECT_TRUE(e.Is<System::NotSupportedException>());
    }
}

TEST_F(RuntimeEnumerationTest, ArrayListAndHashtableAnswerIListAndIDictionary)
{
    Ref<System::Collections::ArrayList> list = New<System::Collections::ArrayList>();
    System::Collections::IList& asList = *list;
    EXPECT_EQ(asList.Add(ScriptRuntime::Box(1)), 0);
    EXPECT_EQ(asList.Add(New<Node>(2)), 1);
    // The null goes in front and shifts the others, giving null, 1, node2. RemoveAt(0) then
    // restores the earlier order.
    asList.Insert(0, nullptr);
    EXPECT_EQ(asList.get_Count(), 3);
    EXPECT_EQ(asList.IndexOf(nullptr), 0);
    asList.RemoveAt(0);
    EXPECT_TRUE(asList.Contains(ScriptRuntime::Box(1))); // boxed values compare by value
    EXPECT_EQ(Drain(*asList.GetEnumerator()), (std::vector<std::string>{"1", "node2"}));

    Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
    System::Collections::IDictionary& asDictionary = *table;
    auto key = System::String::FromUtf8("k");
    asDictionary.Add(key, New<Node>(5));
    // A second string object with the same text finds the entry, so keys compare by content and
    // not by identity.
    EXPECT_TRUE(asDictionary.Contains(System::String::FromUtf8("k")));
    // A missing key reads as null and raises nothing, while adding a key twice raises.
    EXPECT_EQ(asDictionary.get_Item(System::String::FromUtf8("absent")), nullptr);
    EXPECT_THROW(asDictionary.Add(key, nullptr), ManagedException);
    asDictionary.Remove(key);
    EXPECT_EQ(asDictionary.get_Count(), 0);
    EXPECT_TRUE(table->GetClass()->IsSubclassOf(ScriptRuntime::ClassOf<System::Collections::IDictionary>()));
}
} // namespace RuntimeEnumerationTests
