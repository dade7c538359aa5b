// Pool-safe references and handles: null after release, after release and reuse, and for destroyed
// components; plain references to components the pools did not make.
#include "Libraries/StandardScripts/Pooling/PoolableHandle.h"
#include "Libraries/StandardScripts/Pooling/PoolableReference.h"
#include "Libraries/StandardScripts/Tests/PoolTestFixture.h"

namespace StandardScriptsTests
{
using Ostrevan::ObjectPoolController;
using Ostrevan::Poolable;
using QuarnEngine::GameObject;

// Checks two ways to remember a component of a pooled object: PoolableReference, an object of its
// own, and PoolableHandle, a plain value. Both must read null once the instance has gone back to
// its pool, even when the pool hands the same object out again. The tests therefore assert that
// the reused instance is the same object, for which an ordinary Ref would look valid again. For
// objects outside the pools, only destruction makes them read null.
class PoolReferenceTest : public PoolTestFixture
{
};

TEST_F(PoolReferenceTest, ReadsNullWhenTheInstanceWasReleasedOrReusedOrDestroyed)
{
    Ref<GameObject> prefab = Make("Pooled");
    prefab->AddComponent<Ostrevan::PoolableObject>();
    prefab->AddComponent<PoolMessageRecorder>();
    // The first round reads the references while the instance lies in the pool, the second only
    // after it has been handed out again.
    for (bool reuse : {false, true})
    {
        SCOPED_TRACE(reuse ? "released and reused" : "released");
        Ref<GameObject> instance = ObjectPoolController::Instantiate(prefab, {});
        auto reference = Ostrevan::PoolableReference<PoolMessageRecorder>::For(instance->GetComponent<PoolMessageRecorder>());
        auto copy = Ostrevan::PoolableReference<PoolMessageRecorder>::CopyOf(reference);
        EXPECT_TRUE(reference->Get());
        ObjectPoolController::Destroy(instance);
        if (reuse)
            ASSERT_EQ(ObjectPoolController::Instantiate(prefab, {}), instance);
        EXPECT_FALSE(reference->Get());
        EXPECT_FALSE(copy->Get());
        // In the first round the reuse happens here, after the references have been read as null
        // once; they must not come back to life with the object.
        if (!reuse)
            ObjectPoolController::Instantiate(prefab, {});
        EXPECT_FALSE(reference->Get()); // stays cleared
        // Handed back so that the next round starts with the instance in the pool.
        ObjectPoolController::Destroy(instance);
    }

    Ref<GameObject> plain = Make("Plain");
    auto unpooled = ScriptRuntime::New<Ostrevan::PoolableReference<PoolMessageRecorder>>();
    // Passing true accepts a component outside the pools silently. The Set without it, below,
    // stores the component just the same but logs a message.
    unpooled->Set(plain->AddComponent<PoolMessageRecorder>(), true);
    EXPECT_TRUE(unpooled->Get());
    EXPECT_TRUE(m_Log.GetEntries().empty());
    unpooled->Set(plain->GetComponent<PoolMessageRecorder>());
    EXPECT_EQ(CountLogged("not on a pooled object"), 1);
    EXPECT_TRUE(unpooled->Get());
    QuarnEngine::Object::DestroyImmediate(plain);
    EXPECT_FALSE(unpooled->Get());
}

TEST_F(PoolReferenceTest, HandleAnswersNoneWhenTheInstanceWasReturnedOrDestroyed)
{
    Ref<GameObject> prefab = Make("Spawned");
    prefab->AddComponent<Poolable>();
    prefab->AddComponent<PoolMessageRecorder>();
    Ref<GameObject> instance = Poolable::Instantiate(prefab);
    Ref<PoolMessageRecorder> component = instance->GetComponent<PoolMessageRecorder>();
    auto handle = Ostrevan::PoolableHandle<PoolMessageRecorder>::Create(component);
    // Copies the handle as a value, with a target of its own that clearing the first handle does
    // not touch.
    auto copy = handle;
    EXPECT_EQ(handle.Value(), component);
    EXPECT_TRUE(component == handle);
    Poolable::DestroyImmediate(instance);
    ASSERT_EQ(Poolable::Instantiate(prefab), instance); // handed out again
    EXPECT_TRUE(handle.Value().IsNull());
    // The comparison uses what the handle answers now: the component is alive again, but the
    // handle from its earlier use no longer equals it.
    EXPECT_TRUE(component != handle);
    EXPECT_FALSE(copy.target.IsNull()); // only the copy asked clears itself
    EXPECT_TRUE(copy.Value().IsNull());

    Ref<GameObject> plain = Make("Plain");
    Ref<PoolMessageRecorder> gone = plain->AddComponent<PoolMessageRecorder>();
    QuarnEngine::Object::DestroyImmediate(plain);
    // A handle made from a component that is already destroyed is empty from the start and equals
    // a null Ref.
    Ostrevan::PoolableHandle<PoolMessageRecorder> empty(gone);
    EXPECT_TRUE(empty.Value().IsNull());
    EXPECT_TRUE(Ref<PoolMessageRecorder>() == empty);
}
} // namespace StandardScriptsTests
