// The run-time avatar builder: the description's checks and the hierarchy's, in their order with
// their messages, the hands a humanoid gets from its mapped fingers, and the generic root-motion bone.
#include "Modules/Animation/Animator/AvatarBuilder.h"

#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Tests/HumanoidTestBuilder.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace AvatarBuilderTestsDetail
{
using kinetra::HumanBone;

// Index 28 in the numbering that AvatarHumanBoneName takes. The first test pins it to 'Left Index
// Proximal', and Description uses it to map the finger.
constexpr uint32_t kLeftIndexProximal = 25 + 3;

// The required body bones, each as a transform of its own name, placed at its T-pose position.
class AvatarBuilderTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    // TPosePosition is treated as a position in the body's own space, while a transform stores an
    // offset from its parent, so the parent's recorded position is subtracted. With a parent at y
    // 1.0 and a bone at y 1.5, the local y is 0.5. This works because the helpers set no rotation
    // or scale.
    Transform& Add(const char* name, Transform* parent, HumanBone bone)
    {
        Transform& t = *MakeGameObject(name, parent).QueryTransform();
        const kinetra::float4 at = kinetra::test::TPosePosition(bone);
        // Root is made without Add and so has no recorded position. It counts as the origin, as
        // does a null parent.
        const kinetra::float4 from = parent != nullptr && m_Positions.count(parent) != 0 ? m_Positions[parent]
                                                                                         : kinetra::float4{};
        t.SetLocalPosition(Vector3f(at.x - from.x, at.y - from.y, at.z - from.z));
        // Children added later subtract this, so a parent has to go through Add before its
        // children.
        m_Positions[&t] = at;
        return t;
    }
    // Root > Hips > legs, Spine > Head and arms; with a left index proximal under the left hand.
    Transform& BuildBody(bool hipsAtTop = false)
    {
        // The usual body has 17 transforms: Root, the 15 named bones and LeftIndex1. With
        // hipsAtTop there is no Root, and Hips is left without a parent for the test that expects
        // this to be refused.
        Transform* root = hipsAtTop ? nullptr : MakeGameObject("Root").QueryTransform();
        Transform& hips = Add("Hips", root, HumanBone::kHips);
        for (int side = 0; side < 2; ++side)
        {
            const bool left = side == 0;
            Transform& upper = Add(left ? "LeftUpperLeg" : "RightUpperLeg", &hips,
                                   left ? HumanBone::kLeftUpperLeg : HumanBone::kRightUpperLeg);
            Transform& lower = Add(left ? "LeftLowerLeg" : "RightLowerLeg", &upper,
                                   left ? HumanBone::kLeftLowerLeg : HumanBone::kRightLowerLeg);
            Add(left ? "LeftFoot" : "RightFoot", &lower, left ? HumanBone::kLeftFoot : HumanBone::kRightFoot);
        }
        // Added after both legs, so Spine is child 2 of Hips, and Head, added before the arms, is
        // child 0 of Spine. The hierarchy test reaches Head by these indices, so the order must
        // stay.
        Transform& spine = Add("Spine", &hips, HumanBone::kSpine);
        Add("Head", &spine, HumanBone::kHead);
        for (int side = 0; side < 2; ++side)
        {
            const bool left = side == 0;
            Transform& upper = Add(left ? "LeftUpperArm" : "RightUpperArm", &spine,
                                   left ? HumanBone::kLeftUpperArm : HumanBone::kRightUpperArm);
            Transform& lower = Add(left ? "LeftLowerArm" : "RightLowerArm", &upper,
                                   left ? HumanBone::kLeftLowerArm : HumanBone::kRightLowerArm);
            Transform& hand = Add(left ? "LeftHand" : "RightHand", &lower, left ? HumanBone::kLeftHand : HumanBone::kRightHand);
            if (left)
            {
                // Present in every body, but mapped to a human bone only when Description is
                // called with finger set. It bypasses Add because its offset is already local to
                // the hand.
                Transform& finger = *MakeGameObject("LeftIndex1", &hand).QueryTransform();
                finger.SetLocalPosition(Vector3f(0.05f, 0, 0));
            }
        }
        return hipsAtTop ? hips : *root;
    }
    // Overrides are keyed by human bone name. A value replaces the transform name the bone maps
    // to, and "-" drops the bone's entry altogether. For example, {"RightHand", "LeftHand"} makes
    // both hands point at the transform LeftHand.
    HumanDescription Description(std::map<std::string, std::string> overrides = {}, bool finger = false)
    {
        // Each string serves as both human bone name and transform name, so it must match what
        // BuildBody creates. LeftHand comes before RightHand, so in the duplicate case the
        // RightHand entry is the later of the two.
        static const char* const kBones[] = {"Hips", "LeftUpperLeg", "RightUpperLeg", "LeftLowerLeg", "RightLowerLeg",
                                             "LeftFoot", "RightFoot", "Spine", "Head", "LeftUpperArm", "RightUpperArm",
                                             "LeftLowerArm", "RightLowerArm", "LeftHand", "RightHand"};
        HumanDescription description;
        description.m_SkeletonHasParents = false;
        for (const char* bone : kBones)
        {
            auto found = overrides.find(bone);
            if (found != overrides.end() && found->second == "-")
                continue;
            ::HumanBone& entry = description.m_Human.emplace_back();
            entry.m_HumanName = bone;
            entry.m_BoneName = found != overrides.end() ? found->second.c_str() : bone;
        }
        if (finger)
        {
            ::HumanBone& entry = description.m_Human.emplace_back();
            entry.m_HumanName = AvatarHumanBoneName(kLeftIndexProximal);
            entry.m_BoneName = "LeftIndex1";
        }
        return description;
    }

    // Position of each bone in body space, not relative to its parent.
    std::map<Transform*, kinetra::float4> m_Positions;
    // Avatars built by the tests are allocated from this heap and must be handed back to it
    // through DestroyAvatarConstant.
    kinetra::memory::HeapAllocator m_Heap{kMemTest};
};

TEST_F(AvatarBuilderTest, Description_ChecksInTheirOrder)
{
    struct Case
    {
        const char* name;
        std::map<std::string, std::string> overrides;
        const char* message; // null: valid
    };
    const Case cases[] = {
        {"the required set, no chest", {}, nullptr},
        {"no head", {{"Head", "-"}}, "Required human bone 'Head' not found"},
        {"one transform for both hands", {{"RightHand", "LeftHand"}},
         "Found duplicate transform 'LeftHand' for human bone 'RightHand' and 'LeftHand'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so the valid case also proves that success leaves the message
        // empty.
        core::string message(kMemTest);
        EXPECT_EQ(ValidateHumanDescription(Description(c.overrides), message, true), c.message == nullptr);
        EXPECT_STREQ(message.c_str(), c.message != nullptr ? c.message : "");
    }
    core::string message(kMemTest);
    // A description with no bones gets its own message instead of one about a missing required
    // bone, which shows that this check comes first.
    EXPECT_FALSE(ValidateHumanDescription(HumanDescription(), message, true));
    EXPECT_STREQ(message.c_str(), "No human bone found. Ensure both rig type match");
    EXPECT_STREQ(AvatarHumanBoneName(kLeftIndexProximal).c_str(), "Left Index Proximal");
}

TEST_F(AvatarBuilderTest, Hierarchy_AmbiguousSpineAndHipsWithoutParent)
{
    Transform& root = BuildBody();
    AvatarTransformList list(kMemTest);
    core::string message(kMemTest);
    EXPECT_TRUE(CollectAvatarHierarchy(root, Description(), AvatarBuildKind::kHumanoid, false, list, message))
        << message.c_str();
    // The root itself heads the list with path hash 0. Paths are relative to it, which is why the
    // messages below say 'Hips/Spine' without 'Root'.
    EXPECT_EQ(list[0].transform, &root);
    EXPECT_EQ(list[0].pathHash, 0u);

    Transform& head = root.GetChild(0).GetChild(2).GetChild(0);
    ASSERT_STREQ(head.GetGameObject().GetName(), "Head");
    // The clash is by name alone: the description still has a single Spine entry, but two
    // transforms under the root now answer to it.
    MakeGameObject("Spine", &head);
    EXPECT_FALSE(CollectAvatarHierarchy(root, Description(), AvatarBuildKind::kHumanoid, false, list, message));
    EXPECT_STREQ(message.c_str(),
                 "Ambiguous Transform 'Hips/Spine' and 'Hips/Spine/Head/Spine' found in hierarchy for human bone "
                 "'Spine'. Transform name mapped to a human bone must be unique.");

    // A separate hierarchy, so the extra Spine in the first body plays no part and only the
    // missing parent can cause the failure.
    Transform& hips = BuildBody(true);
    EXPECT_FALSE(CollectAvatarHierarchy(hips, Description(), AvatarBuildKind::kHumanoid, false, list, message));
    EXPECT_STREQ(message.c_str(), "Hips bone 'Hips' must have a parent");
}

TEST_F(AvatarBuilderTest, Humanoid_OnlyTheLeftIndexMappedGivesALeftHand)
{
    Transform& root = BuildBody();
    const HumanDescription description = Description({}, true);
    AvatarTransformList list(kMemTest);
    core::string message(kMemTest);
    ASSERT_TRUE(CollectAvatarHierarchy(root, description, AvatarBuildKind::kHumanoid, false, list, message))
        << message.c_str();
    // The list must come from a successful collection over the same root, and the true flag goes
    // with kHumanoid as false does with kGeneric.
    kinetra::AvatarConstant* constant = BuildAvatarConstant(list, root, description, true, m_Heap);
    ASSERT_NE(constant, nullptr);
    const kinetra::Human& human = *constant->m_Human.Get();
    EXPECT_TRUE(human.m_HasLeftHand);
    EXPECT_FALSE(human.m_HasRightHand);
    EXPECT_EQ(human.m_RightHand.Get(), nullptr);
    ASSERT_NE(human.m_LeftHand.Get(), nullptr);
    EXPECT_GT(human.m_LeftHand.Get()->m_HandBoneIndex[3], 0);
    EXPECT_TRUE(kinetra::IsHumanConstant(constant));
    EXPECT_EQ(constant->m_RootMotionBoneIndex, -1);
    // The skeleton holds one node for each collected transform, whether or not a human bone maps
    // to it.
    EXPECT_EQ(constant->m_AvatarSkeleton.Get()->m_Count, static_cast<uint32_t>(list.size()));
    kinetra::DestroyAvatarConstant(constant, m_Heap);
}

TEST_F(AvatarBuilderTest, Generic_RootMotionBoneMustNameATransform)
{
    Transform& root = BuildBody();
    // No human bones are mapped here. The generic kind accepts that, although
    // ValidateHumanDescription refuses such a description.
    HumanDescription description;
    AvatarTransformList list(kMemTest);
    core::string message(kMemTest);
    description.m_RootMotionBoneName = "Nowhere";
    EXPECT_FALSE(CollectAvatarHierarchy(root, description, AvatarBuildKind::kGeneric, false, list, message));
    EXPECT_STREQ(message.c_str(), "Cannot find root motion transform 'Nowhere'.");

    description.m_RootMotionBoneName = "";
    ASSERT_TRUE(CollectAvatarHierarchy(root, description, AvatarBuildKind::kGeneric, false, list, message));
    kinetra::AvatarConstant* plain = BuildAvatarConstant(list, root, description, false, m_Heap);
    EXPECT_EQ(plain->m_RootMotionBoneIndex, -1);
    EXPECT_EQ(plain->m_RootMotionSkeleton.Get(), nullptr);
    EXPECT_FALSE(kinetra::IsHumanConstant(plain));
    kinetra::DestroyAvatarConstant(plain, m_Heap);

    description.m_RootMotionBoneName = "Spine";
    // The list collected earlier is reused, since the hierarchy has not changed. The new name was
    // set after that collection, so the build itself has to find the bone from the description.
    kinetra::AvatarConstant* moving = BuildAvatarConstant(list, root, description, false, m_Heap);
    // Stops the test before the skeleton is dereferenced if no bone was found. That skeleton
    // covers just the chain from the root down to the bone, so the limbs and Head do not count.
    ASSERT_GE(moving->m_RootMotionBoneIndex, 0);
    // Root, Hips, Spine.
    EXPECT_EQ(moving->m_RootMotionSkeleton.Get()->m_Count, 3u);
    kinetra::DestroyAvatarConstant(moving, m_Heap);
}
} // namespace AvatarBuilderTestsDetail
