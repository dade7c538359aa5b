// The animation module's script class table built over the animation image: every row found and
// silent, the slots its native readers take naming the classes those readers expect, the playable
// type query answering from it, and, without the image, one failure per required row and null slots.
#include "Generated/AnimationScriptingClassRows.h"
#include "Modules/Animation/Director/AnimationPlayableScriptTypes.h"
#include "Modules/Animation/Generated/AnimationScriptingClasses.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Generated/AnimationXRScriptingProxies.h"
#include "Runtime/Scripting/ManagedProxyRegistry.h"
#include "ScriptAPI/Animation/AnimationEvent.h"
#include "ScriptAPI/Animation/AnimationHumanStream.h"
#include "ScriptAPI/Animation/AnimationPlayableOutput.h"
#include "ScriptAPI/Animation/AnimationPlayables.h"
#include "ScriptAPI/Animation/AnimationStream.h"
#include "ScriptAPI/Animation/Animation.h"
#include "ScriptAPI/Animation/Animator.h"
#include "ScriptAPI/Animation/AnimatorControllerPlayable.h"
#include "ScriptAPI/Animation/AnimatorStateInfo.h"
#include "ScriptAPI/Animation/AnimatorTransitionInfo.h"
#include "ScriptAPI/Animation/HumanBone.h"
#include "ScriptAPI/Animation/NotKeyableAttribute.h"
#include "ScriptAPI/Animation/SharedBetweenAnimatorsAttribute.h"
#include "ScriptAPI/Animation/SkeletonBone.h"
#include "ScriptAPI/Animation/StateMachineBehaviour.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace AnimationScriptingClassesTests
{
namespace Script = QuarnEngine::Animations;
using ScriptRuntime::ClassOf;

// Reads a table slot through the byte offset in its row, so the tests can walk every generated row
// without naming members. The bytes are copied because the slot is reached through a plain char
// pointer.
ScriptingClassPtr SlotOf(const AnimationScriptingClasses& table, const AnimationScriptingClassRow& row)
{
    ScriptingClassPtr slot = nullptr;
    std::memcpy(&slot, reinterpret_cast<const char*>(&table) + row.offset, sizeof(slot));
    return slot;
}

class AnimationScriptingClassesTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // Listing the animation image is what lets the table's lookups succeed; the fixture further
    // down leaves it out.
    AnimationScriptingClassesTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll"}) {}
};

TEST_F(AnimationScriptingClassesTest, EveryRequiredRowIsFoundWithoutALogEntry)
{
    // Entries from the set-up are dropped first, so the log holds only what this build of the
    // table writes.
    m_Log.Clear();
    InitAnimationScriptingClasses();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    const AnimationScriptingClasses& table = *GetAnimationScriptingClasses();
    size_t required = 0;
    for (const AnimationScriptingClassRow& row : kAnimationScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        // An optional row may be missing from the image, so its slot is neither required nor
        // counted.
        if (row.optional)
            continue;
        ++required;
        ASSERT_NE(SlotOf(table, row), nullptr);
        // Only a class row's slot is compared by name and namespace; for the method row being
        // non-null is enough.
        if (row.methodName == nullptr)
        {
            EXPECT_STREQ(ScriptingClassGetName(SlotOf(table, row)), row.classPath);
            EXPECT_STREQ(ScriptingClassGetNamespace(SlotOf(table, row)), row.nameSpace);
        }
    }
    // Fixed counts make a row that is added, dropped or made optional show up here. With 21 of the
    // 36 rows required, 15 are optional.
    EXPECT_EQ(required, 21u) << "20 class rows and the method row";
    EXPECT_EQ(std::size(kAnimationScriptingClassRows), 36u);
}

TEST_F(AnimationScriptingClassesTest, EachReaderSlotIsItsScriptClass)
{
    const AnimationScriptingClasses& table = *GetAnimationScriptingClasses();
    // Pairs each slot with the class its script type reports for itself. The expected side does
    // not come from the rows, so a row that fills the wrong slot is caught. The list has 22 class
    // slots against 20 required class rows, so at least two optional classes must be found here as
    // well.
    const struct
    {
        const char* name;
        ScriptingClassPtr slot;
        ScriptingClassPtr expected;
    } cases[] = {
        {"AnimationClipPlayable", table.animationClipPlayable, ClassOf<Script::AnimationClipPlayable>()},
        {"AnimationLayerMixerPlayable", table.animationLayerMixerPlayable, ClassOf<Script::AnimationLayerMixerPlayable>()},
        {"AnimationMixerPlayable", table.animationMixerPlayable, ClassOf<Script::AnimationMixerPlayable>()},
        {"AnimationMotionXToDeltaPlayable", table.animationMotionXToDeltaPlayable,
         ClassOf<Script::AnimationMotionXToDeltaPlayable>()},
        {"AnimationOffsetPlayable", table.animationOffsetPlayable, ClassOf<Script::AnimationOffsetPlayable>()},
        {"AnimationPosePlayable", table.animationPosePlayable, ClassOf<Script::AnimationPosePlayable>()},
        {"AnimationRemoveScalePlayable", table.animationRemoveScalePlayable,
         ClassOf<Script::AnimationRemoveScalePlayable>()},
        {"AnimatorControllerPlayable", table.animatorControllerPlayable, ClassOf<Script::AnimatorControllerPlayable>()},
        {"AnimationPlayableOutput", table.animationPlayableOutput, ClassOf<Script::AnimationPlayableOutput>()},
        {"Animator", table.animator, ClassOf<QuarnEngine::Animator>()},
        {"AnimatorStateInfo", table.animatorStateInfo, ClassOf<QuarnEngine::AnimatorStateInfo>()},
        {"StateMachineBehaviour", table.stateMachineBehaviour, ClassOf<QuarnEngine::StateMachineBehaviour>()},
        {"SharedBetweenAnimatorsAttribute", table.sharedBetweenAnimatorsAttribute,
         ClassOf<QuarnEngine::SharedBetweenAnimatorsAttribute>()},
        {"NotKeyableAttribute", table.notKeyableAttribute, ClassOf<Script::NotKeyableAttribute>()},
        {"AnimationEvent", table.animationEvent, ClassOf<QuarnEngine::AnimationEvent>()},
        {"AnimationState", table.animationState, ClassOf<QuarnEngine::AnimationState>()},
        {"HumanBone", table.humanBone, ClassOf<QuarnEngine::HumanBone>()},
        {"SkeletonBone", table.skeletonBone, ClassOf<QuarnEngine::SkeletonBone>()},
        {"AnimatorTransitionInfo", table.animatorTransitionInfo, ClassOf<QuarnEngine::AnimatorTransitionInfo>()},
        {"AnimationStream", table.animationStream, ClassOf<QuarnEngine::Experimental::Animations::AnimationStream>()},
        {"AnimationHumanStream", table.animationHumanStream,
         ClassOf<QuarnEngine::Experimental::Animations::AnimationHumanStream>()},
        {"AnimationScriptPlayable", table.animationScriptPlayable,
         ClassOf<QuarnEngine::Experimental::Animations::AnimationScriptPlayable>()},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        // Without this check a null slot and a null expected class would compare equal and pass.
        ASSERT_NE(entry.slot, nullptr);
        EXPECT_EQ(entry.slot, entry.expected);
    }
}

TEST_F(AnimationScriptingClassesTest, PlayablesReportTheirTypesFromTheTable)
{
    // The type query needs these registrations, which this fixture does not make in its set-up;
    // the matching call ends the test.
    RegisterAnimationPlayableScriptTypes();
    PlayableGraphHandle native = CreatePlayableGraph("Table graph");
    QuarnEngine::Playables::PlayableGraph graph{};
    // Copies the native handle's bytes into the script struct, so the script Create calls work on
    // the graph made above.
    std::memcpy(&graph, &native, sizeof graph);
    const auto mixer = Script::AnimationMixerPlayable::Create(graph, 1, false);
    const auto layers = Script::AnimationLayerMixerPlayable::Create(graph, 1);
    const auto scale = Script::AnimationRemoveScalePlayable::Create(graph, 1);
    const auto delta = Script::AnimationMotionXToDeltaPlayable::Create(graph);
    // Each entry holds a playable's bare handle, so the kind must come from the engine's answer
    // and not from the static type of the wrapper.
    const struct
    {
        const char* name;
        QuarnEngine::Playables::PlayableHandle handle;
        ScriptRuntime::Ref<System::Type> expected;
    } cases[] = {
        {"mixer", mixer.GetHandle(), ScriptRuntime::TypeOf<Script::AnimationMixerPlayable>()},
        {"layer mixer", layers.GetHandle(), ScriptRuntime::TypeOf<Script::AnimationLayerMixerPlayable>()},
        {"remove scale", scale.GetHandle(), ScriptRuntime::TypeOf<Script::AnimationRemoveScalePlayable>()},
        {"motion X to delta", delta.GetHandle(), ScriptRuntime::TypeOf<Script::AnimationMotionXToDeltaPlayable>()},
    };
    for (const auto& entry : cases)
    {
        SCOPED_TRACE(entry.name);
        ASSERT_TRUE(entry.handle.IsValid());
        // Both sides must be the very same type object, hence the pointer comparison.
        EXPECT_EQ(entry.handle.GetPlayableType().Get(), entry.expected.Get());
    }
    DestroyPlayableGraph(native);
    UnregisterAnimationPlayableScriptTypes();
}

// The animation and XR unit's proxies at a set-up over the animation image: each animation proxy holds
// the class its table row finds (null where the image lacks an optional one), the XR ones find nothing,
// and a release lets every pinned array go, in the registry's order, with nothing logged.
TEST_F(AnimationScriptingClassesTest, ProxiesResolveTheTablesClassesAndTheXROnesStayNotFound)
{
    const AnimationScriptingClasses& table = *GetAnimationScriptingClasses();
    const ScriptingTypeProxy* proxies = GetAnimationXRScriptingProxies();
    size_t resolved = 0;
    size_t xr = 0;
    for (size_t i = 0; i < GetAnimationXRScriptingProxiesCount(); ++i)
    {
        const ScriptingTypeProxy& proxy = proxies[i];
        SCOPED_TRACE(proxy.registeredName);
        // This fixture lists only the animation image, so XR classes cannot be found. Their
        // proxies must hold neither a class nor an array, and they are counted apart because the
        // animation rows do not describe them.
        if (std::strcmp(proxy.assembly, "QuarnEngine.XRModule.dll") == 0)
        {
            ++xr;
            EXPECT_EQ(proxy.klass, nullptr);
            EXPECT_FALSE(proxy.array.HasTarget());
            continue;
        }
        const AnimationScriptingClassRow* row = nullptr;
        // Finds the proxy's row by namespace and class path. The method row names a class too, so
        // it is skipped to keep it from being taken for a class row.
        for (const AnimationScriptingClassRow& candidate : kAnimationScriptingClassRows)
        {
            if (candidate.methodName == nullptr && std::strcmp(candidate.nameSpace, proxy.nameSpace) == 0 &&
                std::strcmp(candidate.classPath, proxy.className) == 0)
                row = &candidate;
        }
        // Every proxy outside the XR module must have a row in the table; one without a row stops
        // the test.
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(proxy.klass, SlotOf(table, *row));
        // The pinned array follows the class: it exists exactly when the class was found, so a
        // missing optional class has none.
        EXPECT_EQ(proxy.array.HasTarget(), proxy.klass != nullptr);
        if (!row->optional)
            EXPECT_NE(proxy.klass, nullptr);
        // Counts the proxies that found their class, for comparison after the release and the
        // second resolve.
        resolved += proxy.klass != nullptr ? 1 : 0;
    }
    EXPECT_EQ(xr, 58u);
    // Only a lower bound, because optional classes that the image does have raise the count above
    // the 20 required ones.
    EXPECT_GE(resolved, 20u) << "at least the table's required classes";

    // Cleared here so that the final log check covers only the release and the second resolve.
    m_Log.Clear();
    // Afterwards every proxy, animation or XR, must have lost both its class and its array; a
    // leftover array would keep its target pinned.
    GetManagedProxyRegistry()->ReleaseAll();
    for (size_t i = 0; i < GetAnimationXRScriptingProxiesCount(); ++i)
    {
        SCOPED_TRACE(proxies[i].registeredName);
        EXPECT_EQ(proxies[i].klass, nullptr);
        EXPECT_FALSE(proxies[i].array.HasTarget());
    }
    // Resolving after a release must work like the first time. The XR classes are still not found,
    // and that must not be logged.
    GetManagedProxyRegistry()->ResolveAll();
    EXPECT_TRUE(m_Log.GetEntries().empty()) << m_Log.GetConsoleText().c_str();
    size_t again = 0;
    for (size_t i = 0; i < GetAnimationXRScriptingProxiesCount(); ++i)
        again += proxies[i].klass != nullptr ? 1 : 0;
    // The same pointer is read again, so this compares the proxies' present state: as many must
    // hold a class as before the release.
    EXPECT_EQ(again, resolved);
}

// No animation image listed: the table's lookups find nothing.
class AnimationScriptingClassesWithoutImageTest : public ScriptAPIFixtures::ScriptAPIFixture
{
};

// Builds the log text expected from the rows and compares it with the real log as one string, so a
// missing, repeated, extra or reordered entry fails the test.
TEST_F(AnimationScriptingClassesWithoutImageTest, EachRequiredRowLogsOnceAndEverySlotStaysNull)
{
    m_Log.Clear();
    // The table is built again after the clear, so the log holds one run of failures, not those of
    // the set-up as well.
    InitAnimationScriptingClasses();
    const AnimationScriptingClasses& table = *GetAnimationScriptingClasses();
    std::string expected;
    for (const AnimationScriptingClassRow& row : kAnimationScriptingClassRows)
    {
        SCOPED_TRACE(row.slotName);
        // Checked before optional rows are skipped, so their slots must be null too, although
        // their absence adds nothing to the expected log.
        EXPECT_EQ(SlotOf(table, row), nullptr);
        if (row.optional)
            continue;
        // A class row with namespace QuarnEngine and class path Animator expects "Unable to find
        // type [QuarnEngine.AnimationModule.dll]QuarnEngine.Animator". A method row puts the
        // method's name before the same type text.
        const std::string type = std::string("[QuarnEngine.AnimationModule.dll]") + row.nameSpace + "." + row.classPath;
        expected += row.methodName != nullptr ? std::string("Unable to find method ") + row.methodName + " in " + type
                                              : "Unable to find type " + type;
        // Each message ends with a newline, here and in the logged text below, so two neighbouring
        // messages cannot run together and match by accident.
        expected += "\n";
    }
    std::string logged;
    for (const auto& entry : m_Log.GetEntries())
        logged += std::string(entry.message.c_str()) + "\n";
    // The expected text follows the order of the rows, so the lookups must report their failures
    // in that order.
    EXPECT_EQ(logged, expected);
    // The readers take the null slots: a script set-up without the image rebuilds an empty table.
    InitAnimationScriptingClasses();
    // One slot stands for the whole table here, since the loop above has already checked each of
    // them after the first build.
    EXPECT_EQ(GetAnimationScriptingClasses()->stateMachineBehaviour, nullptr);
    // Drops whatever the second build logged, so the test ends with an empty log.
    m_Log.Clear();
}
} // namespace AnimationScriptingClassesTests
