/*
 * Tests the handle record that keeps a script object alive or merely watches it. A strong handle
 * holds its target through safe points and collections, while a weak one starts to resolve to null
 * once the target has died. Releasing resets the record, which can then be acquired again with
 * another kind and target.
 */
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"

#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

namespace ScriptingGCHandleTests
{
using namespace BackendTestScripts;

class ScriptingGCHandleFixture : public ScriptingTest
{
};

TEST_F(ScriptingGCHandleFixture, NoHandleIsMadeWhenTheObjectIsNull)
{
    for (ScriptingGCHandleKind kind :
         {ScriptingGCHandleKind::None, ScriptingGCHandleKind::Weak, ScriptingGCHandleKind::Strong})
    {
        SCOPED_TRACE(static_cast<int>(kind));
        ScriptingGCHandle handle;
        handle.Acquire(nullptr, kind);
        EXPECT_EQ(handle.GetHandle(), ScriptingGCHandle::kNoHandle);
        // The kind is recorded although no handle was made, so GetKind alone does not tell whether
        // there is a target.
        EXPECT_EQ(handle.GetKind(), kind);
        EXPECT_EQ(handle.Resolve(), nullptr);
        EXPECT_FALSE(handle.HasTarget());
        handle.Release();
    }
}

TEST_F(ScriptingGCHandleFixture, TargetStaysAliveWhenHeldByAStrongHandle)
{
    // Other handles may already exist, so the count is compared with this starting value: two more
    // while both records are held, and none left over after both releases.
    const int32_t handlesBefore = ScriptRuntime::GetHandleCount();
    ScriptingGCHandle strong;
    ScriptingGCHandle watcher;
    {
        Ref<Dog> dog = ScriptRuntime::New<Dog>();
        strong.AcquireStrong(dog.GetObject());
        watcher.AcquireWeak(dog.GetObject());
        EXPECT_EQ(strong.GetCachedObject(), dog.GetObject());
        // The weak record does not offer a cached pointer, since its target can die at any time;
        // it has to be read through Resolve.
        EXPECT_EQ(watcher.GetCachedObject(), nullptr);
    }
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    ASSERT_NE(strong.Resolve(), nullptr);
    EXPECT_EQ(watcher.Resolve(), strong.Resolve());
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(strong.GetHandle()), strong.Resolve());
    EXPECT_EQ(ScriptRuntime::GetHandleCount(), handlesBefore + 2);

    strong.Release();
    EXPECT_EQ(strong.GetHandle(), ScriptingGCHandle::kNoHandle);
    EXPECT_EQ(strong.GetKind(), ScriptingGCHandleKind::None);
    EXPECT_EQ(strong.Resolve(), nullptr);
    ScriptingReachSafePoint();
    EXPECT_EQ(watcher.Resolve(), nullptr); // the strong handle was the last thing keeping it
    watcher.Release();
    EXPECT_EQ(ScriptRuntime::GetHandleCount(), handlesBefore);
}

TEST_F(ScriptingGCHandleFixture, WeakHandleReadsNullWhenTheTargetDied)
{
    ScriptingGCHandle weak;
    {
        Ref<Dog> dog = ScriptRuntime::New<Dog>();
        weak.AcquireWeak(dog.GetObject());
        EXPECT_EQ(weak.GetKind(), ScriptingGCHandleKind::Weak);
        EXPECT_EQ(weak.Resolve(), dog.GetObject());
    }
    ScriptingReachSafePoint();
    EXPECT_TRUE(weak.HasTarget()); // the number stays until released
    // HasTarget is still true at this point, so code that needs a living object must test the
    // result of Resolve instead.
    EXPECT_EQ(weak.Resolve(), nullptr);
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(weak.GetHandle()), nullptr);
    weak.Release();
}

TEST_F(ScriptingGCHandleFixture, RecordHoldsTheNewTargetWhenAcquiredAfterRelease)
{
    Ref<Dog> first = ScriptRuntime::New<Dog>();
    Ref<Dog> second = ScriptRuntime::New<Dog>();
    ScriptingGCHandle handle;
    handle.AcquireStrong(first.GetObject());
    handle.Release();
    handle.AcquireWeak(second.GetObject());
    // The first dog is still alive, so resolving to it here would reveal state left over from the
    // earlier strong handle.
    EXPECT_EQ(handle.Resolve(), second.GetObject());
    handle.Release();
    ScriptingGCHandleFree(ScriptingGCHandle::kNoHandle); // nothing to free
    EXPECT_EQ(ScriptingGCHandle::ResolveTarget(ScriptingGCHandle::kNoHandle), nullptr);
}
} // namespace ScriptingGCHandleTests
