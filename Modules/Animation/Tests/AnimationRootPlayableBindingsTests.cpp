// The graph-building natives as script code calls them: what the creators store, the delta
// playable's mode, and the animation output's handle checks.
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include "Modules/Animation/Director/AnimationPlayableOutput.h"
#include "Modules/Animation/Director/AnimationRootPlayables.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/Math/Vector3f.h"

#include <gtest/gtest.h>

namespace AnimationRootPlayableBindingsTestsDetail
{
using ScriptAPIFixtures::RaisedBy;

// Keeps the graph as a handle and not as a pointer, because the natives take the address of a
// handle and because a test may destroy the graph and go on using the stale handle.
class RootPlayableNativesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_GraphHandle = CreatePlayableGraph("Natives");
    }
    void TearDown() override
    {
        // A test that has already destroyed the graph leaves a handle that resolves to null, and
        // the check keeps it from being destroyed a second time.
        if (ResolvePlayableGraph(m_GraphHandle) != nullptr)
            DestroyPlayableGraph(m_GraphHandle);
        ScriptAPIFixture::TearDown();
    }
    PlayableGraphHandle m_GraphHandle;
};

TEST_F(RootPlayableNativesTest, CreatorsStoreWhatTheyAreGiven)
{
    const Vector3f position(1, 2, 3);
    const Quaternionf rotation(0, 2, 0, 2); // not of unit length
    PlayableHandle handle;
    ASSERT_TRUE(AnimationOffsetPlayableBindings::CreateHandleInternal_Injected(&m_GraphHandle, &position, &rotation, &handle));
    // The cast proves the concrete class behind the handle; another class would give null and stop
    // the test before the reads below.
    auto* offset = dynamic_cast<AnimationOffsetPlayable*>(ResolvePlayable(handle));
    ASSERT_NE(offset, nullptr);
    // Normalizing would have turned y and w into about 0.7071, so reading 2 shows that the
    // components are stored as passed.
    EXPECT_EQ(offset->GetRotation().y, 2.0f);
    EXPECT_EQ(offset->GetRotation().w, 2.0f);
    EXPECT_EQ(offset->GetPosition().z, 3.0f);

    // The handle variable is reused: from here on it names the delta playable, while the offset
    // playable stays in the graph.
    ASSERT_TRUE(AnimationMotionXToDeltaPlayableBindings::CreateHandleInternal_Injected(&m_GraphHandle, &handle));
    EXPECT_TRUE(AnimationMotionXToDeltaPlayableBindings::IsAbsoluteMotionInternal(&handle));
    AnimationMotionXToDeltaPlayableBindings::SetAbsoluteMotionInternal(&handle, false);
    EXPECT_FALSE(AnimationMotionXToDeltaPlayableBindings::IsAbsoluteMotionInternal(&handle));

    PlayableHandle scale;
    ASSERT_TRUE(AnimationRemoveScalePlayableBindings::CreateHandleInternal_Injected(&m_GraphHandle, &scale));
    EXPECT_NE(dynamic_cast<AnimationRemoveScalePlayable*>(ResolvePlayable(scale)), nullptr);
    // The handle is valid but names a playable of another class, so the native raises an error
    // instead of reading a mode that is not there.
    EXPECT_EQ(RaisedBy([&] { AnimationMotionXToDeltaPlayableBindings::IsAbsoluteMotionInternal(&scale); }).message,
              "The Playable is not an AnimationMotionXToDeltaPlayable.");
}

TEST_F(RootPlayableNativesTest, OutputNativesCheckTheirHandles)
{
    PlayableOutputHandle output;
    ASSERT_TRUE(AnimationPlayableGraphExtensionsBindings::InternalCreateAnimationOutput(&m_GraphHandle, nullptr, &output));
    // An output without a target is a valid state and gives null without raising, unlike the stale
    // handle below.
    EXPECT_EQ(AnimationPlayableOutputBindings::InternalGetTarget(&output), nullptr);
    // The output goes with its graph, but the local handle keeps its old contents, so the next
    // call receives a stale handle and not an empty one.
    DestroyPlayableGraph(m_GraphHandle);
    EXPECT_EQ(RaisedBy([&] { AnimationPlayableOutputBindings::InternalGetTarget(&output); }).message,
              kPlayableOutputInvalidMessage);
    PlayableHandle handle;
    EXPECT_EQ(RaisedBy([&] { AnimationRemoveScalePlayableBindings::CreateHandleInternal_Injected(&m_GraphHandle, &handle); })
                  .message,
              kPlayableGraphInvalidMessage);
    // The handle was default-made and not touched since, so equality with a fresh one shows that
    // nothing was written to it.
    EXPECT_EQ(handle, PlayableHandle()) << "a refused create leaves the handle alone";
}
} // namespace AnimationRootPlayableBindingsTestsDetail
