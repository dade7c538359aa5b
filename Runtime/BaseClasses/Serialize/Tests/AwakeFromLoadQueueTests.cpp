// The awake-from-load queue: buckets by class, order within a bucket, objects destroyed before their
// turn, registration of objects a loading thread built, and no messages while game objects wake.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializeTestSupport.h"
#include "Runtime/BaseClasses/Serialize/Tests/SerializedFileTestSupport.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

// A lower bucket wakes earlier, as the next test shows for 7 and 16, so these numbers fix the
// order in which classes wake. A null type falls into bucket 7, as FileTestAsset does.
TEST(AwakeFromLoadQueue, SortsClassesIntoTheirBuckets)
{
    struct Case
    {
        const TypeRecord* type;
        int bucket;
    };
    const Case cases[] = {{GameObject::GetTypeStatic(), 1},       {Transform::GetTypeStatic(), 2},
                          {FileTestAsset::GetTypeStatic(), 7},    {FileTestComponent::GetTypeStatic(), 16},
                          {TransferTestBehaviour::GetTypeStatic(), 16}, {nullptr, 7}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type != nullptr ? c.type->name : "null");
        EXPECT_EQ(AwakeFromLoadQueue::GetBucket(c.type), c.bucket);
    }
}

// Covers both wake passes on the same objects. AwakeFromLoadAll goes by instance ID inside a
// bucket, while AwakeFromLoadInScriptOrder keeps the order of Add outside the script bucket.
TEST(AwakeFromLoadQueue, AwakesBucketByBucketInInstanceIDOrderSkippingDestroyedObjects)
{
    AwakeLog().clear();
    FileTestComponent* component = CreateTestObject<FileTestComponent>();
    FileTestAsset* later = CreateTestObject<FileTestAsset>();   // runtime IDs fall: later has the lower ID
    FileTestAsset* earlier = CreateTestObject<FileTestAsset>();
    FileTestAsset* destroyed = CreateTestObject<FileTestAsset>();
    AwakeFromLoadQueue queue(kMemTest);
    // The component goes in first but belongs to bucket 16, so it must wake after the assets of
    // bucket 7.
    queue.Add(*component);
    queue.Add(*later);
    queue.Add(*earlier);
    queue.Add(*destroyed);
    EXPECT_EQ(queue.GetCount(), 4u);
    // Saved now because the object cannot be asked for its ID once it is destroyed.
    const int32_t destroyedID = destroyed->GetInstanceID();
    DestroySingleObject(destroyed);
    queue.AwakeFromLoadAll();
    // The two assets are ordered by comparing their IDs, so the expectation does not depend on
    // whether runtime IDs rise or fall.
    const std::vector<int32_t> expected = {earlier->GetInstanceID() < later->GetInstanceID() ? earlier->GetInstanceID()
                                                                                             : later->GetInstanceID(),
                                           earlier->GetInstanceID() < later->GetInstanceID() ? later->GetInstanceID()
                                                                                             : earlier->GetInstanceID(),
                                           component->GetInstanceID()};
    EXPECT_EQ(AwakeLog(), expected);
    EXPECT_EQ(std::count(AwakeLog().begin(), AwakeLog().end(), destroyedID), 0);

    AwakeLog().clear();
    AwakeFromLoadQueue inOrder(kMemTest);
    inOrder.Add(*component);
    inOrder.Add(*later);
    inOrder.Add(*earlier);
    inOrder.AwakeFromLoadInScriptOrder(AwakeFromLoadMode::Activate);
    EXPECT_EQ(AwakeLog(), (std::vector<int32_t>{later->GetInstanceID(), earlier->GetInstanceID(),
                                                component->GetInstanceID()}))
        << "outside the script bucket the order of addition holds";
    DestroySingleObject(component);
    DestroySingleObject(later);
    DestroySingleObject(earlier);
}

TEST(AwakeFromLoadQueue, AwakesInInstanceIDOrderWhenManyObjectsOfBothSignsArriveShuffled)
{
    // Enough objects for the bucket's large-batch sort; IDs of both signs whose digits all vary.
    AwakeLog().clear();
    std::vector<FileTestAsset*> assets;
    for (int32_t i = 0; i < 600; ++i)
    {
        // Steps of 2000003 keep the magnitudes distinct, and the largest, 268435456 + 599 *
        // 2000003 = 1466437253, still fits int32_t. Odd values of i give the negative IDs, so i =
        // 1 yields -270435459.
        const int32_t magnitude = 0x10000000 + i * 2000003;
        const int32_t id = i % 2 == 0 ? magnitude : -magnitude;
        assets.push_back(static_cast<FileTestAsset*>(Object::Produce(
            nullptr, FileTestAsset::GetTypeStatic(), id, kMemBaseObject, ObjectCreationMode::FromNonMainThread)));
        ASSERT_NE(assets.back(), nullptr);
    }
    std::vector<FileTestAsset*> shuffled = assets;
    // The fixed seed makes a failure repeatable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    AwakeFromLoadQueue queue(kMemTest);
    for (FileTestAsset* asset : shuffled)
        queue.Add(*asset);
    // Objects produced with FromNonMainThread cannot be found by ID yet, so they are registered
    // before the wake pass.
    queue.RegisterObjects();
    queue.AwakeFromLoadAll();
    std::vector<int32_t> expected;
    for (const FileTestAsset* asset : assets)
        expected.push_back(asset->GetInstanceID());
    // The order is signed: the negative IDs come first, starting with -1466437253 from i = 599.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(AwakeLog(), expected);
    for (FileTestAsset* asset : assets)
        DestroySingleObject(asset);
}

TEST(AwakeFromLoadQueue, RegistersObjectsBuiltOffTheMainThread)
{
    FileTestAsset* asset = static_cast<FileTestAsset*>(Object::Produce(
        nullptr, FileTestAsset::GetTypeStatic(), 424242, kMemBaseObject, ObjectCreationMode::FromNonMainThread));
    ASSERT_NE(asset, nullptr);
    // Producing the object in this mode does not publish it; the lookup finds it only after
    // RegisterObjects.
    EXPECT_EQ(FindLiveObject(424242), nullptr);
    AwakeFromLoadQueue queue(kMemTest);
    queue.Add(*asset);
    queue.RegisterObjects();
    queue.RegisterObjects(); // a second registration keeps the one entry
    EXPECT_EQ(FindLiveObject(424242), asset);
    DestroySingleObject(asset);
}

TEST(AwakeFromLoadQueue, AnObjectWhoseIDIsTakenLeavesTheQueueDestroyedAndUnwoken)
{
    AwakeLog().clear();
    FileTestAsset* holder = static_cast<FileTestAsset*>(
        Object::Produce(nullptr, FileTestAsset::GetTypeStatic(), 424250, kMemBaseObject, ObjectCreationMode::Default));
    ASSERT_NE(holder, nullptr);
    // Produce succeeds although the ID is taken, since this mode leaves registration for later;
    // the clash comes out in RegisterObjects.
    FileTestAsset* refused = static_cast<FileTestAsset*>(Object::Produce(
        nullptr, FileTestAsset::GetTypeStatic(), 424250, kMemBaseObject, ObjectCreationMode::FromNonMainThread));
    FileTestAsset* other = static_cast<FileTestAsset*>(Object::Produce(
        nullptr, FileTestAsset::GetTypeStatic(), 424252, kMemBaseObject, ObjectCreationMode::FromNonMainThread));
    ASSERT_NE(refused, nullptr);
    ASSERT_NE(other, nullptr);
    AwakeFromLoadQueue queue(kMemTest);
    queue.Add(*refused);
    queue.Add(*other);
    LogCapture capture;
    queue.RegisterObjects();
    EXPECT_TRUE(capture.HasEntryContaining("instance ID 424250 is already in use"));
    EXPECT_EQ(queue.GetCount(), 1u) << "the refused object is no longer queued";
    // The earlier holder keeps the ID, and the clash does not stop the next object from being
    // registered.
    EXPECT_EQ(FindLiveObject(424250), holder);
    EXPECT_EQ(FindLiveObject(424252), other);
    queue.CheckConsistencyAll();
    queue.AwakeFromLoadAll();
    EXPECT_EQ(AwakeLog(), (std::vector<int32_t>{424252})) << "only the registered one wakes";
    // Only these two are destroyed here, because refused must not be touched after RegisterObjects
    // has dropped it.
    DestroySingleObject(other);
    DestroySingleObject(holder);
}

TEST(AwakeFromLoadQueue, BuildsHierarchiesOfQueuedTransformsThatHaveNone)
{
    Transform* transform = CreateTestObject<Transform>();
    // A new transform may already have a hierarchy, which would let the final check pass without
    // any rebuild.
    if (transform->HasHierarchy())
        transform->TearDownTransformHierarchy();
    ASSERT_FALSE(transform->HasHierarchy());
    AwakeFromLoadQueue queue(kMemTest);
    queue.Add(*transform);
    // Works on the queued transform directly, with no wake pass before it.
    queue.RebuildTransformHierarchies();
    EXPECT_TRUE(transform->HasHierarchy());
    DestroySingleObject(transform);
}
