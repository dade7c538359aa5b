/*
 * Checks how a PPtr turns its instance ID into an object at the moment of use: from the live
 * objects first, then through the persistent object hooks, with null for a missing object or one
 * of another class. There is no fixture, so a test destroys its own objects and takes its hooks
 * away again.
 */
#include "Runtime/BaseClasses/PPtr.h"

#include "Runtime/BaseClasses/PersistentObjectHooks.h"
#include "Runtime/BaseClasses/Tests/TestObjects.h"

#include <gtest/gtest.h>

namespace PPtrTests
{
TEST(PPtr, ResolvesToTheLiveObjectAndToNullAfterDestroy)
{
    TestObjectA* object = Object::Produce<TestObjectA>();
    ASSERT_NE(object, nullptr);
    PPtr<TestObjectA> pointer(object);
    PPtr<TestObjectBase> asBase = pointer;
    PPtr<Object> asObject(object->GetInstanceID());

    EXPECT_EQ(pointer.GetInstanceID(), object->GetInstanceID());
    EXPECT_EQ(static_cast<TestObjectA*>(pointer), object);
    EXPECT_EQ(asBase.Resolve(), object);
    EXPECT_EQ(asObject.Resolve(), object);
    EXPECT_EQ(pointer->GetClassID(), kTestObjectAClassID);
    EXPECT_TRUE(pointer.IsValid());

    DestroySingleObject(object);
    // The pointers are not told of the destruction; they look the ID up again and find nothing.
    EXPECT_EQ(pointer.Resolve(), nullptr);
    EXPECT_EQ(asBase.Resolve(), nullptr);
    EXPECT_FALSE(pointer.IsValid());
    EXPECT_TRUE(pointer.IsSet());  // the ID stays; only resolution fails
}

TEST(PPtr, ResolvesToNullWhenTheIDNamesNothingOrAnotherClass)
{
    TestObjectB* b = Object::Produce<TestObjectB>();
    ASSERT_NE(b, nullptr);

    struct Case
    {
        const char* name;
        int32_t instanceID;
    };
    // The last case names a live object, so null there comes from the class check and not from a
    // failed lookup.
    const Case cases[] = {{"zero", 0}, {"unused negative", -7}, {"unused positive", 99991}, {"wrong class", b->GetInstanceID()}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        PPtr<TestObjectA> pointer(c.instanceID);
        EXPECT_EQ(pointer.Resolve(), nullptr);
    }
    PPtr<TestObjectA> fromNull(static_cast<const TestObjectA*>(nullptr));
    EXPECT_FALSE(fromNull.IsSet());
    DestroySingleObject(b);
}

namespace
{
Object* s_FileObject = nullptr;
int32_t s_LoadRequests = 0;
// Counts a request before looking at the ID, so refused IDs count too. Asked again for 5001, it
// answers with the object already made.
Object* LoadFromFile(int32_t instanceID)
{
    ++s_LoadRequests;
    if (instanceID != 5001)
        return nullptr;
    if (s_FileObject == nullptr)
        s_FileObject = Object::Produce<TestObjectA>(5001);
    return s_FileObject;
}
bool IsInFile(int32_t instanceID)
{
    return instanceID == 5001;
}
} // namespace

TEST(PPtr, LoadsThroughThePersistentManagerWhenTheObjectIsNotLive)
{
    static PersistentObjectHooks hooks;
    hooks.getOrLoadObject = &LoadFromFile;
    hooks.isObjectAvailable = &IsInFile;
    SetPersistentObjectHooks(&hooks);
    s_LoadRequests = 0;

    PPtr<TestObjectA> pointer(5001);
    EXPECT_TRUE(pointer.IsValid());  // available without loading
    EXPECT_EQ(s_LoadRequests, 0);
    TestObjectA* loaded = pointer.Resolve();
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetInstanceID(), 5001);
    EXPECT_EQ(s_LoadRequests, 1);
    // The load registered the object under 5001, so the lookup succeeds before the hook is
    // reached.
    EXPECT_EQ(pointer.Resolve(), loaded);  // live now: no second load
    EXPECT_EQ(s_LoadRequests, 1);

    // Runtime (negative) IDs never go to the files.
    PPtr<TestObjectA> runtime(-41);
    EXPECT_EQ(runtime.Resolve(), nullptr);
    EXPECT_EQ(s_LoadRequests, 1);

    DestroySingleObject(loaded);
    // The loader would otherwise hand out the destroyed object on its next request.
    s_FileObject = nullptr;
    SetPersistentObjectHooks(nullptr);
}
} // namespace PPtrTests
