/*
 * Drives objects through their life: produced under a given or a fresh instance ID, entered in the
 * registry, found by ID or type, and destroyed by pointer, ID or batch. What a step did is read
 * back from process-wide state: the registry's lookups, the live count, the allocators' byte
 * counts and the captured log. That state outlives a test, so counts are compared with a value
 * taken at the start and objects must be gone at the end. Tests hand objects to the fixture
 * through Make or m_Owned, or destroy them in their own body; one object must not go both ways.
 */
#include "Runtime/BaseClasses/Object.h"

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/BatchDeleteObjects.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/PersistentObjectHooks.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <set>
#include <thread>
#include <vector>

namespace ObjectTests
{
// Destroys what a test produced, even when an assertion returns early.
class ObjectFixture : public testing::Test
{
protected:
    // Ownership goes to the fixture at once, before the test can assert on the object. A null
    // result passes through unrecorded, so a refused production leaves nothing for TearDown. With
    // instanceID 0 the object gets a fresh runtime ID.
    template <class T> T* Make(int32_t instanceID = 0, ObjectCreationMode mode = ObjectCreationMode::Default)
    {
        T* object = Object::Produce<T>(instanceID, kMemBaseObject, mode);
        if (object != nullptr)
            m_Owned.push_back(object);
        return object;
    }
    // For a test that needs the object gone before its end. The pointer leaves m_Owned first, or
    // TearDown would destroy it a second time; a pointer that was not listed is simply destroyed.
    void Destroy(Object* object)
    {
        m_Owned.erase(std::remove(m_Owned.begin(), m_Owned.end(), object), m_Owned.end());
        DestroySingleObject(object);
    }
    // The objects go before the hooks are reset, so a persistent object left over still reports to
    // the hooks its test installed.
    void TearDown() override
    {
        // Calls DestroySingleObject and not Destroy, which would erase from the vector this loop
        // walks.
        for (Object* object : m_Owned)
            DestroySingleObject(object);
        SetPersistentObjectHooks(nullptr);
        SetObjectScriptingHooks(nullptr);
    }

    // Holds live objects, each listed once. A test that destroys one by another route than Destroy
    // has to take it out of here itself.
    std::vector<Object*> m_Owned;
};

TEST_F(ObjectFixture, ProducedObjectIsRegisteredWhenCreatedByClass)
{
    // Taken as a base, because the process may hold live objects that this test did not make.
    const size_t before = GetLiveObjectCount();
    TestObjectA* object = Make<TestObjectA>();
    ASSERT_NE(object, nullptr);

    const int32_t id = object->GetInstanceID();
    // IDs handed out at run time are negative and even, such as -12; even IDs above 0 belong to
    // files.
    EXPECT_LT(id, 0);
    EXPECT_EQ(id % 2, 0);
    EXPECT_EQ(FindLiveObject(id), object);
    EXPECT_EQ(InstanceIDToObject(id), object);
    EXPECT_EQ(GetLiveObjectCount(), before + 1);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), TestObjectA::GetTypeStatic()->typeIndex);
    EXPECT_EQ(object->GetTypeRecord(), TestObjectA::GetTypeStatic());
    EXPECT_EQ(object->GetClassID(), kTestObjectAClassID);
    EXPECT_STREQ(object->GetClassName(), "TestObjectA");
    EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
    EXPECT_EQ(object->GetHideFlags(), 0u);
    EXPECT_FALSE(object->IsPersistent());
    EXPECT_TRUE(object->Is<TestObjectBase>());
    EXPECT_TRUE(object->Is<Object>());
    EXPECT_FALSE(object->Is<TestObjectB>());
    // The object is exactly a TestObjectA, so a cast up to its base works while one down to a
    // derived class gives null.
    EXPECT_EQ(DynamicObjectCast<TestObjectAChild>(object), nullptr);

    // The script layer reads instance IDs right after the virtual-table pointer.
    int32_t atOffset8 = 0;
    // The cast to Object* comes first so that the offset counts from the Object part. Eight bytes
    // is one virtual-table pointer on a 64-bit target, and memcpy reads the value without an
    // aliasing problem. Moving the ID field or adding one ahead of it breaks this check.
    std::memcpy(&atOffset8, reinterpret_cast<const char*>(static_cast<Object*>(object)) + 8, sizeof(atOffset8));
    EXPECT_EQ(atOffset8, id);
}

TEST_F(ObjectFixture, SuccessiveRuntimeIDsStepDownByTwoWhenProduced)
{
    TestObjectA* first = Make<TestObjectA>();
    TestObjectB* second = Make<TestObjectB>();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    // Holds only while nothing else takes a runtime ID between the two calls: after -12 comes -14.
    // The step of two keeps the IDs even.
    EXPECT_EQ(second->GetInstanceID(), first->GetInstanceID() - 2);
}

// Other tests in this process move the counter on, so its starting point can't be checked here
// directly. The objects made in the child end with it and leave the parent's registry and counter
// alone.
TEST(ObjectDeathTest, FirstRuntimeIDsAreMinus12AndMinus14WhenTheProcessIsFresh)
{
    // A death-test child is a fresh process (the "threadsafe" style re-runs the binary), so the
    // ID counter is where it starts; the exit code tells the result.
    EXPECT_EXIT(
        {
            Object* first = Object::Produce<TestObjectA>();
            Object* second = Object::Produce<TestObjectB>();
            const bool ok = first->GetInstanceID() == -12 && second->GetInstanceID() == -14;
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

TEST_F(ObjectFixture, ProduceReturnsNullAndLeavesNothingWhenTheClassCannotServe)
{
    // The refusals below are measured against this count: a half-made object that stayed
    // registered would raise it.
    const size_t before = GetLiveObjectCount();
    // Abstract: no create function.
    EXPECT_EQ(Object::Produce(TestObjectBase::GetTypeStatic(), TestObjectBase::GetTypeStatic(), 0, kMemBaseObject,
                              ObjectCreationMode::Default),
              nullptr);
    // Null types are answered with null, like a class that can't be created.
    EXPECT_EQ(Object::Produce(nullptr, nullptr, 0, kMemBaseObject, ObjectCreationMode::Default), nullptr);
    // Wrong class for the target: produced, reset, destroyed.
    EXPECT_EQ(Object::Produce(TestObjectB::GetTypeStatic(), TestObjectA::GetTypeStatic(), 0, kMemBaseObject,
                              ObjectCreationMode::Default),
              nullptr);
    // The first type is the target, the second the class to make. A base object is no instance of
    // its derived class, so this is refused although the two are related.
    EXPECT_EQ(Object::Produce(TestObjectAChild::GetTypeStatic(), TestObjectA::GetTypeStatic(), 0, kMemBaseObject,
                              ObjectCreationMode::Default),
              nullptr);
    EXPECT_EQ(GetLiveObjectCount(), before);

    // The count alone could hide one object lost and another left behind, so the registry is also
    // asked by type. This expects earlier tests to have left no object of this family.
    dynamic_array<Object*> left(kMemTest);
    FindObjectsOfType(TestObjectBase::GetTypeStatic(), left);
    EXPECT_TRUE(left.empty());

    // A derived class satisfies its base as target.
    Object* child = Object::Produce(TestObjectA::GetTypeStatic(), TestObjectAChild::GetTypeStatic(), 0,
                                    kMemBaseObject, ObjectCreationMode::Default);
    // The untyped Produce goes round Make, so the object is added to the fixture's list by hand.
    ASSERT_NE(child, nullptr);
    m_Owned.push_back(child);
    EXPECT_EQ(child->GetTypeRecord(), TestObjectAChild::GetTypeStatic());
}

TEST_F(ObjectFixture, GivenInstanceIDIsRegisteredAccordingToCreationMode)
{
    TestObjectA* plain = Make<TestObjectA>(1001, ObjectCreationMode::Default);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(plain->GetInstanceID(), 1001);
    EXPECT_EQ(FindLiveObject(1001), plain);

    // With DefaultNoLock the caller holds the registry lock for the whole production. It is
    // released before the next ASSERT, which returns early on failure and would otherwise leave
    // the registry locked.
    LockObjectRegistry();
    TestObjectA* noLock = Make<TestObjectA>(1003, ObjectCreationMode::DefaultNoLock);
    UnlockObjectRegistry();
    ASSERT_NE(noLock, nullptr);
    EXPECT_EQ(FindLiveObject(1003), noLock);

    // A loading thread's object carries its ID and type index but waits for the persistent manager.
    TestObjectA* loaded = Make<TestObjectA>(1005, ObjectCreationMode::FromNonMainThread);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 1005);
    EXPECT_EQ(loaded->GetRuntimeTypeIndex(), TestObjectA::GetTypeStatic()->typeIndex);
    // The object exists and knows its ID, yet a lookup by that ID finds nothing until
    // RegisterInstanceID has entered it.
    EXPECT_EQ(FindLiveObject(1005), nullptr);
    Object::RegisterInstanceID(loaded);
    EXPECT_EQ(FindLiveObject(1005), loaded);
}

TEST_F(ObjectFixture, TakenInstanceIDIsRefusedWhenRegisteredTwice)
{
    TestObjectA* first = Make<TestObjectA>(2001);
    // FromNonMainThread lets the second object carry 2001 without claiming it. In Default mode
    // production itself would be refused, and there would be no object left to register by hand.
    TestObjectB* second = Make<TestObjectB>(2001, ObjectCreationMode::FromNonMainThread);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);

    LogCapture capture;
    EXPECT_FALSE(Object::RegisterInstanceID(second));
    EXPECT_TRUE(capture.HasEntryContaining(
        "Object of class TestObjectB cannot be registered: instance ID 2001 is already in use."));
    // The refusal must leave the existing entry alone and not overwrite it with the newcomer.
    EXPECT_EQ(FindLiveObject(2001), first);

    // Destroying the refused object must not take the first one's entry with it.
    Destroy(second);
    EXPECT_EQ(FindLiveObject(2001), first);
}

// Even IDs (the runtime ones and the files') live in a paged table, odd ones in the map: each kind, at
// the table's ends, its pages' edges and beside them, is found while live, refused when taken, gone
// once destroyed and found again when it comes back (a file's object reloaded under its ID), with the
// live count following and the table's memory given back each time.
TEST_F(ObjectFixture, EveryKindOfInstanceIDIsFoundRefusedWhenTakenAndGoneOnceDestroyed)
{
    // A page holds even IDs only, so it spans twice as many IDs as it has slots; that is the 2 in
    // the shift. A chunk is in turn a power of two of such pages.
    constexpr int32_t kPageIDs = 2 << ObjectRegistryDetail::kIDPageBits; // the IDs one page spans
    constexpr int32_t kChunkIDs = kPageIDs << ObjectRegistryDetail::kIDChunkBits;
    struct Case
    {
        const char* name;
        int32_t id;
    };
    // The extremes are chosen by parity: the smallest int32_t, -2147483648, is even and goes to
    // the table, while the largest, 2147483647, is odd and goes to the map. The runtime ID on its
    // own page is -12 - 10000 = -10012.
    const Case cases[] = {
        {"the first runtime ID", -12},
        {"an even ID above the runtime ones", -10},
        {"the even ID next to 0", -2},
        {"an odd negative ID", -13},
        {"a runtime ID on a page of its own", -12 - 2 * 5000},
        {"the last runtime ID", std::numeric_limits<int32_t>::min()},
        {"the odd ID beside it", std::numeric_limits<int32_t>::min() + 1},
        {"the first file ID", 2},
        {"the last file ID of the first page", kPageIDs - 2},
        {"the first file ID of the second page", kPageIDs},
        {"a file ID alone in its chunk", 3 * kChunkIDs + 2 * 77},
        {"the largest even ID", std::numeric_limits<int32_t>::max() - 1},
        {"the largest ID, odd", std::numeric_limits<int32_t>::max()},
        {"an odd file ID", 4001},
    };
    // The tables allocate under kMemBaseObject and the objects below are made under kMemTest, so a
    // change in this allocator's size comes from the tables alone.
    BaseAllocator* const tables = GetMemoryManager().GetAllocator(kMemBaseObject);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (FindLiveObject(c.id) != nullptr)
            continue; // a runtime ID this process handed out already
        // Both figures are taken once per case and must hold again after each pass, so memory left
        // behind by the first pass can't become the base for the second.
        const size_t live = GetLiveObjectCount();
        const size_t tableBytes = tables->GetAllocatedMemorySize();
        for (const char* pass : {"first made", "made again"})
        {
            SCOPED_TRACE(pass);
            // Made without Make, since the loop body destroys it itself.
            TestObjectA* object = Object::Produce<TestObjectA>(c.id, kMemTest);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(FindLiveObject(c.id), object);
            EXPECT_EQ(InstanceIDToObject(c.id), object);
            EXPECT_EQ(GetLiveObjectCount(), live + 1);
            // Beside it, and the ID of the other sign with the same low bits (the other direction's half).
            const int64_t id = c.id;
            // The neighbours are computed in 64 bits, because id - 2 at the smallest ID and id + 2
            // at the largest would overflow int32_t. The XOR flips only the sign bit: 2 becomes
            // -2147483646 and -12 becomes 2147483636. A lookup that dropped the sign would find
            // the object under both.
            const int64_t others[] = {id - 2, id - 1, id + 1, id + 2, c.id ^ std::numeric_limits<int32_t>::min()};
            for (const int64_t other : others)
            {
                // Neighbours past either end are skipped: for the smallest ID that leaves out id -
                // 2 and id - 1, for the largest id + 1 and id + 2.
                if (other >= std::numeric_limits<int32_t>::min() && other <= std::numeric_limits<int32_t>::max())
                {
                    // Compared with this object and not with null, because another live object may
                    // rightly hold the neighbouring ID.
                    EXPECT_NE(FindLiveObject(int32_t(other)), object) << "ID " << other << " is not it";
                }
            }
            {
                LogCapture capture;
                // A different class is tried under the same ID, so the refusal has to come from
                // the ID being taken and not from the type.
                EXPECT_EQ(Object::Produce<TestObjectB>(c.id, kMemTest), nullptr);
                EXPECT_EQ(FindLiveObject(c.id), object) << "the holder keeps its ID";
            }
            DestroySingleObject(object);
            EXPECT_EQ(FindLiveObject(c.id), nullptr);
            EXPECT_EQ(InstanceIDToObject(c.id), nullptr);
            EXPECT_EQ(GetLiveObjectCount(), live);
            // Checked after each pass: a page kept for an object that is gone would show here as
            // extra bytes.
            EXPECT_EQ(tables->GetAllocatedMemorySize(), tableBytes) << "a page made for the object goes with it";
        }
    }
}

// A dense run of IDs, as a file's load or the runtime counter hands them out, across a page's edge:
// the objects share their pages, each page stays while any of its objects lives (every other one still
// found) and goes with its last; the runs are where no other test registers.
TEST_F(ObjectFixture, DenseRunOfInstanceIDsSharesPagesThatGoWithTheirLastObject)
{
    constexpr int32_t kPageIDs = 2 << ObjectRegistryDetail::kIDPageBits;
    constexpr int32_t kRunLength = 12;
    struct Case
    {
        const char* name;
        // A multiple of the page span. The run goes from pageEdge - 12 to pageEdge + 10 in steps
        // of 2, which puts six IDs below the edge and six from the edge upwards.
        int32_t pageEdge; // the run's middle ID starts a page
    };
    const Case cases[] = {
        {"file IDs", 20000 * kPageIDs},
        {"runtime IDs", -200000 * kPageIDs},
    };
    BaseAllocator* const tables = GetMemoryManager().GetAllocator(kMemBaseObject);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const int32_t first = c.pageEdge - kRunLength;
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < kRunLength; ++i)
            ids.push_back(first + 2 * i);
        // The run must be wholly unused, or productions would be refused and pages already present
        // would spoil the byte counts.
        for (int32_t id : ids)
            ASSERT_EQ(FindLiveObject(id), nullptr) << id;
        const size_t tableBytes = tables->GetAllocatedMemorySize();
        std::vector<Object*> objects; // under the test's label: the table's memory alone is measured
        for (int32_t id : ids)
        {
            objects.push_back(Object::Produce<TestObjectA>(id, kMemTest));
            ASSERT_NE(objects.back(), nullptr) << id;
            // Listed in both vectors: objects gives access by position, m_Owned cleans up if an
            // assertion leaves the test early.
            m_Owned.push_back(objects.back());
        }
        const size_t runBytes = tables->GetAllocatedMemorySize();
        EXPECT_GT(runBytes, tableBytes) << "the run made its pages";
        // Those below the edge go first, all but the last: their page stays for it.
        const size_t belowEdge = size_t(kRunLength / 2);
        // belowEdge is 6, so this destroys positions 0 to 4 and leaves 5 as the only live object
        // of the run on the lower page.
        for (size_t i = 0; i + 1 < belowEdge; ++i)
            Destroy(objects[i]);
        EXPECT_EQ(tables->GetAllocatedMemorySize(), runBytes) << "a page with a live object stays";
        // Positions 0 to 4 must give null and 5 to 11 their objects, so emptying slots has not
        // disturbed the others on the same page.
        for (size_t i = 0; i < ids.size(); ++i)
            EXPECT_EQ(FindLiveObject(ids[i]), i + 1 < belowEdge ? nullptr : objects[i]) << ids[i];
        // Position 5 was the last one below the edge; with it the lower page must go, while the
        // upper page still serves its six.
        Destroy(objects[belowEdge - 1]);
        const size_t aboveOnly = tables->GetAllocatedMemorySize();
        EXPECT_LT(aboveOnly, runBytes) << "the page below the edge went with its last object";
        for (size_t i = belowEdge; i < ids.size(); ++i)
            EXPECT_EQ(FindLiveObject(ids[i]), objects[i]) << ids[i];
        for (size_t i = belowEdge; i < ids.size(); ++i)
            Destroy(objects[i]);
        // Back to the size from before the run, so the upper page is given back too, along with
        // whatever else the run made the tables take.
        EXPECT_EQ(tables->GetAllocatedMemorySize(), tableBytes);
        for (int32_t id : ids)
            EXPECT_EQ(FindLiveObject(id), nullptr) << id;
    }
}

TEST_F(ObjectFixture, ProducingUnderATakenInstanceIDAnswersNullAndDestroysTheRefusedObject)
{
    TestObjectA* first = Make<TestObjectA>(2003);
    ASSERT_NE(first, nullptr);
    // Counted with the first object already live, so a refused production must leave the figure
    // exactly here.
    const size_t live = GetLiveObjectCount();
    for (ObjectCreationMode mode : {ObjectCreationMode::Default, ObjectCreationMode::DefaultNoLock})
    {
        SCOPED_TRACE(mode == ObjectCreationMode::Default ? "with the lock" : "under the caller's lock");
        LogCapture capture;
        // Only DefaultNoLock expects the lock to be held by the caller, so it is taken and
        // released for that mode alone.
        if (mode == ObjectCreationMode::DefaultNoLock)
            LockObjectRegistry();
        // A null from Make is not listed, so TearDown has nothing to destroy for the refused
        // object; Produce must already have done that.
        TestObjectB* refused = Make<TestObjectB>(2003, mode);
        if (mode == ObjectCreationMode::DefaultNoLock)
            UnlockObjectRegistry();
        EXPECT_EQ(refused, nullptr);
        EXPECT_TRUE(capture.HasEntryContaining(
            "Object of class TestObjectB cannot be registered: instance ID 2003 is already in use."));
        EXPECT_EQ(FindLiveObject(2003), first) << "the holder keeps its ID";
        EXPECT_EQ(GetLiveObjectCount(), live) << "the refused object is gone (leak detection checks its memory)";
    }
}

TEST_F(ObjectFixture, DirectlyCreatedObjectIsRegisteredResetAndAwakenedWhenTheCallerFollowsTheProtocol)
{
    // The create function only constructs: the object has ID 0 and the unregistered type index.
    // Registration, Reset and AwakeFromLoad are left to the caller, in that order.
    Object* raw = TestObjectA::GetTypeStatic()->createFunction(kMemBaseObject, ObjectCreationMode::Default);
    ASSERT_NE(raw, nullptr);
    TestObjectA* object = static_cast<TestObjectA*>(raw);
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), Object::kUnregisteredTypeIndex);
    EXPECT_FALSE(object->Is<Object>());  // unregistered objects derive from nothing

    // Gives the object its ID and its type index, after which type queries such as Is begin to
    // answer.
    Object::RegisterWithNewInstanceID(object);
    m_Owned.push_back(object);
    object->Reset();
    object->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    EXPECT_EQ(FindLiveObject(object->GetInstanceID()), object);
    EXPECT_TRUE(object->Is<TestObjectBase>());
    // A count of exactly one shows that neither creation nor registration had already called Reset
    // or AwakeFromLoad.
    EXPECT_EQ(object->m_ResetCount, 1);
    EXPECT_EQ(object->m_AwakeCount, 1);
    EXPECT_EQ(object->m_LastAwakeMode, AwakeFromLoadMode::InstantiateOrCreateFromCode);
}

TEST_F(ObjectFixture, DestroyedObjectIsGoneWhenDestroyedByPointerOrID)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough, because the lambdas below capture nothing.
        void (*destroy)(Object* object);
    };
    const Case cases[] = {
        {"DestroySingleObject", [](Object* o) { DestroySingleObject(o); }},
        {"DestroyObjectLocked", [](Object* o) { DestroyObjectLocked(o); }},
        {"DeleteObjectsBatched", [](Object* o) {
             // The batch call takes an array of IDs, so the ID is copied to a local that can be
             // passed as an array of one.
             const int32_t id = o->GetInstanceID();
             DeleteObjectsBatched(&id, 1);
         }},
        {"DestroyObjectByInstanceID", [](Object* o) { DestroyObjectByInstanceID(o->GetInstanceID(), false); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const size_t before = GetLiveObjectCount();
        TestObjectB* object = Object::Produce<TestObjectB>();
        ASSERT_NE(object, nullptr);
        const int32_t id = object->GetInstanceID();
        int32_t idSeenByPreDestroy = 0;
        // The object writes its ID through this pointer during its own cleanup. It can't be asked
        // afterwards, as its memory is gone by then, so the value has to land in the test's local.
        object->m_PreDestroyInstanceID = &idSeenByPreDestroy;

        c.destroy(object);
        EXPECT_EQ(idSeenByPreDestroy, id);  // PreDestroyCleanup runs before the ID is cleared
        EXPECT_EQ(FindLiveObject(id), nullptr);
        EXPECT_EQ(InstanceIDToObject(id), nullptr);
        EXPECT_FALSE(IsObjectAvailable(id));
        EXPECT_EQ(GetLiveObjectCount(), before);
        dynamic_array<Object*> left(kMemTest);
        // Searching by type covers the per-type set as well as the ID lookup. The result is empty
        // only if no other TestObjectB is live in the process.
        FindObjectsOfType(TestObjectB::GetTypeStatic(), left);
        EXPECT_TRUE(left.empty());
    }

    // Null objects and unknown IDs are ignored.
    DestroySingleObject(nullptr);
    DestroyObjectLocked(nullptr);
    DeleteObjectMemory(nullptr);
    DestroyObjectByInstanceID(-123456, false);
}

TEST_F(ObjectFixture, UnregisteredObjectMemoryIsFreedWhenDeletedAfterUnregistration)
{
    TestObjectB* object = Object::Produce<TestObjectB>();
    ASSERT_NE(object, nullptr);
    // Copied before unregistration, which sets the object's own ID to 0.
    const int32_t id = object->GetInstanceID();
    // Splits destruction in two: the object leaves the registry here but its memory stays valid,
    // which is why its ID can still be read on the next line.
    UnregisterObject(object);
    EXPECT_EQ(object->GetInstanceID(), 0);
    EXPECT_EQ(FindLiveObject(id), nullptr);
    DeleteObjectMemory(object);  // the sanitizer checks the block is freed once, under its label
}

namespace
{
// One call of the unpersist hook, kept so that the test can check order and arguments after the
// objects are gone.
struct UnpersistCall
{
    int32_t instanceID;
    int32_t mode;
};
// At namespace scope because the hook is a plain function pointer with no context to carry a
// vector. It keeps its entries between tests, so a test clears it before use.
std::vector<UnpersistCall> s_UnpersistCalls;
void RecordUnpersist(int32_t instanceID, int32_t mode)
{
    s_UnpersistCalls.push_back({instanceID, mode});
}
} // namespace

TEST_F(ObjectFixture, PersistentObjectForgetsItsFileWhenDestroyed)
{
    // Static because the hooks are installed by pointer and TearDown still destroys objects with
    // them in place, after this body has returned.
    static PersistentObjectHooks hooks;
    hooks.makeObjectUnpersistent = &RecordUnpersist;
    SetPersistentObjectHooks(&hooks);
    s_UnpersistCalls.clear();

    TestObjectA* persistent = Make<TestObjectA>(3001);
    TestObjectA* runtime = Make<TestObjectA>();
    TestObjectA* byID = Make<TestObjectA>(3003);
    ASSERT_TRUE(persistent && runtime && byID);
    persistent->SetIsPersistent(true);
    EXPECT_TRUE(persistent->IsPersistent());

    Destroy(persistent);
    Destroy(runtime);  // not persistent: no call
    // Taken out of the list by hand, since Destroy would destroy it by pointer and the route by ID
    // is the one wanted here.
    m_Owned.erase(std::remove(m_Owned.begin(), m_Owned.end(), byID), m_Owned.end());
    DestroyObjectByInstanceID(3003, true);
    DestroyObjectByInstanceID(3005, true);  // no live object: the file association still goes

    // Three calls from five objects and IDs: 3001 for its persistent flag, 3003 and 3005 because
    // true was passed with the ID. 3003 was never marked persistent, so on that route the argument
    // decides. ASSERT stops the test before the indexing below could run past the end.
    ASSERT_EQ(s_UnpersistCalls.size(), 3u);
    EXPECT_EQ(s_UnpersistCalls[0].instanceID, 3001);
    // Destroying by pointer passes mode 1, destroying by ID passes mode 0.
    EXPECT_EQ(s_UnpersistCalls[0].mode, 1);
    EXPECT_EQ(s_UnpersistCalls[1].instanceID, 3003);
    EXPECT_EQ(s_UnpersistCalls[1].mode, 0);
    EXPECT_EQ(s_UnpersistCalls[2].instanceID, 3005);
    EXPECT_EQ(FindLiveObject(3003), nullptr);
}

TEST_F(ObjectFixture, FlagWordFieldsStayApartWhenSet)
{
    TestObjectA* object = Make<TestObjectA>();
    ASSERT_NE(object, nullptr);
    const uint32_t typeIndex = object->GetRuntimeTypeIndex();

    struct Case
    {
        uint32_t flags;
        uint32_t stored;
    };
    // Seven bits are kept for the hide flags. 0x80 is the eighth, so it is dropped and 0 is
    // stored; 0xFFFFFFFF is cut to 0x7F. Without the mask the extra bits would spill into the
    // fields next to it, which the loop reads back each time.
    const Case cases[] = {{0x7F, 0x7F}, {0x80, 0}, {0xFFFFFFFF, 0x7F}, {0x04, 0x04}, {0, 0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags);
        object->SetHideFlags(c.flags);
        EXPECT_EQ(object->GetHideFlags(), c.stored);
        // Bit 2 has the value 4: set for 0x7F and 0x04, clear for 0x80, which is stored as 0.
        EXPECT_EQ(object->HasHideFlagBit2(), (c.stored & 4) != 0);
        EXPECT_EQ(object->GetMemoryLabel(), kMemBaseObject);
        EXPECT_EQ(object->GetRuntimeTypeIndex(), typeIndex);
        EXPECT_FALSE(object->IsPersistent());
    }
    // The persistent flag is switched on and off around a full set of hide flags, so a write that
    // touched neighbouring bits would show in either field.
    object->SetIsPersistent(true);
    object->SetHideFlags(0x7F);
    object->SetIsPersistent(false);
    EXPECT_EQ(object->GetHideFlags(), 0x7Fu);
    EXPECT_EQ(object->GetRuntimeTypeIndex(), typeIndex);
}

TEST_F(ObjectFixture, FindObjectsOfTypeCoversSubclassesWhenAskedForABase)
{
    TestObjectA* a = Make<TestObjectA>();
    TestObjectB* b = Make<TestObjectB>();
    TestObjectAChild* child = Make<TestObjectAChild>();
    TestObjectA* positive = Make<TestObjectA>(4001);
    ASSERT_TRUE(a && b && child && positive);

    dynamic_array<Object*> found(kMemTest);
    FindObjectsOfType(TestObjectA::GetTypeStatic(), found, true);
    // The TestObjectA, its child class object and the one under 4001 match; the TestObjectB does
    // not. If a has -12, b -14 and child -16, the order is -16, -12, 4001.
    ASSERT_EQ(found.size(), 3u);
    // Ascending as signed integers: negative runtime IDs first, the newest (lowest) leading.
    EXPECT_EQ(found[0], child);
    EXPECT_EQ(found[1], a);
    EXPECT_EQ(found[2], positive);

    dynamic_array<int32_t> ids(kMemTest);
    FindInstanceIDsOfType(TestObjectBase::GetTypeStatic(), ids, true);
    // Asking for the common base adds the TestObjectB, and the only positive ID comes last.
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
    EXPECT_EQ(ids[3], 4001);

    dynamic_array<Object*> onlyB(kMemTest);
    FindObjectsOfType(TestObjectB::GetTypeStatic(), onlyB);
    ASSERT_EQ(onlyB.size(), 1u);
    EXPECT_EQ(onlyB[0], b);
}

TEST_F(ObjectFixture, ClearLoadedInstanceIDsZeroesLiveIDsWhenGivenAnArray)
{
    TestObjectA* live = Make<TestObjectA>(7);
    ASSERT_NE(live, nullptr);
    // Of these only 7 belongs to a live object, so only that entry becomes 0. Entries keep their
    // places: the array is neither shortened nor reordered.
    int32_t ids[] = {5, 7, 0, -999};
    ClearLoadedInstanceIDs(ids, 4);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(ids[1], 0);
    EXPECT_EQ(ids[2], 0);
    EXPECT_EQ(ids[3], -999);
}

TEST_F(ObjectFixture, ConcurrentRegistrationsGetDistinctIDsWhenRacing)
{
    constexpr int kThreads = 4;
    constexpr int kPerThread = 500;
    // Sized before the threads start and not resized after, so each thread can append to its own
    // inner vector without a lock. The registry is the only thing they contend for.
    std::vector<std::vector<Object*>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
    {
        // t is captured by value because the loop changes it while threads run; made is captured
        // by reference and outlives them through the joins.
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPerThread; ++i)
                made[t].push_back(Object::Produce<TestObjectB>());
        });
    }
    for (std::thread& thread : threads)
        thread.join();

    // A set drops duplicates, so 4 * 500 objects give 2000 entries only if no ID was handed out
    // twice.
    std::set<int32_t> ids;
    for (const auto& list : made)
    {
        for (Object* object : list)
        {
            ASSERT_NE(object, nullptr);
            ids.insert(object->GetInstanceID());
            // Done after the joins on the test's own thread, as m_Owned has no lock. For the same
            // reason the threads call Produce and not Make.
            m_Owned.push_back(object);
        }
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads * kPerThread));
    for (int32_t id : ids)
        EXPECT_NE(FindLiveObject(id), nullptr);
}

// The registry's tables (the instance-ID map under BaseObject, the per-type sets under HashMap) give
// back what a crowd of objects made them take: a million objects, made and destroyed in rounds of a
// scene's size, leave each label's allocator where it started. The objects live under their own
// label, so only the tables are measured.
TEST_F(ObjectFixture, RegistryMemoryStaysFlatWhenAMillionObjectsAreCreatedAndDestroyed)
{
    // Ten rounds of 100000 make the million. Growth that repeats per round would show as a size
    // differing from the base after one of them.
    constexpr int kRounds = 10;
    constexpr int kPerRound = 100000;
    std::vector<Object*> made;
    made.reserve(kPerRound);
    // Warm-up: the type's set is made by its first object and kept at its smallest size.
    for (int i = 0; i < 1000; ++i)
        made.push_back(Object::Produce<TestObjectA>(0, kMemTest));
    for (Object* object : made)
        DestroySingleObject(object);
    made.clear();
    BaseAllocator* const idMapAllocator = GetMemoryManager().GetAllocator(kMemBaseObject);
    BaseAllocator* const typeSetAllocator = GetMemoryManager().GetAllocator(kMemHashMap);
    // Read after the warm-up, so what the first objects leave in place for good counts as part of
    // the base.
    const size_t idMapBefore = idMapAllocator->GetAllocatedMemorySize();
    const size_t typeSetsBefore = typeSetAllocator->GetAllocatedMemorySize();
    for (int round = 0; round < kRounds; ++round)
    {
        for (int i = 0; i < kPerRound; ++i)
            made.push_back(Object::Produce<TestObjectA>(0, kMemTest));
        for (Object* object : made)
            DestroySingleObject(object);
        made.clear();
        // Checked once the round's objects are destroyed and the list is cleared, so an early
        // return here leaves none of them behind.
        ASSERT_EQ(idMapAllocator->GetAllocatedMemorySize(), idMapBefore) << "instance-ID map, round " << round;
        ASSERT_EQ(typeSetAllocator->GetAllocatedMemorySize(), typeSetsBefore) << "type sets, round " << round;
    }
}

TEST(Object, DisallowedCallFlagsReturnThePreviousValueWhenSet)
{
    // The flags are shared by the process, so the original value is kept and put back by the
    // second Set call. The checks are EXPECT and not ASSERT, so that call runs even when an
    // earlier one fails.
    const int32_t original = GetDisallowedCallFlags();
    EXPECT_EQ(SetDisallowedCallFlags(kDisallowSendMessage), original);
    EXPECT_EQ(GetDisallowedCallFlags(), kDisallowSendMessage);
    EXPECT_EQ(SetDisallowedCallFlags(original), kDisallowSendMessage);
    EXPECT_EQ(GetDisallowedCallFlags(), original);
}
} // namespace ObjectTests
