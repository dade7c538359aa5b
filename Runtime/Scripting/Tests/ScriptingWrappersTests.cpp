/*
 * Checks the two-way link between a native object and its script wrapper: the wrapper stores the
 * native pointer, and the native object's strong handle keeps the wrapper alive. The tests follow
 * that link from its making, through a repeated attach and a collection, to the native object's
 * destruction, which must clear the wrapper's pointer even while a script method is running. They
 * share one native object through the fixture. A test that destroys it early must also clear the
 * fixture's pointer.
 */
#include "Runtime/Scripting/ScriptingWrappers.h"

#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <gtest/gtest.h>

namespace ScriptingWrappersTests
{
using ScriptingTests::ScriptingFixture;

class ScriptingWrappersFixture : public ScriptingFixture
{
protected:
    void TearDown() override
    {
        // Runs before the base tear-down, so the native object goes while the scripting layer is
        // still up. A stale pointer here would destroy the object twice.
        if (m_Native != nullptr)
            DestroySingleObject(m_Native);
        ScriptingFixture::TearDown();
    }
    // Tracks one object at a time: a second call overwrites the pointer, and tear-down would then
    // miss the first object.
    ScriptedTestObject* MakeNative()
    {
        m_Native = Object::Produce<ScriptedTestObject>();
        return m_Native;
    }

    ScriptedTestObject* m_Native = nullptr;
};

TEST_F(ScriptingWrappersFixture, FirstWrapperStaysLinkedWhenASecondIsAttached)
{
    ScriptedTestObject* native = MakeNative();
    ASSERT_NE(native, nullptr);
    ScriptingObjectPtr wrapper = ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native);
    ASSERT_NE(wrapper, nullptr);
    // Both directions of the link are checked: wrapper to native here, native to wrapper through
    // the handle below.
    EXPECT_EQ(ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr(), native);
    EXPECT_EQ(native->GetScriptHandle().GetKind(), ScriptingGCHandleKind::Strong);
    EXPECT_EQ(native->GetScriptHandle().GetCachedObject(), wrapper);
    EXPECT_EQ(GetLiveScriptingWrapper(native->GetScriptHandle()), wrapper);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), native->GetInstanceID());

    ScriptingObjectPtr second = ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native);
    // Asking again does not replace the link; the caller gets the first wrapper back.
    EXPECT_EQ(second, wrapper);

    // The link keeps the wrapper alive across safe points.
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    // Reading the field needs the wrapper to be alive still, and its pointer must be unchanged by
    // the collection.
    EXPECT_EQ(static_cast<Game::Mover*>(wrapper)->GetCachedPtr(), native);
}

TEST_F(ScriptingWrappersFixture, WrapperReadsDestroyedWhenItsNativeObjectIsDestroyed)
{
    ScriptedTestObject* native = MakeNative();
    ScriptingObjectPtr wrapper = ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native);
    ScriptingGCHandle watcher;
    // A weak handle sees when the wrapper goes without keeping it alive.
    watcher.AcquireWeak(wrapper);
    DestroySingleObject(native);
    m_Native = nullptr;
    EXPECT_EQ(ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr(), nullptr);
    // A dead wrapper and a null one both give ID 0.
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), 0);
    ScriptingReachSafePoint();
    EXPECT_EQ(watcher.Resolve(), nullptr); // nothing holds the dead wrapper any more
    watcher.Release();
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(nullptr), 0);
}

TEST_F(ScriptingWrappersFixture, WrapperSurvivesTheCallWhenItsNativeObjectIsDestroyedDuringIt)
{
    ScriptedTestObject* native = MakeNative();
    Game::Mover* wrapper =
        static_cast<Game::Mover*>(ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native));
    ScriptingGCHandle watcher;
    watcher.AcquireWeak(wrapper);
    // The lambda captures nothing, so it converts to the plain function pointer that CallNative
    // calls in the middle of its run.
    Game::Mover::s_NativeCall = [](Game::Mover* self)
    {
        // A native binding that destroys the object behind its wrapper (Object.DestroyImmediate).
        DestroySingleObject(ScriptingObjectWithIntPtrField<Object>(self).GetPtr());
    };
    ScriptingInvocation invocation(static_cast<ScriptingObjectPtr>(wrapper), "CallNative");
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    // The hook has already destroyed the object, so tear-down must not do it again.
    m_Native = nullptr;
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(wrapper->m_AfterNative, 1); // the method went on after its native object was gone
    EXPECT_EQ(wrapper->GetCachedPtr(), nullptr);
    ScriptingReachSafePoint();
    EXPECT_EQ(watcher.Resolve(), nullptr);
    watcher.Release();
}

TEST_F(ScriptingWrappersFixture, ScriptConstructorRunsWhenAskedForAfterLinking)
{
    ScriptedTestObject* native = MakeNative();
    // Starts as a non-null dummy, so the null check below proves that the call writes the result
    // even on success.
    ScriptingExceptionPtr exception = reinterpret_cast<ScriptingExceptionPtr>(1);
    ScriptingObjectPtr wrapper =
        ScriptingObjectNewWithNativeObjectAndConstructor(Game::Mover::StaticClass(), native, &exception);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(static_cast<Game::Mover*>(wrapper)->m_Speed, 1.0f); // the script constructor ran
    EXPECT_EQ(ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr(), native);

    // The counterpart: plain creation leaves the speed at 0.0 until the constructor is run by
    // hand, which raises it to 1.0.
    ScriptingObjectPtr plain = ScriptingObjectNew(Game::Mover::StaticClass());
    EXPECT_EQ(static_cast<Game::Mover*>(plain)->m_Speed, 0.0f); // no constructor ran
    EXPECT_TRUE(ScriptingRunDefaultConstructor(plain));
    EXPECT_EQ(static_cast<Game::Mover*>(plain)->m_Speed, 1.0f);
}

TEST_F(ScriptingWrappersFixture, NoLinkIsMadeWhenThereIsNoScriptingManager)
{
    // The manager must be gone before the wrapper is made. Creation itself still succeeds, but
    // both sides of the link stay empty.
    DestroyManager();
    ScriptedTestObject* native = MakeNative();
    ScriptingObjectPtr wrapper = ScriptingObjectNewWithNativeObject(Game::Mover::StaticClass(), native);
    ASSERT_NE(wrapper, nullptr);
    EXPECT_FALSE(native->GetScriptHandle().HasTarget());
    EXPECT_EQ(ScriptingObjectWithIntPtrField<Object>(wrapper).GetPtr(), nullptr)
        << "it never names an object it is not linked to";
}
} // namespace ScriptingWrappersTests
