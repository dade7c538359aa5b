/*
 * Holds the fixed tables of the human rig and derives from them, and from a global pose, what a
 * Human needs before it can be animated. InitHuman clears the record and fills in normalised
 * masses; the caller then maps bones to nodes. MoveMassOfMissingBones relies on that map and
 * belongs before SetupHuman, whose mass centre skips unmapped bones together with any mass still
 * on them. SetupHuman checks the record, stores the root frame and scale, converts the pose to
 * local form and sets up the axes of the mapped body bones. Finger joints are not touched here;
 * their axes come from SetupHandAxes.
 */
#include "Modules/Animation/kinetra/Human/Human.h"

#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanoidCurveNames.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"

#include <initializer_list>
#include <new>

namespace kinetra
{
namespace HumanDetail
{
using B = HumanBone;

// Parent by bone number: 0 to 24 are body bones, 25 to 39 the left hand's joints and 40 to 54 the
// right's, three per finger. A finger's first joint hangs from its hand (18 or 19) and the next
// two from the joint before: 28 has parent 18, 29 has 28, 30 has 29.
constexpr int32_t kParents[kHumanAndFingerBoneCount] = {
    -1, 0,  0,  1,  2,  3,  4,  0,  7,  8,  9,  10, 9,  9,  12, 13, 14, 15, 16, 17, 5,  6,  11, 11, 11,
    18, 25, 26, 18, 28, 29, 18, 31, 32, 18, 34, 35, 18, 37, 38, // left thumb, index, middle, ring, little
    19, 40, 41, 19, 43, 44, 19, 46, 47, 19, 49, 50, 19, 52, 53, // right
};
static_assert(sizeof(kParents) / sizeof(kParents[0]) == 55);

// Muscle numbers by bone and slot, -1 for none; 0 to 54 occur once each. Read as z, y, x, the
// empty slots line up with the zero limits in kAxesTemplates: a foot's {26, 27, -1} goes with x
// limits of 0, a lower leg's {24, -1, 25} with y limits of 0. A change to one table needs the
// matching change in the other.
constexpr int32_t kBoneMuscles[kHumanBoneCount][kBoneMuscleSlots] = {
    {-1, -1, -1}, {21, 22, 23}, {29, 30, 31}, {24, -1, 25}, {32, -1, 33}, {26, 27, -1}, {34, 35, -1},
    {0, 1, 2},    {3, 4, 5},    {6, 7, 8},    {9, 10, 11},  {12, 13, 14}, {37, 38, -1}, {46, 47, -1},
    {39, 40, 41}, {48, 49, 50}, {42, -1, 43}, {51, -1, 52}, {44, 45, -1}, {53, 54, -1}, {28, -1, -1},
    {36, -1, -1}, {15, 16, -1}, {17, 18, -1}, {19, 20, -1},
};
static_assert(sizeof(kBoneMuscles) / sizeof(kBoneMuscles[0]) == kHumanBoneCount);

// Runs by chain: trunk to head, left leg, right leg, left arm, right arm. It holds bones 1 to 21
// once each, so the hips and bones 22 to 24 have no translation entry.
constexpr int32_t kTranslationBones[kTranslationDoFCount] = {7,  8, 9, 10, 11, 1,  3,  5,  20, 2, 4,
                                                             6,  21, 12, 14, 16, 18, 13, 15, 17, 19};
static_assert(sizeof(kTranslationBones) / sizeof(kTranslationBones[0]) == 21);

// Relative masses in bone order (sum 82.5); InitHuman divides them by their sum.
constexpr float kDefaultMass[kHumanBoneCount] = {12,   10,   10, 4, 4,    0.8f, 0.8f, 2.5f, 12,   12,   1,    4, 0.5f,
                                                 0.5f, 2,    2,  1.5f, 1.5f, 0.5f, 0.5f, 0.2f, 0.2f, 0, 0, 0};
static_assert(sizeof(kDefaultMass) / sizeof(kDefaultMass[0]) == kHumanBoneCount);

// Children whose subtree masses add to a bone's; bones 18 to 24 are leaves.
constexpr int32_t kMassChildren[kHumanBoneCount][3] = {
    {1, 2, 7},    {3, -1, -1},  {4, -1, -1},  {5, -1, -1},  {6, -1, -1},   {20, -1, -1}, {21, -1, -1},
    {8, -1, -1},  {9, -1, -1},  {10, 12, 13}, {11, -1, -1}, {22, 23, 24},  {14, -1, -1}, {15, -1, -1},
    {16, -1, -1}, {17, -1, -1}, {18, -1, -1}, {19, -1, -1}, {-1, -1, -1},  {-1, -1, -1}, {-1, -1, -1},
    {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1}, {-1, -1, -1},
};

constexpr AxesCode kChild = AxesCode::kTowardChild;
// Rows are in bone order. Left and right bones have rows of their own with the mirrored signs
// already written in, unlike the finger table, which serves both hands. Pre-rotations are
// half-angle tangents: 0.839 on x is 2 x atan(0.839), about 80 degrees, and 0.268 is about 30.
constexpr BoneAxesTemplate kAxesTemplates[kHumanBoneCount] = {
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40, 0}, {40, 40, 40, 0}, {1, 1, 1, 0}, 1, kChild},
    {{-0.268f, 0, 0, 1}, {1, 0, 0, 0}, {-60, -60, -90, 0}, {60, 60, 50, 0}, {1, 1, 1, 0}, 1, kChild},
    {{-0.268f, 0, 0, 1}, {1, 0, 0, 0}, {-60, -60, -90, 0}, {60, 60, 50, 0}, {-1, -1, 1, 0}, 1, kChild},
    {{0.839f, 0, 0, 1}, {1, 0, 0, 0}, {-90, 0, -80, 0}, {90, 0, 80, 0}, {1, 1, -1, 0}, 1, kChild},
    {{0.839f, 0, 0, 1}, {1, 0, 0, 0}, {-90, 0, -80, 0}, {90, 0, 80, 0}, {-1, 1, -1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -30, -50, 0}, {0, 30, 50, 0}, {1, 1, 1, 0}, 1, AxesCode::kNegativeY},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -30, -50, 0}, {0, 30, 50, 0}, {1, -1, 1, 0}, 1, AxesCode::kNegativeY},
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40, 0}, {40, 40, 40, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40, 0}, {40, 40, 40, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-20, -20, -20, 0}, {20, 20, 20, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40, 0}, {40, 40, 40, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {-1, 0, 0, 0}, {-40, -40, -40, 0}, {40, 40, 40, 0}, {1, 1, 1, 0}, 1, AxesCode::kPositiveY},
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -15, -15, 0}, {0, 15, 30, 0}, {1, 1, -1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -15, -15, 0}, {0, 15, 30, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0.268f, 0.364f, 1}, {0, 0, 1, 0}, {-90, -100, -60, 0}, {90, 100, 100, 0}, {1, 1, -1, 0}, 1, kChild},
    {{0, -0.268f, -0.364f, 1}, {0, 0, 1, 0}, {-90, -100, -60, 0}, {90, 100, 100, 0}, {-1, 1, 1, 0}, 1, kChild},
    {{0, 0.839f, 0, 1}, {0, 1, 0, 0}, {-90, 0, -80, 0}, {90, 0, 80, 0}, {1, 1, -1, 0}, 1, kChild},
    {{0, -0.839f, 0, 1}, {0, 1, 0, 0}, {-90, 0, -80, 0}, {90, 0, 80, 0}, {-1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -40, -80, 0}, {0, 40, 80, 0}, {1, 1, -1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {0, 0, 1, 0}, {0, -40, -80, 0}, {0, 40, 80, 0}, {1, 1, 1, 0}, 1, kChild},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -50, 0}, {0, 0, 50, 0}, {1, 1, 1, 0}, 1, AxesCode::kPositiveZ},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, -50, 0}, {0, 0, 50, 0}, {1, 1, 1, 0}, 1, AxesCode::kPositiveZ},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -20, -10, 0}, {0, 20, 15, 0}, {1, 1, -1, 0}, 1, AxesCode::kPositiveZ},
    {{0, 0, 0, 1}, {1, 0, 0, 0}, {0, -20, -10, 0}, {0, 20, 15, 0}, {1, -1, -1, 0}, 1, AxesCode::kPositiveZ},
    {{0.09f, 0, 0, 1}, {1, 0, 0, 0}, {0, -10, -10, 0}, {0, 10, 10, 0}, {1, 1, -1, 0}, 1, AxesCode::kPositiveZ},
};
static_assert(sizeof(kAxesTemplates) / sizeof(kAxesTemplates[0]) == kHumanBoneCount);

// Unit quaternions: 4 x 0.25 = 1 for the first two, 2 x 0.5 = 1 for the others. Goals 0 and 1
// share a frame, while 2 and 3 have different ones.
constexpr float4 kGoalFrames[4] = {
    {0.5f, -0.5f, 0.5f, 0.5f}, {0.5f, -0.5f, 0.5f, 0.5f}, {0.707107f, 0, 0.707107f, 0}, {0, 0.707107f, 0, 0.707107f}};

constexpr float kThird = 0.33333334f;

bool Has(const Human& human, B bone)
{
    return HasHumanBone(human, bone);
}

// The bone must be mapped: an index of -1 would become 4294967295 in the cast and read far outside
// the pose. Test optional bones with Has first.
float4 Position(const Human& human, const SkeletonPose& pose, B bone)
{
    return Vector3(pose.m_X[static_cast<uint32_t>(HumanNode(human, bone))].t);
}

float4 Middle(const Human& human, const SkeletonPose& pose, B a, B b)
{
    return 0.5f * (Position(human, pose, a) + Position(human, pose, b));
}

// Estimates where a bone's mass sits, mostly halfway to the next joint. Chest, upper chest, neck
// and shoulders are tested before being read as neighbours; hips, spine, limbs and head are not,
// so they have to be mapped.
float4 BoneCentre(const Human& human, const SkeletonPose& pose, B bone)
{
    const auto p = [&](B b) { return Position(human, pose, b); };
    // All three are needed for the four-point mean. With one missing, the chest cases fall back to
    // the bone and the two upper arms, so the weights still add up to 1.
    const bool neckAndShoulders = Has(human, B::kNeck) && Has(human, B::kLeftShoulder) && Has(human, B::kRightShoulder);
    switch (bone)
    {
    case B::kHips:
        return kThird * (p(B::kLeftUpperLeg) + p(B::kRightUpperLeg) + p(B::kSpine));
    case B::kLeftUpperLeg:
        return Middle(human, pose, B::kLeftUpperLeg, B::kLeftLowerLeg);
    case B::kRightUpperLeg:
        return Middle(human, pose, B::kRightUpperLeg, B::kRightLowerLeg);
    case B::kLeftLowerLeg:
        return Middle(human, pose, B::kLeftLowerLeg, B::kLeftFoot);
    case B::kRightLowerLeg:
        return Middle(human, pose, B::kRightLowerLeg, B::kRightFoot);
    case B::kSpine:
        if (Has(human, B::kChest))
            return Middle(human, pose, B::kSpine, B::kChest);
        // The weights add up to 0.1 + 2 x 0.45 = 1, which puts the centre nine tenths of the way
        // up to the arms: spine at height 1.0 and arms at 1.4 give 0.1 + 0.45 x 2.8 = 1.36.
        return 0.1f * p(B::kSpine) + 0.45f * (p(B::kLeftUpperArm) + p(B::kRightUpperArm));
    case B::kChest:
        if (Has(human, B::kUpperChest))
            return Middle(human, pose, B::kChest, B::kUpperChest);
        if (neckAndShoulders)
            return 0.25f * (p(B::kChest) + p(B::kNeck) + p(B::kLeftShoulder) + p(B::kRightShoulder));
        return kThird * (p(B::kChest) + p(B::kLeftUpperArm) + p(B::kRightUpperArm));
    case B::kUpperChest:
        if (neckAndShoulders)
            return 0.25f * (p(B::kUpperChest) + p(B::kNeck) + p(B::kLeftShoulder) + p(B::kRightShoulder));
        return kThird * (p(B::kUpperChest) + p(B::kLeftUpperArm) + p(B::kRightUpperArm));
    case B::kNeck:
        return Middle(human, pose, B::kNeck, B::kHead);
    case B::kLeftShoulder:
        return Middle(human, pose, B::kLeftShoulder, B::kLeftUpperArm);
    case B::kRightShoulder:
        return Middle(human, pose, B::kRightShoulder, B::kRightUpperArm);
    case B::kLeftUpperArm:
        return Middle(human, pose, B::kLeftUpperArm, B::kLeftLowerArm);
    case B::kRightUpperArm:
        return Middle(human, pose, B::kRightUpperArm, B::kRightLowerArm);
    // The left forearm's centre is taken from the upper arm, the right one's from the forearm:
    // avatars were set up with this asymmetry, and changing it would move their centres of mass.
    case B::kLeftLowerArm:
        return Middle(human, pose, B::kLeftUpperArm, B::kLeftHand);
    case B::kRightLowerArm:
        return Middle(human, pose, B::kRightLowerArm, B::kRightHand);
    // Feet, toes, hands, head, eyes and jaw use the joint position itself.
    default:
        return p(bone);
    }
}

// Keeps the total mass unchanged. The source is zeroed, so a repeated call adds nothing. The
// target is not tested: if it is missing too, a later call has to carry the mass on.
void MoveMass(Human& human, B from, B to)
{
    if (Has(human, from))
        return;
    human.m_HumanBoneMass[uint32_t(to)] += human.m_HumanBoneMass[uint32_t(from)];
    human.m_HumanBoneMass[uint32_t(from)] = 0;
}

// The order of the list is the order of preference; -1 when none of the bones is mapped.
int32_t FirstPresent(const Human& human, std::initializer_list<B> bones)
{
    for (B bone : bones)
        if (Has(human, bone))
            return HumanNode(human, bone);
    return -1;
}

// The node a bone's main axis is measured against, -1 for none, and the factor on that length. A
// negative factor reverses the direction, for bones measured against one nearer the root.
struct AxesReference
{
    int32_t child;
    float factor;
};

// Chooses what gives a bone its direction and length. Bones inside a chain look at the next joint,
// skipping optional ones that are missing; end bones borrow a length from their parent side.
AxesReference SetupReference(const Human& human, const SkeletonPose& globalPose, B bone)
{
    const auto node = [&](B b) { return HumanNode(human, b); };
    switch (bone)
    {
    case B::kHips:
        return {node(B::kSpine), 1};
    case B::kLeftUpperLeg:
    case B::kRightUpperLeg:
    case B::kLeftLowerLeg:
    case B::kRightLowerLeg:
        // Left and right alternate in the numbering, so the next joint on the same side is two
        // further: upper leg 1, lower leg 3, foot 5. Renumbering HumanBone would break this and
        // the similar offsets below.
        return {node(static_cast<B>(uint32_t(bone) + 2)), 1};
    case B::kLeftFoot:
    case B::kRightFoot:
        // With no child, the length is the foot joint's height above y = 0, negated: a joint at
        // 0.1 gives -0.1. The global pose therefore has to stand on y = 0.
        return {-1, -globalPose.m_X[static_cast<uint32_t>(node(bone))].t.y};
    case B::kSpine:
        return {FirstPresent(human, {B::kChest, B::kUpperChest, B::kNeck, B::kHead}), 1};
    case B::kChest:
        return {FirstPresent(human, {B::kUpperChest, B::kNeck, B::kHead}), 1};
    case B::kUpperChest:
        return {FirstPresent(human, {B::kNeck, B::kHead}), 1};
    case B::kNeck:
        return {node(B::kHead), 1};
    case B::kHead:
        // The reference is below the head, hence the negative factors. The further down it is, the
        // smaller the share taken: the whole distance to the neck, half of that to the chest, a
        // quarter of that to the spine.
        if (Has(human, B::kNeck))
            return {node(B::kNeck), -1};
        if (Has(human, B::kChest))
            return {node(B::kChest), -0.5f};
        return {node(B::kSpine), -0.25f};
    case B::kLeftShoulder:
    case B::kRightShoulder:
    case B::kLeftUpperArm:
    case B::kRightUpperArm:
        return {node(static_cast<B>(uint32_t(bone) + 2)), 1};
    case B::kLeftLowerArm:
    case B::kRightLowerArm:
        return {node(static_cast<B>(uint32_t(bone) + 2)), 1};
    case B::kLeftHand:
    case B::kRightHand:
        // Extends the forearm past the wrist by half its length: with the elbow 0.26 behind, the
        // hand gets 0.13 ahead.
        return {node(static_cast<B>(uint32_t(bone) - 2)), -0.5f};
    case B::kLeftToes:
    case B::kRightToes:
        // Toes are 20 and 21 and feet 5 and 6, so subtracting 15 finds the foot on the same side.
        return {node(static_cast<B>(uint32_t(bone) - 15)), 0.5f};
    default:
        // Eyes and jaw have nothing to measure against and get a fixed length.
        return {-1, 0.1f};
    }
}
} // namespace HumanDetail

using namespace HumanDetail;

bool IsRequiredHumanBone(uint32_t bone)
{
    // The range test has to come first, because shifting by the width of the type or more is
    // undefined.
    return bone < kHumanBoneCount && ((kRequiredHumanBones >> bone) & 1u) != 0;
}

const char* HumanBoneName(uint32_t bone)
{
    return GetHumanBoneName(bone);
}

const char* MuscleName(uint32_t muscle)
{
    return GetMuscleName(muscle);
}

int32_t TranslationDoFBone(uint32_t translation)
{
    return translation < kTranslationDoFCount ? kTranslationBones[translation] : -1;
}

int32_t HumanBoneParent(uint32_t bone)
{
    return bone < kHumanAndFingerBoneCount ? kParents[bone] : -1;
}

int32_t BoneMuscle(uint32_t bone, uint32_t slot)
{
    return bone < kHumanBoneCount && slot < kBoneMuscleSlots ? kBoneMuscles[bone][slot] : -1;
}

float HumanBoneDefaultMass(uint32_t bone)
{
    return bone < kHumanBoneCount ? kDefaultMass[bone] : 0.0f;
}

// Returns a reference, so a bone out of range gets the hips' row instead of an error value.
const BoneAxesTemplate& HumanBoneAxesTemplate(uint32_t bone)
{
    return kAxesTemplates[bone < kHumanBoneCount ? bone : 0];
}

float4 GoalFrameRotation(uint32_t goal)
{
    return goal < 4 ? kGoalFrames[goal] : QuaternionIdentity();
}

// Checks what later code indexes without looking: a skeleton and a set-up pose at least as long as
// it, body and finger nodes below the node count, and a node for each required bone. Missing hands
// and unmapped fingers are accepted.
bool IsUsableHuman(const Human& human)
{
    const Skeleton* skeleton = human.m_Skeleton.Get();
    const SkeletonPose* setup = human.m_SkeletonPose.Get();
    if (skeleton == nullptr || setup == nullptr || setup->m_Count < skeleton->m_Count)
        return false;
    // Widening to 64 bits keeps the comparison signed, so -1 counts as inside and unmapped bones
    // pass; a node equal to the count fails.
    const auto inside = [skeleton](int32_t node) { return node < static_cast<int64_t>(skeleton->m_Count); };
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        // An unmapped bone is rejected only when it is a required one.
        if (!inside(node) || (node < 0 && IsRequiredHumanBone(bone)))
            return false;
    }
    for (const Hand* hand : {human.m_LeftHand.Get(), human.m_RightHand.Get()})
        if (hand != nullptr)
            for (int32_t node : hand->m_HandBoneIndex)
                if (!inside(node))
                    return false;
    return true;
}

void InitHuman(Human& human)
{
    human.m_RootX = xform{};
    human.m_Skeleton.Set(nullptr);
    human.m_SkeletonPose.Set(nullptr);
    human.m_LeftHand.Set(nullptr);
    human.m_RightHand.Set(nullptr);
    // Dividing by the table's own sum makes the masses fractions of the body: hips 12 / 82.5,
    // about 0.145. Editing kDefaultMass needs no other change to keep the total at 1.
    float sum = 0;
    for (float mass : kDefaultMass)
        sum += mass;
    for (uint32_t i = 0; i < kHumanBoneCount; ++i)
    {
        // Zero would map the bone to the skeleton's first node, so -1 stands for unmapped.
        human.m_HumanBoneIndex[i] = -1;
        human.m_HumanBoneMass[i] = kDefaultMass[i] / sum;
    }
    human.m_Scale = 1;
    human.m_ArmTwist = 0.5f;
    human.m_ForeArmTwist = 0.5f;
    human.m_UpperLegTwist = 0.5f;
    human.m_LegTwist = 0.5f;
    human.m_ArmStretch = 0.05f;
    human.m_LegStretch = 0.05f;
    human.m_FeetSpacing = 0;
    human.m_HasLeftHand = false;
    human.m_HasRightHand = false;
    human.m_HasTDoF = false;
}

// The pointers are attached after InitHuman because it clears them. On return no bone is mapped
// yet; that is left to the caller.
Human* BuildHuman(Skeleton* skeleton, SkeletonPose* skeletonPose, RuntimeBaseAllocator& allocator)
{
    Human* human = new (allocator.Allocate(sizeof(Human), 16)) Human;
    InitHuman(*human);
    human->m_Skeleton.Set(skeleton);
    human->m_SkeletonPose.Set(skeletonPose);
    return human;
}

void ReleaseHuman(Human* human, RuntimeBaseAllocator& allocator)
{
    DestroyHuman(human, allocator);
}

// The order lets mass travel several steps. With both shoulders and the upper chest missing, the
// table's units go 0.5 + 0.5 + 12 = 13 into the chest, making 25. Moving the upper chest first
// would strand the shoulders' share on an unmapped bone. Call it once the bone map is filled in,
// since an unmapped bone counts as missing.
void MoveMassOfMissingBones(Human& human)
{
    MoveMass(human, B::kNeck, B::kUpperChest);
    MoveMass(human, B::kLeftShoulder, B::kUpperChest);
    MoveMass(human, B::kRightShoulder, B::kUpperChest);
    MoveMass(human, B::kUpperChest, B::kChest);
    MoveMass(human, B::kChest, B::kSpine);
    MoveMass(human, B::kLeftToes, B::kLeftFoot);
    MoveMass(human, B::kRightToes, B::kRightFoot);
}

float4 HumanMassCentre(const Human& human, const SkeletonPose& globalPose)
{
    float4 sum;
    float mass = 0;
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        if (human.m_HumanBoneIndex[bone] < 0)
            continue;
        const float m = human.m_HumanBoneMass[bone];
        sum = sum + m * BoneCentre(human, globalPose, static_cast<B>(bone));
        mass += m;
    }
    // Divides by the mass actually counted, so skipped bones do not pull the centre toward the
    // origin. With no mass counted the plain sum is returned, avoiding a division by zero.
    return mass > 0 ? (1.0f / mass) * sum : sum;
}

// Builds the body's frame from the upper legs and upper arms alone, so spine and head poses have
// no direct say. The result is relative to the orientation stored in m_RootX.
float4 HumanBodyOrientation(const Human& human, const SkeletonPose& globalPose)
{
    const auto p = [&](B b) { return Position(human, globalPose, b); };
    // Up runs from the midpoint of the upper legs to the midpoint of the upper arms. Coinciding
    // midpoints would leave it without a direction.
    const float4 up = NormalizeVector3(0.5f * (p(B::kLeftUpperArm) + p(B::kRightUpperArm)) -
                                       0.5f * (p(B::kLeftUpperLeg) + p(B::kRightUpperLeg)));
    const float4 right = NormalizeVector3((p(B::kRightUpperLeg) - p(B::kLeftUpperLeg)) +
                                          (p(B::kRightUpperArm) - p(B::kLeftUpperArm)));
    const float4 z = NormalizeVector3(Cross3(right, up));
    // Right is seldom exactly perpendicular to up, so x is rebuilt from up and z to get an
    // orthogonal basis. With right (1, 0, 0) and up (0, 1, 0), z is (0, 0, 1) and x comes back as
    // (1, 0, 0).
    const float4 x = Cross3(up, z);
    const float4 frame = QuaternionFromBasis(x, up, z);
    return NormalizeQuaternion(QuaternionMultiply(frame, Conjugate(human.m_RootX.q)));
}

// Returns without changing anything or reporting it when the human is unusable or the pose is
// shorter than the skeleton; callers that need to know should test IsUsableHuman themselves.
void SetupHuman(Human& human, const SkeletonPose& globalPose)
{
    if (!IsUsableHuman(human) || globalPose.m_Count < human.m_Skeleton->m_Count)
        return;
    // Reset before the orientation is computed, because HumanBodyOrientation takes out the stored
    // rotation; one left from an earlier set-up would distort the new one.
    human.m_RootX = xform{};
    human.m_RootX.t = HumanMassCentre(human, globalPose);
    human.m_RootX.q = HumanBodyOrientation(human, globalPose);
    // Scale is the height of the mass centre, so it too depends on the pose being measured from y
    // = 0.
    human.m_Scale = human.m_RootX.t.y;
    Skeleton& skeleton = *human.m_Skeleton;
    // The human's own set-up pose receives the local form, while the axes below are still measured
    // in the global pose.
    PoseGlobalToLocal(skeleton, globalPose, *human.m_SkeletonPose);
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const int32_t node = human.m_HumanBoneIndex[bone];
        if (node < 0)
            continue;
        const AxesReference reference = SetupReference(human, globalPose, static_cast<B>(bone));
        // Side is 1 for right bones as well: their rows are already mirrored, and passing 0 would
        // mirror them a second time.
        SetupBoneAxes(skeleton, globalPose, kAxesTemplates[bone], node, reference.child, 1, reference.factor);
    }
}

// Writes the mass of a bone and everything below it into out, for the given bone and its
// descendants; other entries stay as they were. It uses the raw table, not a human's normalised or
// moved masses. A left lower leg (3) gets 4 + 0.8 + 0.2 = 5, and starting at bone 0 gives out[0] =
// 82.5. out needs kHumanBoneCount entries.
float BoneSubtreeMass(uint32_t bone, float* out)
{
    out[bone] = kDefaultMass[bone];
    // Bones from the left hand on are leaves, which ends the recursion; the test on child skips
    // the -1 padding. The child table has to stay free of cycles and agree with kParents.
    if (bone < uint32_t(B::kLeftHand))
        for (int32_t child : kMassChildren[bone])
            if (child >= 0)
                out[bone] += BoneSubtreeMass(static_cast<uint32_t>(child), out);
    return out[bone];
}
} // namespace kinetra
