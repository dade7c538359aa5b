// Resolving clip bindings against a live hierarchy: which native fields, script fields, game-object
// states and custom properties bind and as what, the writes through bound curves by kind, the custom
// binding slots the module's interface fills, and the script tables dropped on a script reload.
#include "Modules/Animation/Bindings/GenericAnimationBindingCache.h"

#include "Modules/Animation/Animator/Animator.h"
#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/Tests/AnimationTestScripts.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/RectTransformPropertyBinding.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "ScriptAPI/Core/Sprite.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"
#include "Tools/AnimationDataWriter/ClipDataWriter.h"

#include <gtest/gtest.h>

#include <string>

namespace GenericAnimationBindingCacheTests
{
using AnimationClipTests::AnimatedFieldProbe;
using AnimationTests::AnimatedFields;

// Checks how clip curve bindings resolve against a two-object hierarchy and what reads and writes
// through a resolved curve do. SetUp builds the scene: a root carrying a native probe and a script
// behaviour, and a child whose transform is a RectTransform. Bind turns texts into a hashed
// GenericBinding, finds the transform by path hash and asks the cache to fill a BoundCurve. The
// tests then inspect that curve, or pass it to the SetBound and GetBound functions and compare the
// result with the live objects. The last test takes its bindings from a compiled clip instead.
class GenericAnimationBindingCacheTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // The script manager lists the test classes' image, so that behaviours get their script assets.
    GenericAnimationBindingCacheTest() : ScriptAPIFixture({"QuarnEngine.AnimationModule.dll", "AnimationTests.dll"}) {}

    // A fatal assertion here makes gtest skip the test body, so the tests and helpers use these
    // pointers without checking them again.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Cache = GetGenericAnimationBindingCache();
        ASSERT_NE(m_Cache, nullptr) << "the animation module publishes its cache";
        m_Root = MakeGameObject("Root").QueryTransform();
        // The last argument matters: later tests cast this transform to RectTransform, and the
        // anchored position cases bind on it, while the same attribute on the root stays unbound.
        m_Child = MakeGameObject("Child", m_Root, true).QueryTransform();
        m_Probe = static_cast<AnimatedFieldProbe*>(AddComponent(m_Root->GetGameObject(), AnimatedFieldProbe::GetTypeStatic()));
        // The script class given here decides what Fields() may cast to, so the two must change
        // together.
        m_Behaviour = static_cast<MonoBehaviour*>(AddComponent(m_Root->GetGameObject(), MonoBehaviour::GetTypeStatic(),
                                                               ScriptRuntime::ClassOf<AnimatedFields>()));
        ASSERT_NE(m_Probe, nullptr);
        ASSERT_NE(m_Behaviour, nullptr);
        ASSERT_NE(m_Behaviour->GetInstance(), nullptr);
        ASSERT_NE(m_Behaviour->GetScript(), nullptr);
    }

    // The cast is unchecked. It relies on SetUp having created the behaviour with the
    // AnimatedFields class and having asserted that its instance exists.
    AnimatedFields& Fields() { return *static_cast<AnimatedFields*>(m_Behaviour->GetInstance()); }

    // The binding the texts generate, bound on the transform its path names (unbound without one).
    const char* Bind(const char* path, const TypeRecord* type, const char* attribute, bool reference,
                     BoundCurve& bound, GenericBinding* generated = nullptr)
    {
        // Script fields are identified by their script asset as well as by type, so a
        // MonoBehaviour binding carries the behaviour's script; other types pass a null reference.
        GenericBinding binding;
        const PPtr<Object> script =
            type == MonoBehaviour::GetTypeStatic() ? PPtr<Object>(m_Behaviour->GetScript()) : PPtr<Object>();
        m_Cache->GenerateBinding(path, type, script, attribute, reference, binding);
        // Copied before the path lookup, so a caller gets the generated binding even when no
        // transform matches and the result is null.
        if (generated != nullptr)
            *generated = binding;
        // Callers reuse one BoundCurve for several calls. Resetting it keeps a failed lookup from
        // leaving the previous target behind: a missing path must end as kUnbound.
        bound = BoundCurve();
        // The lookup uses the hash in the binding, not the text, so it also checks that
        // GenerateBinding hashes paths the way the hierarchy search does. The empty path yields
        // the root itself.
        Transform* transform = FindTransformByPathHash(*m_Root, binding.path);
        return transform != nullptr ? m_Cache->BindGeneric(binding, *transform, bound) : nullptr;
    }

    GenericAnimationBindingCache* m_Cache = nullptr;
    Transform* m_Root = nullptr;
    Transform* m_Child = nullptr;
    AnimatedFieldProbe* m_Probe = nullptr;
    MonoBehaviour* m_Behaviour = nullptr;
};

// Runs one table of attributes through Bind and checks two separate results: the returned value
// type name, null when nothing binds, and the kind stored in the BoundCurve.
TEST_F(GenericAnimationBindingCacheTest, BindsWhatTheCasesSayOverATestHierarchy)
{
    const TypeRecord* probe = AnimatedFieldProbe::GetTypeStatic();
    const TypeRecord* script = MonoBehaviour::GetTypeStatic();
    const TypeRecord* gameObject = GameObject::GetTypeStatic();
    const TypeRecord* rect = RectTransform::GetTypeStatic();
    // A curve bound through a custom binding has that binding's slot number as its type, so the
    // expected value is a cast number and not a named enumerator.
    const BoundCurveType rectNumber = static_cast<BoundCurveType>(RectTransformPropertyBinding::kBindingKind);
    struct Case
    {
        const char* name;
        const char* path;
        const TypeRecord* type;
        const char* attribute;
        // Tells a curve of object references from a curve of numbers. The same field can bind for
        // one and not for the other, as the two m_Icon cases show.
        bool reference;
        const char* valueType; // null: unbound
        BoundCurveType boundType;
    };
    // Value type and kind can differ: the enum field reports "int" but binds as kEnum, and the
    // animator curve reports "float" while its kind stays kUnbound. Active state binds on the
    // child but not on the root where the lookup starts.
    const Case cases[] = {
        {"a native float field", "", probe, "m_Intensity", false, "float", BoundCurveType::kFloat},
        {"a native int field", "", probe, "m_Steps", false, "int", BoundCurveType::kInt},
        {"a native bool field", "", probe, "m_Shown", false, "bool", BoundCurveType::kBool},
        {"a field marked 0x800000", "", probe, "m_Hidden", false, nullptr, BoundCurveType::kUnbound},
        {"a reference's inner word", "", probe, "m_GameObject.m_FileID", false, nullptr, BoundCurveType::kUnbound},
        {"an unknown native field", "", probe, "m_Nothing", false, nullptr, BoundCurveType::kUnbound},
        {"a child's active state", "Child", gameObject, "m_IsActive", false, "bool", BoundCurveType::kGameObjectActive},
        {"the root's active state", "", gameObject, "m_IsActive", false, nullptr, BoundCurveType::kUnbound},
        {"a script float", "", script, "m_Speed", false, "float", BoundCurveType::kFloat},
        {"a script int", "", script, "m_Count", false, "int", BoundCurveType::kInt},
        {"a script bool", "", script, "m_Visible", false, "bool", BoundCurveType::kBool},
        {"a script enum", "", script, "m_Gait", false, "int", BoundCurveType::kEnum},
        {"a float in a struct", "", script, "m_Tuning.m_Gain", false, "float", BoundCurveType::kFloat},
        {"an int in a struct", "", script, "m_Tuning.m_Steps", false, "int", BoundCurveType::kInt},
        {"a not-keyable field", "", script, "m_Locked", false, nullptr, BoundCurveType::kUnbound},
        {"inside a not-keyable struct", "", script, "m_LockedTuning.m_Gain", false, nullptr, BoundCurveType::kUnbound},
        {"a sprite field, reference curve", "", script, "m_Icon", true, "Sprite", BoundCurveType::kScriptReference},
        {"a sprite field, value curve", "", script, "m_Icon", false, nullptr, BoundCurveType::kUnbound},
        {"a behaviour-typed field", "", script, "m_Receiver", true, nullptr, BoundCurveType::kUnbound},
        {"a missing child path", "Missing/Child", probe, "m_Intensity", false, nullptr, BoundCurveType::kUnbound},
        {"the anchored position", "Child", rect, "m_AnchoredPosition.x", false, "float", rectNumber},
        {"a custom binding without its component", "", rect, "m_AnchoredPosition.x", false, nullptr,
         BoundCurveType::kUnbound},
        {"an animator curve", "", Animator::GetTypeStatic(), "Speed", false, "float", BoundCurveType::kUnbound},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundCurve bound;
        const char* type = Bind(c.path, c.type, c.attribute, c.reference, bound);
        if (c.valueType == nullptr)
            EXPECT_EQ(type, nullptr);
        else
        {
            ASSERT_NE(type, nullptr);
            EXPECT_STREQ(type, c.valueType);
        }
        // Checked for bound and unbound cases alike, because a non-null value type does not imply
        // a bound kind; the animator curve case has one without the other.
        EXPECT_EQ(bound.type, c.boundType);
    }
}

// Compares addresses rather than values, which shows that a curve points into the live component
// or script object, nested struct members included, and not at a copy.
TEST_F(GenericAnimationBindingCacheTest, PointsAtTheFieldsItBindsAndMarksEnumCurvesAsIntegers)
{
    BoundCurve bound;
    GenericBinding binding;
    ASSERT_NE(Bind("", AnimatedFieldProbe::GetTypeStatic(), "m_Intensity", false, bound), nullptr);
    EXPECT_EQ(bound.target, &m_Probe->intensity);
    EXPECT_EQ(bound.targetObject, m_Probe);

    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Tuning.m_Gain", false, bound), nullptr);
    EXPECT_EQ(bound.target, &Fields().m_Tuning.m_Gain);
    EXPECT_EQ(bound.targetObject, m_Behaviour);

    // Both fields report "int" as value type, so isIntegerCurve is what separates them in the
    // generated binding: 1 for the enum, 0 for the plain int.
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Gait", false, bound, &binding), nullptr);
    EXPECT_EQ(binding.isIntegerCurve, 1);
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Count", false, bound, &binding), nullptr);
    EXPECT_EQ(binding.isIntegerCurve, 0);
    EXPECT_EQ(bound.target, &Fields().m_Count);

    // A custom binding takes the attribute as its own index.
    ASSERT_NE(Bind("Child", RectTransform::GetTypeStatic(), "m_AnchoredPosition.x", false, bound, &binding), nullptr);
    EXPECT_EQ(binding.customType, RectTransformPropertyBinding::kBindingKind);
    EXPECT_EQ(bound.customBinding, RectTransformPropertyBinding::Get());
    // The target object is the RectTransform component itself, which here is the child's
    // transform.
    EXPECT_EQ(bound.targetObject, m_Child);
}

// Writes a float through each kind of curve, reads it back, and writes it again. The cases run in
// order on shared objects, so the closing checks see the last value written to each field.
TEST_F(GenericAnimationBindingCacheTest, WritesEachKindAsItsRuleSays)
{
    struct Case
    {
        const char* name;
        const char* path;
        const TypeRecord* type;
        const char* attribute;
        float written;
        float readBack;
        // The expected return value of the first write, which is not the same as whether the
        // object changed: the anchored position case returns false although the position then
        // reads 7.
        bool changed;
    };
    const TypeRecord* script = MonoBehaviour::GetTypeStatic();
    // Half up means the floor of the value plus 0.5: 2.5 gives floor(3.0) = 3, and -2.5 gives
    // floor(-2.0) = -2, where rounding away from zero would give -3. For the bool field, -0.5 lies
    // beyond the 0.001 margin and turns it on, while 0.0005 lies within it and leaves it off.
    const Case cases[] = {
        {"an int rounds half up", "", script, "m_Count", 2.5f, 3, true},
        {"a negative int rounds half up", "", script, "m_Count", -2.5f, -2, true},
        {"an enum rounds too", "", script, "m_Gait", 0.6f, 1, true},
        {"a bool is on below -0.001", "", script, "m_Visible", -0.5f, 1, true},
        {"a bool stays off near 0", "", AnimatedFieldProbe::GetTypeStatic(), "m_Shown", 0.0005f, 0, false},
        {"a float is stored as it is", "", AnimatedFieldProbe::GetTypeStatic(), "m_Intensity", 0.25f, 0.25f, true},
        {"a child is deactivated by 0.0004", "Child", GameObject::GetTypeStatic(), "m_IsActive", 0.0004f, 0, false},
        {"the anchored position goes through the layout", "Child", RectTransform::GetTypeStatic(),
         "m_AnchoredPosition.x", 7, 7, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoundCurve bound;
        ASSERT_NE(Bind(c.path, c.type, c.attribute, false, bound), nullptr);
        EXPECT_EQ(SetBoundFloatValue(bound, c.written), c.changed);
        // Exact comparison works because the expected numbers, whole ones and 0.25, have exact
        // float representations.
        EXPECT_EQ(GetBoundFloatValue(bound), c.readBack);
        // For rounded kinds this needs the comparison to use the converted value: 2.5 against a
        // stored 3 would otherwise count as a change every time.
        EXPECT_FALSE(SetBoundFloatValue(bound, c.written)) << "writing the same value again changes nothing";
    }
    // Reads the objects directly, so that a setter and a getter with matching errors cannot hide
    // each other. The count is -2 because the second int case overwrote the 3 of the first.
    EXPECT_EQ(Fields().m_Count, -2);
    EXPECT_EQ(Fields().m_Gait, AnimationTests::Gait::Run);
    EXPECT_TRUE(Fields().m_Visible);
    EXPECT_FALSE(m_Child->GetGameObject().IsSelfActive());
    EXPECT_EQ(static_cast<RectTransform*>(m_Child)->GetAnchoredPosition().x, 7.0f);
}

// Reference curves carry instance IDs, with 0 for null. The sequence is null to null, null to
// target, target to target, target to null, and only the steps that alter the field return true.
TEST_F(GenericAnimationBindingCacheTest, SwitchesScriptReferencesByInstanceID)
{
    BoundCurve bound;
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Icon", true, bound), nullptr);
    EXPECT_EQ(GetBoundPPtrValue(bound), 0);
    EXPECT_FALSE(SetBoundPPtrValue(bound, 0));
    // Any live engine object stands in for a sprite here: the field holds its script object.
    const int32_t target = m_Probe->GetInstanceID();
    EXPECT_TRUE(SetBoundPPtrValue(bound, target));
    EXPECT_EQ(GetBoundPPtrValue(bound), target);
    EXPECT_FALSE(SetBoundPPtrValue(bound, target));
    EXPECT_TRUE(SetBoundPPtrValue(bound, 0));
    EXPECT_EQ(Fields().m_Icon, nullptr);
}

// Covers the cache's two kinds of state: the numbered custom binding slots, and the per-class
// script field tables that are built on demand.
TEST_F(GenericAnimationBindingCacheTest, FillsAndEmptiesTheCustomSlotsAndRebuildsScriptTablesAfterAReload)
{
    EXPECT_EQ(GetAnimationModule(), m_Cache);
    EXPECT_EQ(m_Cache->GetCustomBinding(RectTransformPropertyBinding::kBindingKind), RectTransformPropertyBinding::Get());
    // The slot count is the first number past the end, so it and -1 probe both edges of the valid
    // range; each yields null.
    EXPECT_EQ(m_Cache->GetCustomBinding(kCustomBindingSlotCount), nullptr);
    EXPECT_EQ(m_Cache->GetCustomBinding(-1), nullptr);

    // A second binding of the probe's class under 40: its attribute binds through the slot until
    // it is unregistered; a number past the slots is refused.
    const AnimationClipTests::AnimatedValueProbeBinding& probeBinding = AnimationClipTests::GetAnimatedValueProbeBinding();
    // The accessor returns a const reference while RegisterBinding takes a mutable pointer, hence
    // the cast.
    auto* binding = const_cast<AnimationClipTests::AnimatedValueProbeBinding*>(&probeBinding);
    m_Cache->RegisterBinding(AnimationClipTests::AnimatedValueProbe::GetTypeStatic(), 40, binding);
    m_Cache->RegisterBinding(AnimationClipTests::AnimatedValueProbe::GetTypeStatic(), kCustomBindingSlotCount, binding);
    EXPECT_TRUE(m_Log.HasEntryContaining("out of range"));
    GenericBinding generated;
    m_Cache->GenerateBinding("", AnimationClipTests::AnimatedValueProbe::GetTypeStatic(), PPtr<Object>(), "m_Level",
                             false, generated);
    // Still 40 after the refused registration, so the out-of-range call did not disturb the valid
    // slot.
    EXPECT_EQ(generated.customType, 40);
    m_Cache->UnregisterBinding(40);
    EXPECT_EQ(m_Cache->GetCustomBinding(40), nullptr);
    m_Cache->GenerateBinding("", AnimationClipTests::AnimatedValueProbe::GetTypeStatic(), PPtr<Object>(), "m_Level",
                             false, generated);
    // With the slot empty, the same texts generate a binding with custom type 0, which marks one
    // that no custom binding handles.
    EXPECT_EQ(generated.customType, 0);

    BoundCurve bound;
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Speed", false, bound), nullptr);
    // Taken as a baseline after the first script bind. Binding another field of the same class
    // must not raise it.
    const size_t tables = m_Cache->GetScriptFieldTableCount();
    EXPECT_GE(tables, 1u);
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Count", false, bound), nullptr);
    EXPECT_EQ(m_Cache->GetScriptFieldTableCount(), tables) << "one table per script class";
    m_Cache->ClearScriptFieldTables();
    EXPECT_EQ(m_Cache->GetScriptFieldTableCount(), 0u);
    ASSERT_NE(Bind("", MonoBehaviour::GetTypeStatic(), "m_Count", false, bound), nullptr);
    // Exactly one, since a single script class has been bound since the clear. The next bind
    // rebuilds the table without any explicit step.
    EXPECT_EQ(m_Cache->GetScriptFieldTableCount(), 1u);
    EXPECT_EQ(bound.target, &Fields().m_Count);
}
// Follows bindings through clip compilation: curves are added by text, the compiled clip stores
// numbers, and one stored binding is then bound and written.
TEST_F(GenericAnimationBindingCacheTest, GivesCompiledClipsTheNumbersOfCustomBindingsAndNamedAnimatorCurves)
{
    AnimationClip* clip = Object::Produce<AnimationClip>();
    Keep(clip);
    // One ramp serves all four curves, because the test compares their bindings and not their
    // sampled values.
    AnimationCurveTpl<float> ramp(kMemTest);
    ramp.m_Curve.push_back(KeyframeTpl<float>(0.0f, 0.0f));
    ramp.m_Curve.push_back(KeyframeTpl<float>(1.0f, 4.0f));
    const char* rootT = kinetra::GetHumanoidCurveName(kinetra::kFirstRootCurve)->c_str();
    clip->AddFloatCurve(ramp, "Child", RectTransform::GetTypeStatic(), "m_AnchoredPosition.y");
    clip->AddFloatCurve(ramp, "", Animator::GetTypeStatic(), rootT);
    clip->AddFloatCurve(ramp, "", Animator::GetTypeStatic(), "Speed");
    clip->AddFloatCurve(ramp, "", AnimatedFieldProbe::GetTypeStatic(), "m_Intensity");
    ASSERT_TRUE(AnimationDataWriter::CompileClip(*clip));
    const dynamic_array<GenericBinding>& bindings = clip->GetBindingConstant().genericBindings;
    // Fatal on a mismatch, as the loop below indexes four entries.
    ASSERT_EQ(bindings.size(), 4u);
    struct Expected
    {
        uint8_t customType;
        uint32_t attribute;
    };
    const RectTransformPropertyBinding::Binding& rect = *RectTransformPropertyBinding::Get();
    // Listed in the order of the AddFloatCurve calls. A custom binding stores its own attribute
    // index, and a humanoid curve name its curve number. "Speed" is no such name, so it keeps type
    // 0 and a name hash, like the native field.
    const Expected expected[] = {
        {RectTransformPropertyBinding::kBindingKind, uint32_t(rect.FindAttribute("m_AnchoredPosition.y", false))},
        {kAnimatorCurveCustomType, uint32_t(kinetra::kFirstRootCurve)},
        {0, kinetra::NameHash("Speed")},
        {0, kinetra::NameHash("m_Intensity")},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bindings[i].customType, expected[i].customType);
        EXPECT_EQ(bindings[i].attribute, expected[i].attribute);
    }
    // The compiled binding resolves on the hierarchy as generated.
    BoundCurve bound;
    // Bound straight on the child, without the path lookup that Bind performs.
    ASSERT_NE(m_Cache->BindGeneric(bindings[0], *m_Child, bound), nullptr);
    // The result is not checked, because a write through this custom binding returns false even
    // when it takes effect.
    SetBoundFloatValue(bound, 3);
    EXPECT_EQ(static_cast<RectTransform*>(m_Child)->GetAnchoredPosition().y, 3.0f);
}
} // namespace GenericAnimationBindingCacheTests
