// The animation playable wrappers as script code uses them over the real natives: the type checks of
// wrapped handles, what Create leaves in the graph, the layer-mask range check, the controller
// playable's SetHandle, and the animation output with its target and binding factory.
#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"
#include "Modules/Animation/Director/AnimationRootPlayables.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Director/Core/PlayableOutputChecks.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AnimatorControllerPlayable.h"
#include "ScriptAPI/Animation/AvatarMask.h"

#include <gtest/gtest.h>

#include <cstring>

namespace AnimationPlayablesScriptTests
{
namespace Script = QuarnEngine::Animations;
using ScriptAPIFixtures::RaisedBy;

// Gives each test a new native graph and the script value naming it. Both members hold the same
// handle bytes, so destroying the graph through m_Native also ends it for m_Graph.
class AnimationPlayablesScriptTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AnimationPlayablesScriptTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}

    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // What the animation module does when it starts, which this binary's start-up stops short of.
        RegisterAnimationPlayableScriptTypes();
        m_Native = CreatePlayableGraph("Script graph");
        // The script struct and the native handle are separate types, so the bytes are copied
        // across instead of converting one to the other.
        std::memcpy(&m_Graph, &m_Native, sizeof m_Graph);
    }
    void TearDown() override
    {
        // Some tests destroy the graph themselves, so it is destroyed here only if its handle
        // still resolves. The steps below undo SetUp in reverse order.
        if (ResolvePlayableGraph(m_Native) != nullptr)
            DestroyPlayableGraph(m_Native);
        UnregisterAnimationPlayableScriptTypes();
        ScriptAPIFixture::TearDown();
    }

    PlayableGraphHandle m_Native;
    QuarnEngine::Playables::PlayableGraph m_Graph{};
};

TEST_F(AnimationPlayablesScriptTest, WrappingChecksTheKindOfLiveHandlesOnly)
{
    const Script::AnimationMixerPlayable mixer = Script::AnimationMixerPlayable::Create(m_Graph, 2, false);
    ASSERT_TRUE(mixer.GetHandle().IsValid());
    EXPECT_EQ(mixer.GetHandle().GetInputCount(), 2);

    // The mixer is widened to a plain Playable, which forgets its kind, and then narrowed to a
    // layer mixer. The handle is live, so its real kind is checked and refused.
    const auto wrongKind = RaisedBy([&] { Script::AnimationLayerMixerPlayable::op_Explicit(Script::AnimationMixerPlayable::op_Implicit(mixer)); });
    EXPECT_EQ(wrongKind.className, "InvalidCastException");
    // An empty class name means nothing was raised: the same round trip back to its own kind
    // passes.
    EXPECT_EQ(RaisedBy([&] { Script::AnimationMixerPlayable::op_Explicit(Script::AnimationMixerPlayable::op_Implicit(mixer)); }).className, "");

    const Script::AnimationLayerMixerPlayable layers = Script::AnimationLayerMixerPlayable::Create(m_Graph, 3);
    // Destroying the graph ends the playables made in it, while the layers value still holds its
    // old handle.
    DestroyPlayableGraph(m_Native);
    // The layer mixer's handle is dead now: wrapping it as anything is accepted.
    Script::AnimationMixerPlayable dead{};
    EXPECT_EQ(RaisedBy([&] { dead.Ctor(layers.GetHandle()); }).className, "");
    // The null handle is not live either, so wrapping it raises nothing.
    EXPECT_EQ(RaisedBy([&] { Script::AnimationClipPlayable::get_Null(); }).className, "");
}

TEST_F(AnimationPlayablesScriptTest, CreateLeavesWhatEachKindNeeds)
{
    Script::AnimationMotionXToDeltaPlayable delta = Script::AnimationMotionXToDeltaPlayable::Create(m_Graph);
    EXPECT_EQ(delta.GetHandle().GetInputCount(), 1);
    // Create is expected to leave absolute motion switched on, so the test turns it off to see the
    // setter take effect.
    EXPECT_TRUE(delta.IsAbsoluteMotion());
    delta.SetAbsoluteMotion(false);
    EXPECT_FALSE(delta.IsAbsoluteMotion());

    QuarnEngine::Vector3 position{1, 2, 3};
    QuarnEngine::Quaternion rotation{0, 2, 0, 2}; // not of unit length
    const Script::AnimationOffsetPlayable offset = Script::AnimationOffsetPlayable::Create(m_Graph, position, rotation, 1);
    const Script::PlayableHandle handle = offset.GetHandle();
    // The script handle is read as the native one so that it can be resolved. The leading :: picks
    // the engine's class over the script wrapper of the same name, and the cast gives null for
    // another kind.
    const auto* native = dynamic_cast<::AnimationOffsetPlayable*>(ResolvePlayable(*reinterpret_cast<const ::PlayableHandle*>(&handle)));
    ASSERT_NE(native, nullptr);
    // The rotation's length is the square root of 8, about 2.83. Normalising would turn each 2
    // into about 0.71, so reading back 2 shows that Create keeps the values as given.
    EXPECT_EQ(native->GetRotation().y, 2.0f);
    EXPECT_EQ(native->GetRotation().w, 2.0f);
    EXPECT_EQ(handle.GetInputCount(), 1);

    EXPECT_EQ(Script::AnimationRemoveScalePlayable::Create(m_Graph, 4).GetHandle().GetInputCount(), 4);
}

TEST_F(AnimationPlayablesScriptTest, LayerMaskIndexMustNameAnInput)
{
    Script::AnimationLayerMixerPlayable layers = Script::AnimationLayerMixerPlayable::Create(m_Graph, 3);
    // Three inputs give the indices 0 to 2, so 3 is the first one refused. The mask is null here
    // as well, which shows that the index is checked before the mask.
    const auto outOfRange = RaisedBy([&] { layers.SetLayerMaskFromAvatarMask(3, nullptr); });
    EXPECT_EQ(outOfRange.className, "ArgumentOutOfRangeException");
    EXPECT_NE(outOfRange.message.find("layerIndex 3 must be in the range of 0 to 2"), std::string::npos)
        << outOfRange.message;
    // With the last valid index the range check passes and the null mask is what raises.
    EXPECT_EQ(RaisedBy([&] { layers.SetLayerMaskFromAvatarMask(2, nullptr); }).className, "ArgumentNullException");
}

TEST_F(AnimationPlayablesScriptTest, ControllerPlayableTakesOneHandleOfItsKind)
{
    const Script::AnimationMixerPlayable mixer = Script::AnimationMixerPlayable::Create(m_Graph, 1, false);
    Script::AnimatorControllerPlayable controller = Script::AnimatorControllerPlayable::get_Null();
    EXPECT_EQ(RaisedBy([&] { controller.SetHandle(mixer.GetHandle()); }).className, "InvalidCastException");
    // SetHandle checks the kind before it assigns, so a refused handle leaves the stored one null.
    EXPECT_FALSE(controller.GetHandle().IsValid());
}

TEST_F(AnimationPlayablesScriptTest, OutputTargetsItsAnimatorUntilDisposed)
{
    GameObject& go = MakeGameObject("Rig");
    auto* animator = static_cast<::Animator*>(AddComponent(go, ::Animator::GetTypeStatic()));
    const ScriptRuntime::Ref<QuarnEngine::Animator> target = WrapperOf<QuarnEngine::Animator>(animator);

    const Script::AnimationPlayableOutput output =
        Script::AnimationPlayableOutput::Create(m_Graph, System::String::FromUtf8("Pose"), target);
    ASSERT_TRUE(output.GetHandle().IsValid());
    // Compares object identity: the output must give back the same wrapper, not an equal one.
    EXPECT_EQ(output.GetTarget().Get(), target.Get());
    EXPECT_EQ(RaisedBy([&] { Script::AnimationPlayableOutput::op_Explicit(Script::AnimationPlayableOutput::op_Implicit(output)); }).className,
              "");

    // The binding is made without a source object, yet it must still name Animator as the type its
    // outputs target.
    const QuarnEngine::Playables::PlayableBinding binding =
        Script::AnimationBinding::Create(System::String::FromUtf8("Animation"), nullptr);
    EXPECT_EQ(binding.get_outputTargetType().Get(), ScriptRuntime::TypeOf<QuarnEngine::Animator>().Get());
    const Script::AnimationPlayableOutput made = Script::AnimationPlayableOutput::op_Explicit(binding.CreateOutput(m_Graph));
    // An output made from the binding starts without a target; the one given to the first output
    // does not carry over.
    EXPECT_EQ(made.GetTarget().Get(), nullptr);

    DestroyPlayableGraph(m_Native);
    // The output value outlives its graph, so its handle is dead and GetTarget must raise the
    // message native code defines for that.
    EXPECT_EQ(RaisedBy([&] { output.GetTarget(); }).message, kPlayableOutputInvalidMessage);
}
} // namespace AnimationPlayablesScriptTests
