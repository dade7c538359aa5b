// Binding an animation set and an avatar to a live hierarchy, and writing evaluated values back into
// it: path hashes and avatar nodes of the collected transforms, which values bind where (root,
// human bones, trimmed defaults, exposed transforms under scales), the change marking of written
// transforms, the wake-ups of written properties and destroyed targets.
#include "Modules/Animation/Bindings/AvatarBindings.h"

#include "Modules/Animation/Bindings/AnimationSetBinding.h"
#include "Modules/Animation/Bindings/AnimationSetBindingConstant.h"
#include "Modules/Animation/Tests/AnimationClipTestSupport.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformChangeDispatch.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace AvatarBindingsTests
{
using AnimationClipTests::AnimatedValueProbe;
using kinetra::float4;

// One hash serves both paths and attribute names, so what the tests put into bindings and avatar
// nodes can be compared with the path hashes collected from the transforms.
uint32_t Hash(const char* text)
{
    return kinetra::NameHash(text);
}

// A hand-made animation set: float, discrete and reference bindings, then transform bindings (the
// first `animated` of them animated, the rest constant with the given defaults), with the value
// constant laid out as the set builder lays it.
struct TestSet
{
    // Holds the value constant that Finish makes. The binding arrays stay in the vectors below and
    // the set only points at them, so nothing may be added after Finish, and the TestSet has to
    // stay in place while its set is in use.
    kinetra::memory::ChainedAllocator arena{kMemTest};
    std::vector<GenericBinding> floats, discretes, references;
    std::vector<TransformBindingKey> transforms;
    // A flat run of floats and not one entry per binding: a constant position takes three, its x,
    // y and z.
    std::vector<float> defaults;
    AnimationSet animationSet;
    AnimationSetBindings set;

    // Fills in just the path and the attribute; the binding's other fields keep their defaults.
    // The order of the calls decides the order of the value slots.
    void AddFloat(const char* path, const char* attribute)
    {
        GenericBinding binding;
        binding.path = Hash(path);
        binding.attribute = Hash(attribute);
        floats.push_back(binding);
    }
    // Animated bindings have to be added before constant ones, because Finish receives no more
    // than the number of leading bindings that are animated.
    void AddTransform(const char* path, TransformBindingKind kind)
    {
        transforms.push_back({Hash(path), static_cast<uint32_t>(kind)});
    }
    // Call this last and once the lists are complete. The result refers to a member of this
    // object, so it lives no longer than the TestSet.
    AnimationSetBindings& Finish(uint32_t animated)
    {
        set.m_FloatBindingCount = static_cast<uint32_t>(floats.size());
        set.m_FloatBindings = floats.data();
        set.m_IntBindingCount = static_cast<uint32_t>(discretes.size());
        set.m_IntBindings = discretes.data();
        set.m_ReferenceBindingCount = static_cast<uint32_t>(references.size());
        set.m_ReferenceBindings = references.data();
        set.m_AnimatedTransformCount = animated;
        set.m_TransformBindingCount = static_cast<uint32_t>(transforms.size());
        set.m_TransformBindings = transforms.data();
        set.m_ConstantValueCount = static_cast<uint32_t>(defaults.size());
        set.m_ConstantValues = defaults.data();
        // Value entries follow one fixed order: floats, discretes, references, transforms. The
        // running position at goes through them in that order and ends at this count.
        const uint32_t count = set.m_FloatBindingCount + set.m_IntBindingCount + set.m_ReferenceBindingCount +
                               set.m_TransformBindingCount;
        // Every entry starts as a float and is then overwritten below with its own type and index.
        kinetra::ValueArrayConstant* constant = kinetra::CreateValueArrayConstant(count, kinetra::ValueType::kFloat, arena);
        uint32_t at = 0;
        for (uint32_t i = 0; i < set.m_FloatBindingCount; ++i)
            constant->m_ValueArray[at++] = {floats[i].attribute, uint32_t(kinetra::ValueType::kFloat), i};
        // Discretes and references share the integer type and one run of indices: two discretes
        // and one reference take 0, 1 and 2.
        for (uint32_t i = 0; i < set.m_IntBindingCount + set.m_ReferenceBindingCount; ++i)
            constant->m_ValueArray[at++] = {0, uint32_t(kinetra::ValueType::kInt), i};
        // Transform values are numbered separately for positions, rotations and scales. A
        // position, a rotation, another position and a scale thus get the indices 0, 0, 1, 0.
        uint32_t perKind[3] = {0, 0, 0};
        for (const TransformBindingKey& key : transforms)
        {
            // Attribute 1 is a position and 3 a scale; whatever remains falls into the rotation
            // group. An Euler rotation therefore uses up a quaternion index like any other
            // rotation.
            const uint32_t group = key.attribute == 1 ? 0 : key.attribute == 3 ? 2 : 1;
            const kinetra::ValueType types[3] = {kinetra::ValueType::kPosition, kinetra::ValueType::kQuaternion,
                                                 kinetra::ValueType::kScale};
            constant->m_ValueArray[at++] = {key.path, uint32_t(types[group]), perKind[group]++};
        }
        animationSet.m_Constant = constant;
        set.m_AnimationSet = &animationSet;
        return set;
    }
};

// An avatar whose node i has the path paths[i] (its ID and name ID the path's hash) and parent
// parents[i]; humanoid when humanToAvatar is not empty.
struct TestAvatar
{
    // Owns everything the constructor builds, so the avatar pointer is valid for as long as this
    // object is. It has to be declared first, since the next member's initializer already
    // allocates from it.
    kinetra::memory::ChainedAllocator arena{kMemTest};
    kinetra::AvatarConstant* avatar = kinetra::memory::NewRecord<kinetra::AvatarConstant>(arena);

    // The parents list must be as long as the paths list, as both are read by the same index.
    // Entry i of humanToAvatar is the avatar node of human node i: {1, 2} makes two human bones,
    // on avatar nodes 1 and 2.
    TestAvatar(const std::vector<const char*>& paths, const std::vector<int32_t>& parents,
               const std::vector<int32_t>& humanToAvatar = {})
    {
        const uint32_t nodes = static_cast<uint32_t>(paths.size());
        kinetra::Skeleton* skeleton = kinetra::BuildSkeleton(nodes, 0, arena);
        uint32_t* names = kinetra::memory::NewZeroedArray<uint32_t>(arena, nodes, 4);
        for (uint32_t i = 0; i < nodes; ++i)
        {
            skeleton->m_Node[i].m_ParentId = parents[i];
            // Node ID and name ID get the same hash, so a lookup through either array finds the
            // node by its path.
            skeleton->m_ID[i] = names[i] = Hash(paths[i]);
        }
        avatar->m_AvatarSkeleton.Set(skeleton);
        avatar->m_AvatarSkeletonPose.Set(kinetra::BuildSkeletonPose(*skeleton, arena));
        avatar->m_SkeletonNameIDCount = nodes;
        avatar->m_SkeletonNameIDArray.Set(names);
        // A generic avatar ends here with no human and no index arrays.
        if (humanToAvatar.empty())
            return;
        kinetra::Human* human = kinetra::CreateHuman(arena);
        const uint32_t humanNodes = static_cast<uint32_t>(humanToAvatar.size());
        // The human skeleton's nodes are given no IDs or parents; the index table filled below is
        // what ties them to avatar nodes.
        human->m_Skeleton.Set(kinetra::BuildSkeleton(humanNodes, 0, arena));
        avatar->m_Human.Set(human);
        int32_t* toAvatar = kinetra::memory::NewZeroedArray<int32_t>(arena, humanNodes, 4);
        for (uint32_t i = 0; i < humanNodes; ++i)
            toAvatar[i] = humanToAvatar[i];
        avatar->m_HumanSkeletonIndexCount = humanNodes;
        avatar->m_HumanSkeletonIndexArray.Set(toAvatar);
        // This has to come last, as it works from the human skeleton index set just above.
        kinetra::ConvertAvatarConstantFromOldVersion(*avatar, 2, arena); // the reverse index
    }
};

// Binds "m_Level" and "m_Target" of the probe on the transform's game object.
class ProbeBinder final : public IAnimationPropertyBinder
{
public:
    static constexpr int32_t kProbeBindingKind = 1;

    bool BindFloatProperty(const GenericBinding& binding, Transform& transform, BoundValue& entry) const override
    {
        // An unknown attribute becomes index -1, which Bind refuses, so one place handles both an
        // unknown name and a missing component.
        return Bind(binding.attribute == Hash("m_Level") ? 0 : -1, transform, entry);
    }
    bool BindReferenceProperty(const GenericBinding& binding, Transform& transform, BoundValue& entry) const override
    {
        return Bind(binding.attribute == Hash("m_Target") ? 1 : -1, transform, entry);
    }

private:
    static bool Bind(int32_t index, Transform& transform, BoundValue& entry)
    {
        // The lookup gives null when the game object carries no probe.
        AnimatedValueProbe* probe = transform.GetGameObject().QueryComponent<AnimatedValueProbe>();
        if (probe == nullptr || index < 0)
            return false;
        entry.kind = kProbeBindingKind;
        entry.boundIndex = index;
        entry.binding = &AnimationClipTests::GetAnimatedValueProbeBinding();
        // The target is the component and not the transform, so it is the probe that receives the
        // written values and the wake-up.
        entry.target = probe;
        return true;
    }
};

// Gives the tests a live hierarchy, a heap for the records and at most one change system at a
// time. The tests build transforms, bind them, call FollowChanges and then compare what
// TakeChanged returns after a write.
class AvatarBindingsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        // The wake order is static and so outlives a test; without this, entries of an earlier
        // test would show up in the next.
        AnimatedValueProbe::s_WakeOrder.clear();
    }
    void TearDown() override
    {
        // A negative handle means that no system is registered. Tests that unregister in their
        // loop set it back to -1, so it is not unregistered a second time here.
        if (m_System >= 0)
            GetTransformChangeDispatch()->UnregisterSystem(m_System);
        ScriptAPIFixture::TearDown();
    }

    // With no parent given, the transform becomes the root of its own hierarchy.
    Transform& MakeTransform(const char* name, Transform* parent = nullptr)
    {
        return *MakeGameObject(name, parent).QueryTransform();
    }
    AnimatedValueProbe& AddProbe(Transform& transform)
    {
        // The cast relies on the component being created with the probe's own type, as asked for
        // in the call.
        return *static_cast<AnimatedValueProbe*>(
            AddComponent(transform.GetGameObject(), AnimatedValueProbe::GetTypeStatic()));
    }
    // A change system that follows every transform of root's tree, its pending changes cleared.
    void FollowChanges(Transform& root)
    {
        // Registers a new system and overwrites m_System. A test that calls this more than once
        // has to unregister the previous system first, or its handle is lost.
        TransformChangeDispatch& dispatch = *GetTransformChangeDispatch();
        m_System = dispatch.RegisterSystem("AvatarBindingsTest", TransformChangeKind::kPositionChanged |
                                                                   TransformChangeKind::kRotationChanged |
                                                                   TransformChangeKind::kScaleChanged);
        const TransformAccess access = root.GetTransformAccess();
        const int32_t top = static_cast<int32_t>(access.index);
        // Starts at the root's own slot and follows the subtree until the next slot is negative;
        // the root's depth tells the walk where its subtree ends. Transforms created after this
        // loop are not enrolled by it.
        for (int32_t slot = top; slot >= 0; slot = NextInSubtree(*access.hierarchy, slot, access.hierarchy->depth[top]))
            dispatch.SetSystemInterested(*access.hierarchy, static_cast<uint32_t>(slot), m_System, true);
        // Building the hierarchy may already have marked transforms; taking those marks now leaves
        // the test with its own changes only.
        TakeChanged();
    }
    std::vector<Transform*> TakeChanged()
    {
        // Reading also clears, so each call returns what changed since the one before. Tests use
        // this both to check marks and to throw away those made by their own setup.
        dynamic_array<TransformAccess> changed(kMemTempAlloc);
        GetTransformChangeDispatch()->GetAndClearChangedTransforms(m_System, changed);
        std::vector<Transform*> owners;
        // Slots are turned into transforms at once, since a slot can belong to another transform
        // after the hierarchy changes.
        for (const TransformAccess& access : changed)
            owners.push_back(access.hierarchy->slotTransform[access.index]);
        return owners;
    }

    // Records, transform bindings and poses are allocated here and handed back with the same heap
    // by the test that made them.
    kinetra::memory::HeapAllocator m_Heap{kMemTest};
    TransformChangeSystemHandle m_System = -1;
};

TEST_F(AvatarBindingsTest, CollectsPathHashesAndNodesDepthFirstAndBindsTheFirstTransformOfANode)
{
    Transform& root = MakeTransform("Root");
    Transform& a = MakeTransform("A", &root);
    Transform& b = MakeTransform("B", &a);
    dynamic_array<CollectedTransform> entries(kMemTest);
    // No avatar is passed, so there are no nodes to match and each entry must report node -1.
    CollectTransforms(root, kinetra::PathHash(), entries, nullptr, AvatarBindingMode::kHierarchy);
    ASSERT_EQ(entries.size(), 3u);
    const uint32_t expected[3] = {0, Hash("A"), Hash("A/B")};
    const Transform* transforms[3] = {&root, &a, &b};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(entries[i].pathHash, expected[i]) << i;
        EXPECT_EQ(entries[i].transform, transforms[i]) << i;
        EXPECT_EQ(entries[i].node, -1) << i;
    }

    // Two transforms on one node (a second child named "A"): the first in depth-first order binds.
    Transform& twin = MakeTransform("A", &root);
    // Human nodes 0 and 1 lie on avatar nodes 1 and 2. Node 0 is no human bone itself and is still
    // expected to be bound below.
    TestAvatar humanoid({"", "A", "A/B"}, {-1, 0, 1}, {1, 2});
    AvatarTransformBindings* human = BuildHumanTransformBindings(root, humanoid.avatar, m_Heap);
    ASSERT_EQ(human->nodeCount, 3u);
    EXPECT_EQ(human->nodeTransforms[0], &root); // on the way from the hips up
    EXPECT_EQ(human->nodeTransforms[1], &a);
    EXPECT_NE(human->nodeTransforms[1], &twin);
    EXPECT_EQ(human->nodeTransforms[2], &b);
    ReleaseAvatarTransformBindings(human, m_Heap);

    // A generic avatar binds no transform, but has a slot for each node.
    TestAvatar generic({"", "A", "A/B"}, {-1, 0, 1});
    AvatarTransformBindings* none = BuildHumanTransformBindings(root, generic.avatar, m_Heap);
    // The slots exist even though they are empty, so code that indexes by node needs no separate
    // case for generic avatars.
    ASSERT_EQ(none->nodeCount, 3u);
    for (uint64_t i = 0; i < none->nodeCount; ++i)
        EXPECT_EQ(none->nodeTransforms[i], nullptr) << i;
    ReleaseAvatarTransformBindings(none, m_Heap);
    // Releasing null has to be accepted, so callers need no check of their own.
    ReleaseAvatarTransformBindings(nullptr, m_Heap);
}

TEST_F(AvatarBindingsTest, BindsRootHumanAndTrimmedValuesAsTheCasesSay)
{
    Transform& root = MakeTransform("Root");
    Transform& hips = MakeTransform("Hips", &root);
    Transform& prop = MakeTransform("Prop", &root);
    // The same values as the constant defaults given below; this equality is what lets the binding
    // be trimmed.
    prop.SetLocalPosition(Vector3f(1, 2, 3));

    struct Case
    {
        const char* name;
        bool humanoid;
        bool trim;
        int32_t rootPosition;
        int32_t rootRotation;
        bool hipsRotationBound;
        bool flag;
        uint32_t transformBindings;
    };
    // The set holds two animated positions, an animated rotation and one constant position.
    // Untrimmed records keep all 4; trimming drops the constant one and leaves 3.
    const Case cases[] = {
        // The second position binding is the root's (empty path): the root index is its ordinal.
        {"generic, untrimmed", false, false, 1, -1, true, false, 4},
        {"a human bone other than the root stays unbound", true, false, 1, -1, false, false, 4},
        // Prop's constant position (1, 2, 3) equals its transform: every constant binding trims.
        {"trimmed at defaults", false, true, 1, -1, true, true, 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSet values;
        values.AddTransform("Hips", TransformBindingKind::kPosition);
        values.AddTransform("", TransformBindingKind::kPosition);
        values.AddTransform("Hips", TransformBindingKind::kRotation);
        values.AddTransform("Prop", TransformBindingKind::kPosition); // constant
        values.defaults = {1, 2, 3};
        // The first three bindings are animated, which leaves Prop's position as the only constant
        // one and the owner of the three defaults.
        const AnimationSetBindings& set = values.Finish(3);
        // In the humanoid case Hips, node 1, is the one human bone.
        TestAvatar avatar({"", "Hips", "Prop"}, {-1, 0, 0}, c.humanoid ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        AnimationSetBindingConstant* record =
            CreateBindingConstantForHierarchy(set, root, avatar.avatar, c.trim, nullptr, m_Heap);
        ASSERT_NE(record, nullptr);
        // The record has to start on a 64-byte boundary.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(record) % 64, 0u);
        EXPECT_EQ(record->rootPositionIndex, c.rootPosition);
        EXPECT_EQ(record->rootRotationIndex, c.rootRotation);
        EXPECT_EQ(record->rootScaleIndex, -1);
        EXPECT_EQ(record->transformsAtDefault, c.flag);
        ASSERT_EQ(record->transformBindingCount, c.transformBindings);
        EXPECT_EQ(record->transformBindings[1].target, &root);
        // The binding keeps its place in the array even when it has no target; only the pointer is
        // null. Later bindings thus keep their positions.
        EXPECT_EQ(record->transformBindings[2].target, c.hipsRotationBound ? &hips : nullptr);
        // A trimmed record's values leave the trimmed transforms out.
        EXPECT_EQ(record->bindingValues->values->m_PositionCount, c.flag ? 2u : 3u);
        ReleaseAnimationSetBindings(record, m_Heap);
    }

    // A set without transform bindings: an empty transform array and no root indices.
    TestSet empty;
    // No avatar and no binder are given either, so creating and releasing a record must work
    // without both.
    empty.AddFloat("Prop", "m_Level");
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(empty.Finish(0), root, nullptr, false, nullptr, m_Heap);
    EXPECT_EQ(record->transformBindingCount, 0u);
    EXPECT_EQ(record->rootPositionIndex, -1);
    EXPECT_EQ(record->rootRotationIndex, -1);
    ReleaseAnimationSetBindings(record, m_Heap);
    ReleaseAnimationSetBindings(nullptr, m_Heap);
}

TEST_F(AvatarBindingsTest, CountsOnlyDifferencesAboveTheToleranceAsChanged)
{
    Transform& root = MakeTransform("Root");
    Transform& prop = MakeTransform("Prop", &root);
    // With x at 0 the difference is the default itself, so no rounding blurs the case that sits
    // exactly on the tolerance.
    prop.SetLocalPosition(Vector3f(0, 2, 3));
    struct Case
    {
        const char* name;
        float defaultX;
        uint32_t expected;
    };
    // One animated binding, then Prop's constant position: one past it when it differs.
    const Case cases[] = {
        {"equal", 0.0f, 1},
        {"exactly 1e-5 apart", 1e-5f, 1},
        {"just above 1e-5 apart", 1.1e-5f, 2},
        {"well apart", -1.0f, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestSet values;
        values.AddTransform("", TransformBindingKind::kPosition);
        values.AddTransform("Prop", TransformBindingKind::kPosition);
        values.defaults = {c.defaultX, 2, 3};
        const AnimationSetBindings& set = values.Finish(1);
        dynamic_array<CollectedTransform> entries(kMemTest);
        CollectTransforms(root, kinetra::PathHash(), entries, nullptr, AvatarBindingMode::kHierarchy);
        // Entry i is the collected transform of binding i. The root is collected first and Prop
        // second, which matches the order of the bindings.
        const int32_t entryIndex[2] = {0, 1};
        EXPECT_EQ(CountChangedTransformBindings(set, entries.data(), entryIndex, nullptr, AvatarBindingMode::kHierarchy),
                  c.expected);
    }
}

TEST_F(AvatarBindingsTest, MarksExposedTransformsUnderAScaledAncestorUnlessAHumanBoneLiesBetween)
{
    // Avatar chain Root, Body (scale animated), Hips, then the exposed children of the root: Prop
    // (whose node hangs below Body) and Gadget (below Hips).
    Transform& root = MakeTransform("Root");
    // The live hierarchy is flat: Body and Hips exist as avatar nodes only, so a scale on them can
    // reach Prop and Gadget only through the avatar's parent chain.
    MakeTransform("Prop", &root);
    MakeTransform("Gadget", &root);
    const std::vector<const char*> paths = {"", "Body", "Hips", "Prop", "Gadget"};
    // Read as a chain: Body under the root, Hips and Prop under Body, Gadget under Hips.
    const std::vector<int32_t> parents = {-1, 0, 1, 1, 2};
    struct Case
    {
        const char* name;
        bool humanoid;
        uint8_t prop, gadget;
    };
    // Prop's parent node is Body, which is scaled, so Prop is marked in both cases. Gadget reaches
    // Body through Hips; once Hips is a human bone the mark stops there and Gadget gets 0.
    const Case cases[] = {
        {"generic", false, 1, 1},
        {"Hips is a human bone between Body and Gadget", true, 1, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TestAvatar avatar(paths, parents, c.humanoid ? std::vector<int32_t>{2} : std::vector<int32_t>{});
        AvatarTransformBindings* exposed = BuildExposedTransformBindings(root, avatar.avatar, m_Heap);
        ASSERT_EQ(exposed->exposedCount, 2u);
        // The transforms are children of the root yet are matched to nodes 3 and 4 by path,
        // wherever those nodes hang in the avatar.
        EXPECT_EQ(exposed->exposedTransforms[0].node, 3);
        EXPECT_EQ(exposed->exposedTransforms[1].node, 4);
        TestSet values;
        values.AddTransform("Body", TransformBindingKind::kScale);
        AnimationSetBindingConstant* record =
            CreateBindingConstantForSkeleton(values.Finish(1), root, avatar.avatar, exposed, false, nullptr, m_Heap);
        ASSERT_EQ(record->exposedCount, 2u);
        // Body has no transform, so its scale yields no transform binding and shows up in the
        // exposedScaled flags alone.
        EXPECT_EQ(record->transformBindingCount, 0u);
        EXPECT_EQ(record->exposedScaled[0], c.prop);
        EXPECT_EQ(record->exposedScaled[1], c.gadget);
        ReleaseAnimationSetBindings(record, m_Heap);
        ReleaseAvatarTransformBindings(exposed, m_Heap);
    }
}

TEST_F(AvatarBindingsTest, MarksOneChangeForAMovedTransformAndNoneForEqualValues)
{
    Transform& root = MakeTransform("Root");
    Transform& a = MakeTransform("A", &root);
    Transform& b = MakeTransform("B", &a);
    TestSet values;
    // Slots are counted within a kind: the root's position is position 0, B's position is position
    // 1 and B's rotation is rotation 0.
    values.AddTransform("", TransformBindingKind::kPosition);
    values.AddTransform("A/B", TransformBindingKind::kPosition);
    values.AddTransform("A/B", TransformBindingKind::kRotation);
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(values.Finish(3), root, nullptr, false, nullptr, m_Heap);
    // The record's own value array is used as the source of the writes, so it has the layout that
    // the bindings expect.
    kinetra::ValueArray& array = *record->bindingValues->values;
    // Called after the record is made, so marks from building it cannot mix with those of the
    // writes.
    FollowChanges(root);

    // The root's slot is left as the record was created, and the check below expects the root to
    // stay unmarked.
    array.m_PositionValues[1] = {4, 5, 6, 0};
    WriteBoundTransformValues(*record, array, nullptr, 0);
    EXPECT_EQ(b.GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(TakeChanged(), std::vector<Transform*>{&b});

    WriteBoundTransformValues(*record, array, nullptr, 0);
    EXPECT_TRUE(TakeChanged().empty()) << "equal values mark nothing";

    // The excluded root keeps its place but consumes its slot: B still reads position 1.
    array.m_PositionValues[0] = {9, 9, 9, 0};
    array.m_PositionValues[1] = {7, 8, 9, 0};
    // The third argument names a transform to leave alone. If skipping the root also skipped its
    // slot, B would receive (9, 9, 9) here.
    WriteBoundTransformValues(*record, array, &root, 0);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(0, 0, 0));
    EXPECT_EQ(b.GetLocalPosition(), Vector3f(7, 8, 9));

    // A zero quaternion is written as the identity; a rotation of A's parent marks its subtree.
    array.m_QuaternionValues[0] = {0, 0, 0, 0};
    // Gives B a rotation other than the identity, so the identity found after the write must have
    // been written. The mark this makes is taken on the next line.
    b.SetLocalRotation(Quaternionf(0, 0.6f, 0, 0.8f));
    TakeChanged();
    // Nothing is excluded now, so the root finally receives the (9, 9, 9) still waiting in its
    // slot.
    WriteBoundTransformValues(*record, array, nullptr, 0);
    EXPECT_EQ(b.GetLocalRotation(), Quaternionf::Identity());
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(9, 9, 9));
    const std::vector<Transform*> changed = TakeChanged();
    // The three are the root, A and B. A has no binding of its own but moves along with the root.
    EXPECT_EQ(changed.size(), 3u) << "the root's move marks its subtree";
    (void)a;
    ReleaseAnimationSetBindings(record, m_Heap);
}

// The write-back reaches each target once for all its kinds: every binding still reads its own
// kind's slot (counted over the kind's bindings, bound or not), a target bound twice for one kind takes
// the later binding's value, and a target destroyed after binding takes none of its values.
TEST_F(AvatarBindingsTest, WritesEachBindingsOwnValueSlotWhateverTheOrderOfTargetsAndKinds)
{
    struct Binding
    {
        const char* path;
        TransformBindingKind kind;
    };
    struct Case
    {
        const char* name;
        std::vector<Binding> bindings;
        bool destroyA;
        Vector3f aPosition, aScale, bPosition;
        float bRotationY; // of the unit rotation written, 0 when B keeps the identity
        size_t changed;   // transforms marked by the write
    };
    using Kind = TransformBindingKind;
    // Positions are filled with x = slot + 1. In the second case A reads slots 0 and 2 and ends at
    // 3, the later value. In the third, Missing uses up slot 0, so A reads slot 1 and gets 2. In
    // the fourth, A's Euler rotation takes the first rotation, leaving B the second with y = 0.8.
    const Case cases[] = {
        {"kinds and targets interleaved",
         {{"A", Kind::kPosition}, {"B", Kind::kRotation}, {"B", Kind::kPosition}, {"A", Kind::kScale}},
         false, Vector3f(1, 0, 0), Vector3f(5, 5, 5), Vector3f(2, 0, 0), 0.6f, 2},
        {"a target bound twice for one kind", {{"A", Kind::kPosition}, {"B", Kind::kPosition}, {"A", Kind::kPosition}},
         false, Vector3f(3, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 0, 0), 0.0f, 2},
        {"an unbound path consumes its slot", {{"Missing", Kind::kPosition}, {"A", Kind::kPosition}, {"B", Kind::kRotation}},
         false, Vector3f(2, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0.6f, 2},
        {"an Euler rotation takes a rotation slot", {{"A", Kind::kEulerRotation}, {"B", Kind::kRotation}},
         false, Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(0, 0, 0), 0.8f, 2},
        {"a destroyed target is left out", {{"A", Kind::kPosition}, {"A", Kind::kScale}, {"B", Kind::kPosition}},
         true, Vector3f(0, 0, 0), Vector3f(1, 1, 1), Vector3f(2, 0, 0), 0.0f, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& root = MakeTransform("Root");
        Transform& a = MakeTransform("A", &root);
        Transform& b = MakeTransform("B", &root);
        TestSet values;
        for (const Binding& binding : c.bindings)
            values.AddTransform(binding.path, binding.kind);
        // Every binding counts as animated, so the set needs no defaults.
        const uint32_t count = static_cast<uint32_t>(c.bindings.size());
        AnimationSetBindingConstant* record =
            CreateBindingConstantForHierarchy(values.Finish(count), root, nullptr, false, nullptr, m_Heap);
        ASSERT_NE(record, nullptr);
        kinetra::ValueArray& array = *record->bindingValues->values;
        for (uint32_t i = 0; i < array.m_PositionCount; ++i)
            array.m_PositionValues[i] = {static_cast<float>(i + 1), 0, 0, 0};
        // Two unit rotations with different y, so B's result tells which slot it read.
        const float4 rotations[2] = {{0, 0.6f, 0, 0.8f}, {0, 0.8f, 0, 0.6f}};
        for (uint32_t i = 0; i < array.m_QuaternionCount && i < 2; ++i)
            array.m_QuaternionValues[i] = rotations[i];
        for (uint32_t i = 0; i < array.m_ScaleCount; ++i)
            array.m_ScaleValues[i] = {5, 5, 5, 0};
        // Enrolled while A still exists; the destruction below then comes after the follow and its
        // marks have to be taken separately.
        FollowChanges(root);
        if (c.destroyA)
        {
            // From here on the reference a no longer names a live transform, which is why the
            // checks on A are skipped for this case.
            DestroyObjectHighLevel(&a.GetGameObject());
            TakeChanged();
        }

        WriteBoundTransformValues(*record, array, nullptr, 0);
        EXPECT_EQ(TakeChanged().size(), c.changed);
        if (!c.destroyA)
        {
            EXPECT_EQ(a.GetLocalPosition(), c.aPosition);
            EXPECT_EQ(a.GetLocalScale(), c.aScale);
        }
        EXPECT_EQ(b.GetLocalPosition(), c.bPosition);
        EXPECT_FLOAT_EQ(b.GetLocalRotation().y, c.bRotationY);
        ReleaseAnimationSetBindings(record, m_Heap);
        // FollowChanges registers a system for each case, so it is unregistered before the next
        // round. The reset to -1 keeps TearDown from doing it again after the last case.
        GetTransformChangeDispatch()->UnregisterSystem(m_System);
        m_System = -1;
        // Takes the children along with it, so each case starts with a hierarchy of its own.
        DestroyObjectHighLevel(&root.GetGameObject());
    }
}

TEST_F(AvatarBindingsTest, WritesTheRootAndAPoseAsTheirRulesSay)
{
    Transform& root = MakeTransform("Root");
    Transform& hips = MakeTransform("Hips", &root);
    // A scale other than one, so the pose test at the end can show that a pose leaves scale alone.
    hips.SetLocalScale(Vector3f(2, 2, 2));
    TestSet values;
    values.AddTransform("", TransformBindingKind::kPosition);
    values.AddTransform("", TransformBindingKind::kRotation);
    values.AddTransform("", TransformBindingKind::kScale);
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(values.Finish(3), root, nullptr, false, nullptr, m_Heap);
    // The index is 0 although the scale is the third binding: root indices count within their own
    // kind.
    ASSERT_EQ(record->rootScaleIndex, 0);
    kinetra::ValueArray& array = *record->bindingValues->values;
    array.m_PositionValues[0] = {1, 2, 3, 0};
    array.m_QuaternionValues[0] = {0, 0, 0, 2}; // normalised on the way in
    array.m_ScaleValues[0] = {3, 3, 3, 0};
    // The slot is taken once and serves all three cases, since the hierarchy keeps its shape
    // between them.
    const TransformAccess access = root.GetTransformAccess();
    struct Case
    {
        const char* name;
        bool skipTranslationAndRotation;
        bool changed;
        Vector3f position;
        float scale;
    };
    // The order matters, as the cases run on the same root. The first writes only the scale, the
    // second finds that scale in place and changes position alone, and the third finds everything
    // equal and must report no change.
    const Case cases[] = {
        {"translation and rotation skipped: the scale alone", true, true, Vector3f(0, 0, 0), 3},
        {"everything, the scale unchanged", false, true, Vector3f(1, 2, 3), 3},
        {"the same values again", false, false, Vector3f(1, 2, 3), 3},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WriteRootTransformValues(record->rootPositionIndex, record->rootRotationIndex,
                                           record->rootScaleIndex, array, access, c.skipTranslationAndRotation, 0),
                  c.changed);
        EXPECT_EQ(root.GetLocalPosition(), c.position);
        EXPECT_EQ(root.GetLocalScale(), Vector3f(c.scale, c.scale, c.scale));
        EXPECT_EQ(root.GetLocalRotation(), Quaternionf::Identity());
    }
    ReleaseAnimationSetBindings(record, m_Heap);

    // A pose writes translation and normalised rotation of each bound node from `first` on, never
    // the scale; what it read back is the transforms' own.
    TestAvatar avatar({"", "Hips"}, {-1, 0}, {1});
    // The default pose is read from the live transforms at this moment, so node 0 carries the (1,
    // 2, 3) that the cases above wrote to the root.
    AvatarTransformBindings* human = BuildHumanTransformBindings(root, avatar.avatar, m_Heap);
    ASSERT_NE(human->defaultPose, nullptr);
    EXPECT_EQ(human->defaultPose->m_X[0].t, (float4{1, 2, 3, 0}));
    kinetra::SkeletonPose* pose = kinetra::BuildSkeletonPose(2u, m_Heap);
    // A value that would be noticed: the write starts at node 1, so the root must not receive it.
    pose->m_X[0].t = {9, 9, 9, 0};
    pose->m_X[1].t = {4, 5, 6, 0};
    // Its length is 5, so it arrives as (0, 0, 0.6, 0.8).
    pose->m_X[1].q = {0, 0, 3, 4};
    pose->m_X[1].s = {7, 7, 7, 1};
    WritePoseToTransforms(*human, *pose, 1, 0);
    EXPECT_EQ(root.GetLocalPosition(), Vector3f(1, 2, 3)) << "before the first node written";
    EXPECT_EQ(hips.GetLocalPosition(), Vector3f(4, 5, 6));
    EXPECT_EQ(hips.GetLocalRotation(), Quaternionf(0, 0, 0.6f, 0.8f));
    EXPECT_EQ(hips.GetLocalScale(), Vector3f(2, 2, 2));
    kinetra::ReleaseSkeletonPose(pose, m_Heap);
    ReleaseAvatarTransformBindings(human, m_Heap);
}

TEST_F(AvatarBindingsTest, WakesEachChangedObjectOncePerRunOfChangedBindings)
{
    Transform& root = MakeTransform("Root");
    AnimatedValueProbe& x = AddProbe(MakeTransform("X", &root));
    AnimatedValueProbe& y = AddProbe(MakeTransform("Y", &root));
    TestSet values;
    // X is bound twice in a row, then Y, then a path with no transform. The two neighbouring X
    // bindings form the run that should wake X a single time.
    values.AddFloat("X", "m_Level");
    values.AddFloat("X", "m_Level");
    values.AddFloat("Y", "m_Level");
    values.AddFloat("Nowhere", "m_Level");
    ProbeBinder binder;
    // No transform bindings are added, so the animated count is 0 and the record is about floats
    // alone.
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(values.Finish(0), root, nullptr, false, &binder, m_Heap);
    ASSERT_EQ(record->floatBindingCount, 4u);
    EXPECT_EQ(record->floatBindings[3].target, nullptr) << "an unfound path stays unbound";
    kinetra::ValueArray& array = *record->bindingValues->values;
    // X first receives 0.25 and then 0.5 from its second binding, so 0.5 is what remains.
    array.m_FloatValues[0] = 0.25f;
    array.m_FloatValues[1] = 0.5f;
    array.m_FloatValues[2] = 0.75f;
    ApplyFloatBindings(*record, array);
    EXPECT_EQ(x.level, 0.5f);
    EXPECT_EQ(y.level, 0.75f);
    // X appears once although both of its bindings changed it, and Y follows in binding order.
    EXPECT_EQ(AnimatedValueProbe::s_WakeOrder, (std::vector<const AnimatedValueProbe*>{&x, &y}));
    // Left at 0.25, this slot would move X from 0.5 to 0.25 and back, which counts as a change.
    // With 0.5 in both slots no binding alters anything, and the wake count stays at 2.
    array.m_FloatValues[0] = 0.5f; // what X holds already, as its second binding writes too
    ApplyFloatBindings(*record, array);
    EXPECT_EQ(AnimatedValueProbe::s_WakeOrder.size(), 2u) << "unchanged values wake nobody";
    ReleaseAnimationSetBindings(record, m_Heap);
}

// The write-back keeps its targets' slots from one write to the next: a target moved after a write
// is written in its new slot, and the transform that took its old slot keeps its own values.
TEST_F(AvatarBindingsTest, WritesAMovedTargetInItsNewSlotAndLeavesItsOldSlotToItsNewOwner)
{
    struct Case
    {
        const char* name;
        bool toAnotherRoot;
    };
    const Case cases[] = {{"moved below a sibling of its parent", false}, {"moved to another root", true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& root = MakeTransform("Root");
        Transform& parent = MakeTransform("A", &root);
        Transform& moved = MakeTransform("B", &parent);
        Transform& sibling = MakeTransform("S", &root);
        Transform& otherRoot = MakeTransform("Elsewhere");
        TestSet values;
        values.AddTransform("A/B", TransformBindingKind::kPosition);
        AnimationSetBindingConstant* record =
            CreateBindingConstantForHierarchy(values.Finish(1), root, nullptr, false, nullptr, m_Heap);
        kinetra::ValueArray& array = *record->bindingValues->values;
        array.m_PositionValues[0] = {1, 2, 3, 0};
        // The first write lets the record learn where its target lives; without it the second
        // write would have nothing outdated to get wrong.
        WriteBoundTransformValues(*record, array, nullptr, 0);
        ASSERT_EQ(moved.GetLocalPosition(), Vector3f(1, 2, 3));
        const TransformAccess oldSlot = moved.GetTransformAccess();

        // Local values are kept, so B still holds (1, 2, 3) after the move and the (4, 5, 6) found
        // later must come from the second write.
        moved.SetParent(c.toAnotherRoot ? &otherRoot : &sibling, Transform::SetParentMode::LocalValuesStay);
        // Created under the old parent after B has left, so it is the candidate for B's former
        // slot. Only the move to another root checks that it really takes that slot.
        Transform& newcomer = MakeTransform("N", &parent);
        if (c.toAnotherRoot)
            EXPECT_EQ(newcomer.GetTransformAccess(), oldSlot) << "the newcomer takes the freed slot";
        array.m_PositionValues[0] = {4, 5, 6, 0};
        WriteBoundTransformValues(*record, array, nullptr, 0);
        EXPECT_EQ(moved.GetLocalPosition(), Vector3f(4, 5, 6));
        // A write that still went to the old slot would leave (4, 5, 6) here.
        EXPECT_EQ(newcomer.GetLocalPosition(), Vector3f(0, 0, 0));
        ReleaseAnimationSetBindings(record, m_Heap);
    }
}

// The write-back keeps what it reads from the targets from one write to the next; each change below,
// made between two writes, must reach the second: it writes and marks what a first write would.
TEST_F(AvatarBindingsTest, WritesAndMarksAfterEachChangeBetweenTwoWritesAsAFirstWriteWould)
{
    // What happens between the two writes. Each value is a way in which facts remembered from the
    // first write could go out of date.
    enum class Change
    {
        kNone,
        kLeafGivenAChild,
        kTargetExcluded,
        kFewerPositions,
        kTargetDestroyed,
    };
    struct Case
    {
        const char* name;
        Change change;
        bool scaleOnB; // a scale binding too, which the writes of one hierarchy without scales leave out
        std::vector<std::string> marked;
        std::vector<std::string> keptFromTheFirst; // targets the second write leaves as the first wrote
    };
    // The marked names are sorted, to match the sorted result below. D has no binding and appears
    // only after it has become a child of A, whose rotation then affects it.
    const Case cases[] = {
        {"nothing changed", Change::kNone, false, {"A", "B", "C"}, {}},
        {"a scale written too", Change::kNone, true, {"A", "B", "C"}, {}},
        {"a leaf given a child below a rotated target", Change::kLeafGivenAChild, false, {"A", "B", "C", "D"}, {}},
        {"a leaf given a child, with a scale", Change::kLeafGivenAChild, true, {"A", "B", "C", "D"}, {}},
        {"a target excluded", Change::kTargetExcluded, false, {"B", "C"}, {"A"}},
        {"fewer positions than bound", Change::kFewerPositions, false, {"A", "C"}, {"B"}},
        {"a target destroyed", Change::kTargetDestroyed, false, {"A", "B"}, {}},
    };
    // Builds a unit rotation about y. The argument is half the turning angle, as its sine and
    // cosine go straight into the quaternion.
    const auto rotation = [](float angle) { return float4{0, std::sin(angle), 0, std::cos(angle)}; };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Transform& root = MakeTransform("Root");
        Transform& a = MakeTransform("A", &root);
        Transform& b = MakeTransform("B", &root);
        Transform& d = MakeTransform("D", &root);
        Transform* target = &MakeTransform("C", &root);
        TestSet values;
        values.AddTransform("A", TransformBindingKind::kPosition);
        values.AddTransform("A", TransformBindingKind::kRotation);
        values.AddTransform("B", TransformBindingKind::kPosition);
        values.AddTransform("C", TransformBindingKind::kRotation);
        if (c.scaleOnB)
            values.AddTransform("B", TransformBindingKind::kScale);
        const uint32_t count = static_cast<uint32_t>(values.transforms.size());
        AnimationSetBindingConstant* record =
            CreateBindingConstantForHierarchy(values.Finish(count), root, nullptr, false, nullptr, m_Heap);
        ASSERT_NE(record, nullptr);
        kinetra::ValueArray& array = *record->bindingValues->values;
        // Gives each slot a value of its own that also changes with k: positions have x = 10, 11
        // for k = 1 and 20, 21 for k = 2, rotations use 0.1, 0.3 and then 0.2, 0.4. A target that
        // keeps its first values can therefore be told from one that was written again.
        const auto fill = [&](float k)
        {
            for (uint32_t i = 0; i < array.m_PositionCount; ++i)
                array.m_PositionValues[i] = {10 * k + static_cast<float>(i), 1, 0, 0};
            for (uint32_t i = 0; i < array.m_QuaternionCount; ++i)
                array.m_QuaternionValues[i] = rotation(0.1f * k + 0.2f * static_cast<float>(i));
            for (uint32_t i = 0; i < array.m_ScaleCount; ++i)
                array.m_ScaleValues[i] = {k, k, k, 0};
        };
        const auto snapshot = [&](Transform& t) { return std::make_pair(t.GetLocalPosition(), t.GetLocalRotation()); };
        fill(1);
        FollowChanges(root);
        WriteBoundTransformValues(*record, array, nullptr, 0);
        // Drops the marks of the first write, so that only the second one is judged.
        TakeChanged();
        // Remembers what the first write left on the three bound transforms, by name. D is not
        // among them, having no binding.
        std::map<std::string, std::pair<Vector3f, Quaternionf>> first;
        for (Transform* t : {&a, &b, target})
            first[t->GetName()] = snapshot(*t);

        fill(2);
        const Transform* excluded = nullptr;
        const uint32_t positions = array.m_PositionCount;
        switch (c.change)
        {
            case Change::kNone:
                break;
            case Change::kLeafGivenAChild:
                // A had no children at the first write. If the second still treated it as a leaf,
                // D would be missing from the marks.
                d.SetParent(&a, Transform::SetParentMode::LocalValuesStay);
                // Reparenting may mark transforms by itself; those marks are taken here so they
                // cannot stand in for the ones the write owes.
                TakeChanged();
                break;
            case Change::kTargetExcluded:
                excluded = &a;
                break;
            case Change::kFewerPositions:
                // Only the count shrinks. A's position is slot 0 and is still written, while B's
                // is slot 1, now past the end, so B has to keep its first position.
                array.m_PositionCount = 1;
                break;
            case Change::kTargetDestroyed:
                DestroyObjectHighLevel(&target->GetGameObject());
                // The null pointer makes the final check skip C, whose transform is gone.
                target = nullptr;
                TakeChanged();
                break;
        }
        WriteBoundTransformValues(*record, array, excluded, 0);
        std::vector<std::string> marked;
        for (Transform* t : TakeChanged())
            marked.push_back(t->GetName());
        // The order in which changes are reported is not part of this test, so both sides are
        // compared sorted.
        std::sort(marked.begin(), marked.end());
        EXPECT_EQ(marked, c.marked);
        // Puts the true count back before the record that owns the array is released.
        array.m_PositionCount = positions;
        // Checks both directions at once: A's rotation must equal the first one exactly when A is
        // listed as kept, and must differ otherwise. B is judged the same way by its position.
        EXPECT_EQ(a.GetLocalRotation().y == first["A"].second.y,
                  std::count(c.keptFromTheFirst.begin(), c.keptFromTheFirst.end(), "A") == 1);
        EXPECT_EQ(b.GetLocalPosition() == first["B"].first,
                  std::count(c.keptFromTheFirst.begin(), c.keptFromTheFirst.end(), "B") == 1);
        // C's rotation is the second one bound, slot 1, so with k = 2 its angle is 0.1 * 2 + 0.2 *
        // 1 = 0.4.
        if (target != nullptr)
            EXPECT_FLOAT_EQ(target->GetLocalRotation().y, rotation(0.2f + 0.2f).y) << "C takes the second rotation";
        ReleaseAnimationSetBindings(record, m_Heap);
        GetTransformChangeDispatch()->UnregisterSystem(m_System);
        m_System = -1;
        DestroyObjectHighLevel(&root.GetGameObject());
    }
}

TEST_F(AvatarBindingsTest, SkipsATargetDestroyedBetweenTwoWrites)
{
    Transform& root = MakeTransform("Root");
    Transform& doomed = MakeTransform("Doomed", &root);
    AddProbe(doomed);
    Transform& kept = MakeTransform("Kept", &root);
    TestSet values;
    // Doomed is bound three ways, as a float target, as a transform target and below as a human
    // bone, so the loss of one object has to reach all three.
    values.AddFloat("Doomed", "m_Level");
    values.AddTransform("Doomed", TransformBindingKind::kPosition);
    values.AddTransform("Kept", TransformBindingKind::kPosition);
    ProbeBinder binder;
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(values.Finish(2), root, nullptr, false, &binder, m_Heap);
    TestAvatar avatar({"", "Doomed"}, {-1, 0}, {1});
    AvatarTransformBindings* human = BuildHumanTransformBindings(root, avatar.avatar, m_Heap);
    ASSERT_EQ(human->nodeTransforms[1], &doomed);
    kinetra::ValueArray& array = *record->bindingValues->values;
    array.m_PositionValues[0] = {1, 0, 0, 0};
    array.m_PositionValues[1] = {2, 0, 0, 0};
    // Writing once while Doomed is alive means the second write starts from remembered state that
    // includes it.
    WriteBoundTransformValues(*record, array, nullptr, 0);

    DestroyObjectHighLevel(&doomed.GetGameObject());
    // No call on the record or the bindings stands between the destruction and these checks, so
    // the pointers must have become null through the destruction itself.
    EXPECT_EQ(record->transformBindings[0].target, nullptr);
    EXPECT_EQ(record->floatBindings[0].target, nullptr);
    EXPECT_EQ(human->nodeTransforms[1], nullptr);
    // The slot of the destroyed target still exists. Kept goes on reading slot 1 and must end at x
    // = 4, not at 3.
    array.m_PositionValues[0] = {3, 0, 0, 0};
    array.m_PositionValues[1] = {4, 0, 0, 0};
    array.m_FloatValues[0] = 1.0f;
    WriteBoundTransformValues(*record, array, nullptr, 0);
    ApplyFloatBindings(*record, array);
    kinetra::SkeletonPose* pose = kinetra::BuildSkeletonPose(2u, m_Heap);
    // Starting at node 0, the pose passes over node 1, whose transform is now null. Kept is not a
    // node of this avatar, so its position comes from the transform write alone.
    WritePoseToTransforms(*human, *pose, 0, 0);
    EXPECT_EQ(kept.GetLocalPosition(), Vector3f(4, 0, 0));
    kinetra::ReleaseSkeletonPose(pose, m_Heap);
    ReleaseAvatarTransformBindings(human, m_Heap);
    ReleaseAnimationSetBindings(record, m_Heap);
}

TEST_F(AvatarBindingsTest, MovesTheHierarchyAndThePropertyFrameByFrameAsTheValuesSay)
{
    // Root, Arm, Hand; Hand's position and the probe's level on Arm are animated.
    Transform& root = MakeTransform("Root");
    Transform& arm = MakeTransform("Arm", &root);
    Transform& hand = MakeTransform("Hand", &arm);
    AnimatedValueProbe& probe = AddProbe(arm);
    // Two kinds of target are mixed on purpose: the float goes to a component on Arm, the position
    // to Hand below it.
    TestSet values;
    values.AddFloat("Arm", "m_Level");
    values.AddTransform("Arm/Hand", TransformBindingKind::kPosition);
    ProbeBinder binder;
    AnimationSetBindingConstant* record =
        CreateBindingConstantForHierarchy(values.Finish(1), root, nullptr, false, &binder, m_Heap);
    kinetra::ValueArray& array = *record->bindingValues->values;
    FollowChanges(root);
    for (int frame = 0; frame < 10; ++frame)
    {
        SCOPED_TRACE(frame);
        // Runs from 1 to 10, so even the first frame differs from the starting values of 0 and
        // each later one from the frame before.
        const float f = static_cast<float>(frame + 1);
        array.m_PositionValues[0] = {f, 2 * f, -f, 0};
        array.m_FloatValues[0] = 0.1f * f;
        WriteBoundTransformValues(*record, array, nullptr, 0);
        ApplyFloatBindings(*record, array);
        EXPECT_EQ(hand.GetLocalPosition(), Vector3f(f, 2 * f, -f));
        // Root and Arm stay at the origin without rotation or scale, so Hand's world position
        // equals its local one.
        EXPECT_EQ(hand.GetPosition(), Vector3f(f, 2 * f, -f));
        // Exact equality is fine, because the expected value repeats the calculation that filled
        // the slot.
        EXPECT_EQ(probe.level, 0.1f * f);
        // Hand is a leaf and the only transform bound, so it is the single mark. Writing the
        // probe's level on Arm must not mark Arm.
        EXPECT_EQ(TakeChanged(), std::vector<Transform*>{&hand});
    }
    // One wake-up per frame: the level changes in each of the ten frames, and the probe has one
    // binding.
    EXPECT_EQ(probe.animatedWakeUps, 10);
    EXPECT_EQ(arm.GetLocalPosition(), Vector3f(0, 0, 0));
    ReleaseAnimationSetBindings(record, m_Heap);
}
} // namespace AvatarBindingsTests
