// The playable asset utility (the asset test, its duration and playable through PlayableAsset's statics)
// and the script field resolver with the animated-value writer, on the test module's script classes.
#include "Modules/Director/Tests/DirectorTestSupport.h"
#include "Runtime/Director/Core/DirectorManager.h"
#include "Runtime/Director/Core/Playable.h"
#include "Runtime/Director/Core/PlayableAssetUtility.h"
#include "Runtime/Director/Core/PlayableGraph.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace PlayableAssetUtilityTests
{
using DirectorTests::AnimatedBehaviour;
using DirectorTests::DirectorTest;
using ScriptRuntime::Ref;

// The class must have the field, as the lookup's result is used without a check. For a field of a
// value type the offset still counts the object header, which the sums below take off.
int32_t OffsetOf(ScriptingClassPtr klass, const char* name)
{
    return ScriptingFieldGetOffset(ScriptingClassGetFieldByName(klass, name));
}

TEST_F(DirectorTest, TellsPlayableAssetsApartAndAsksThemForTheirDurationAndPlayable)
{
    Ref<DirectorTests::CountingAsset> asset = MakeCountingAsset(4.0);
    Ref<DirectorTests::PlainAsset> plain = MakeAsset<DirectorTests::PlainAsset>();
    const int32_t assetID = InstanceIDOf(asset.Get());
    const int32_t plainID = InstanceIDOf(plain.Get());
    GameObject& owner = MakeGameObject("Owner");
    EXPECT_TRUE(IsPlayableAsset(assetID));
    EXPECT_FALSE(IsPlayableAsset(plainID));
    // The object is alive but has no script side, a different refusal from id 0, which names no
    // object.
    EXPECT_FALSE(IsPlayableAsset(owner.GetInstanceID())) << "no script object";
    EXPECT_FALSE(IsPlayableAsset(0));

    double duration = -1.0;
    EXPECT_TRUE(GetPlayableAssetDuration(assetID, duration));
    EXPECT_EQ(duration, 4.0);
    asset->m_Duration = std::numeric_limits<double>::infinity();
    EXPECT_TRUE(GetPlayableAssetDuration(assetID, duration));
    EXPECT_EQ(duration, std::numeric_limits<double>::infinity());
    // Reset to a value that no asset here returns, so the check below can tell an untouched output
    // from one set to zero.
    duration = -1.0;
    EXPECT_FALSE(GetPlayableAssetDuration(plainID, duration));
    EXPECT_EQ(duration, -1.0) << "left alone";

    const PlayableGraphHandle graph = CreatePlayableGraph("Utility");
    const PlayableHandle made = CreatePlayableFromAsset(assetID, graph, &owner);
    ASSERT_NE(ResolvePlayable(made), nullptr);
    // The asset is handed the script wrapper of the owner, the same wrapper object that a later
    // lookup gives.
    EXPECT_EQ(asset->m_Owner.Get(), WrapperOf<QuarnEngine::GameObject>(&owner).Get());
    EXPECT_TRUE(CreatePlayableFromAsset(plainID, graph, &owner).IsNull());
    // The asset is still asked and counts the call, but its null answer becomes a null handle.
    // With the first creation that makes two; the plain asset's refusal does not count.
    asset->m_ReturnNull = true;
    EXPECT_TRUE(CreatePlayableFromAsset(assetID, graph, nullptr).IsNull());
    EXPECT_EQ(asset->m_Created, 2);
    DestroyPlayableGraph(graph);
    // The handle outlives its graph. The graph is checked before the script asset is called, which
    // is why the count stays at two.
    EXPECT_TRUE(CreatePlayableFromAsset(assetID, graph, nullptr).IsNull()) << "a dead graph";
    EXPECT_EQ(asset->m_Created, 2) << "is not asked";
}

TEST_F(DirectorTest, ResolvesDottedValueTypePathsAndWritesAnimatedValuesInTheirOwnWidth)
{
    Ref<AnimatedBehaviour> behaviour = ScriptRuntime::New<AnimatedBehaviour>();
    // The holder is filled in so that the path through it is refused for crossing a reference, not
    // for meeting a null.
    behaviour->m_Holder = ScriptRuntime::New<DirectorTests::Holder>();
    ScriptingObjectPtr object = behaviour.Get();
    ScriptingClassPtr klass = ScriptRuntime::ClassOf<AnimatedBehaviour>();
    ScriptingClassPtr outer = ScriptRuntime::ClassOf<DirectorTests::Outer>();
    ScriptingClassPtr inner = ScriptRuntime::ClassOf<DirectorTests::Inner>();
    // A nested value type has no header of its own inside the object, yet its field offsets
    // include one, so each step inwards takes one header off. For example, with a header of 16 and
    // offsets of 32, 24 and 20, the weight lies at 32 + 8 + 4 = 44.
    const int32_t nested = OffsetOf(klass, "m_Outer") + OffsetOf(outer, "m_Inner") - kScriptingObjectHeaderSize +
                           OffsetOf(inner, "m_Weight") - kScriptingObjectHeaderSize;
    struct Case
    {
        const char* path;
        bool resolves;
        int32_t kind;
        int32_t offset;
    };
    const Case cases[] = {
        {"m_Outer.m_Inner.m_Weight", true, kScriptFieldKindSingle, nested},
        {"m_Outer.m_Span", true, kScriptFieldKindDouble, OffsetOf(klass, "m_Outer") + OffsetOf(outer, "m_Span") - kScriptingObjectHeaderSize},
        {"m_Visible", true, kScriptFieldKindBoolean, OffsetOf(klass, "m_Visible")},
        {"m_Holder.m_Inner.m_Weight", false, 0, 0}, // through a reference
        {"m_Steps", false, 0, 0},                    // an int is not animated here
        {"m_Outer.m_Missing", false, 0, 0},
        {"m_Outer", false, 0, 0},
        {"", false, 0, 0},
    };
    // An unresolved path ends its round early, since the kind and offset then mean nothing; the
    // zeros in those rows are never compared.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        ResolvedScriptField field;
        EXPECT_EQ(ResolveFieldPath(c.path, object, field), c.resolves);
        if (!c.resolves)
            continue;
        EXPECT_EQ(field.m_Kind, c.kind);
        EXPECT_EQ(field.m_Offset, c.offset);
    }

    ResolvedScriptField weight;
    ASSERT_TRUE(ResolveFieldPath("m_Outer.m_Inner.m_Weight", object, weight));
    // Set beforehand so that a write wider than the float would show up in the count.
    behaviour->m_Outer.m_Inner.m_Count = 9;
    WriteAnimatedValue(weight, object, 0.75f);
    EXPECT_EQ(behaviour->m_Outer.m_Inner.m_Weight, 0.75f);
    EXPECT_EQ(behaviour->m_Outer.m_Inner.m_Count, 9) << "its neighbour is untouched";
    ResolvedScriptField span;
    ASSERT_TRUE(ResolveFieldPath("m_Outer.m_Span", object, span));
    WriteAnimatedValue(span, object, 2.5f);
    // The float is widened to the field's double; 2.5 is exact in both, so equality holds.
    EXPECT_EQ(behaviour->m_Outer.m_Span, 2.5);

    ResolvedScriptField visible;
    ASSERT_TRUE(ResolveFieldPath("m_Visible", object, visible));
    // The magnitude decides, not the sign: -0.002 reads as true, while 0.0005 and -0.0005 are near
    // enough to zero to read as false. The rows place the limit somewhere between 0.0005 and
    // 0.002.
    const struct
    {
        float value;
        bool expected;
    } bools[] = {{0.0005f, false}, {-0.002f, true}, {0.002f, true}, {-0.0005f, false}, {0.0f, false}};
    for (const auto& b : bools)
    {
        // Starting from the opposite value makes a write that does nothing fail in every row.
        behaviour->m_Visible = !b.expected;
        WriteAnimatedValue(visible, object, b.value);
        EXPECT_EQ(behaviour->m_Visible, b.expected) << b.value;
    }
}
} // namespace PlayableAssetUtilityTests
