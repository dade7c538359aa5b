/*
 * Turns a transform hierarchy and a HumanDescription into a kinetra::AvatarConstant. The hierarchy
 * is flattened depth first into a list, and entry i of that list becomes node i of the skeleton,
 * of its poses and of the name array, so the list must not be reordered between the steps. For a
 * humanoid the description is validated on its own, then against a pruned copy of the list, and
 * only then is a reduced human skeleton built from the mapped bones. A generic avatar gets a
 * root-motion chain instead when the description names a bone for it. Failed checks hand back a
 * message, which BuildAvatarConstantForHierarchy logs before it returns null.
 */
#include "Modules/Animation/Animator/AvatarBuilder.h"

#include "Modules/Animation/Assets/Avatar.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/Hash.h"
#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Hand.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Modules/Animation/kinetra/memory/RecordAllocation.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/CRC32.h"

#include <cstring>

namespace AvatarBuilderCpp
{
using kinetra::kHandBoneCount;
using kinetra::kHumanBoneCount;

constexpr float kDegreesToRadians = 0.017453292f;
// Bone numbers run through the body bones first, then the left hand's finger bones, then the right
// hand's. Code that takes a bone below kAvatarHumanBoneNameCount relies on this order to tell the
// three ranges apart.
constexpr uint32_t kFirstLeftFingerBone = kHumanBoneCount;
constexpr uint32_t kFirstRightFingerBone = kHumanBoneCount + kHandBoneCount;
// These are the side values SetupHandAxes is given, and they run opposite to the loop index and
// the hands array in BuildHumanForAvatar, where 0 is left and 1 is right.
constexpr int32_t kLeftHandSide = 1;
constexpr int32_t kRightHandSide = 0;
constexpr uint32_t kHips = 0;

// Hashes the bare name, not the path, so two nodes with the same name get the same value. The path
// hash in m_ID is the one that takes the position in the hierarchy into account.
uint32_t NameCRC(const core::string& name)
{
    return CRC32End(CRC32Update(CRC32Begin(), name.c_str(), name.size()));
}

const char* TransformName(const Transform& transform)
{
    return transform.GetGameObject().GetName();
}

// Appends the transform and then its subtree, depth first, so a parent comes before its
// descendants. PruneHumanList and ParentIndex build on that order. Paths leave out the starting
// transform's name: a root with child Hips and grandchild Spine yields "", "Hips" and
// "Hips/Spine".
void CollectTransforms(Transform& transform, const core::string& path, AvatarTransformList& list)
{
    // The reference points into the list, so the entry must be completely filled before the
    // recursion below, which appends to the same list and can move its elements.
    AvatarTransformEntry& entry = list.emplace_back();
    entry.name = TransformName(transform);
    entry.path = path;
    kinetra::PathHash hash;
    if (!path.empty())
        hash.Descend(path.c_str(), path.size());
    // The starting transform has an empty path and gets the fixed id 0 instead of a computed hash.
    entry.pathHash = path.empty() ? 0 : hash.Get();
    entry.transform = &transform;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
    {
        Transform& child = transform.GetChild(i);
        core::string childPath(path, kMemTempAlloc);
        // The separator is added only below the first level, so that paths do not start with a
        // slash.
        if (!childPath.empty())
            childPath += "/";
        childPath += TransformName(child);
        CollectTransforms(child, childPath, list);
    }
}

// Returns the first match in list order, or -1. Where names repeat, the entry met first in the
// depth-first walk wins.
int32_t FindEntryByName(const AvatarTransformList& list, const char* name)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].name == name)
            return static_cast<int32_t>(i);
    return -1;
}

int32_t FindEntryByTransform(const AvatarTransformList& list, const Transform* transform)
{
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].transform == transform)
            return static_cast<int32_t>(i);
    return -1;
}

// The description's entry for a human bone, or null.
const HumanBone* FindHumanBone(const HumanDescription& description, uint32_t bone)
{
    // Entries are matched by the human bone's name, so bone may be a body or a finger bone, in the
    // numbering AvatarHumanBoneName uses.
    const core::string& name = AvatarHumanBoneName(bone);
    for (const HumanBone& entry : description.m_Human)
        if (entry.m_HumanName == name)
            return &entry;
    return nullptr;
}

bool IsMappedName(const HumanDescription& description, const core::string& name)
{
    for (const HumanBone& entry : description.m_Human)
        if (entry.m_BoneName == name)
            return true;
    return false;
}

// The human bones' transforms and their ancestors.
void PruneHumanList(const HumanDescription& description, AvatarTransformList& list)
{
    // Going backwards settles a transform's children before the transform itself, so one kept bone
    // keeps its chain of listed ancestors. With root, Hips, Spine and Prop, where Hips and Spine
    // are mapped, Prop is erased, Spine and Hips stay by name, and root stays because Hips is its
    // child.
    for (size_t i = list.size(); i-- > 0;)
    {
        if (IsMappedName(description, list[i].name))
            continue;
        bool hasKeptChild = false;
        // Children can only stand after their parent in the depth-first list, so the search starts
        // at i + 1.
        for (size_t j = i + 1; j < list.size() && !hasKeptChild; ++j)
            hasKeptChild = list[j].transform->GetParent() == list[i].transform;
        // Erasing shifts only entries after i, which have been handled already, so the countdown
        // remains valid.
        if (!hasKeptChild)
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Walks the live parent links, not the list, so transforms that were filtered out of the list
// still count as links in the chain.
bool IsAncestorOrSelf(const Transform* ancestor, const Transform* transform)
{
    for (const Transform* t = transform; t != nullptr; t = t->GetParent())
        if (t == ancestor)
            return true;
    return false;
}

// The nearest required bone above bone (the bone itself when required).
uint32_t NearestRequiredBone(uint32_t bone)
{
    // Signed, because the climb ends with a negative number once it passes the topmost bone.
    int32_t b = static_cast<int32_t>(bone);
    while (b >= 0 && (b >= static_cast<int32_t>(kHumanBoneCount) || !kinetra::IsRequiredHumanBone(static_cast<uint32_t>(b))))
        b = b >= static_cast<int32_t>(kHumanBoneCount)
                ? ((b - static_cast<int32_t>(kHumanBoneCount)) % static_cast<int32_t>(kHandBoneCount) % 3 == 0
                       ? (b < static_cast<int32_t>(kFirstRightFingerBone) ? 18 : 19)
                       : b - 1)
                : kinetra::HumanBoneParent(static_cast<uint32_t>(b));
    // A climb that finds no required bone falls back to the hips.
    return b < 0 ? kHips : static_cast<uint32_t>(b);
}

// Each mapped body bone must match exactly one transform in the pruned list. Pruning keeps
// transforms by name, so every transform that shares a mapped name is still there to be counted.
// Bones without an entry are skipped, since ValidateHumanDescription deals with the required ones,
// and finger bones are not covered here.
bool CheckHumanBodyBones(const HumanDescription& description, const AvatarTransformList& human, core::string& message)
{
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
    {
        const HumanBone* entry = FindHumanBone(description, bone);
        if (entry == nullptr)
            continue;
        int32_t first = -1;
        for (size_t i = 0; i < human.size(); ++i)
        {
            if (human[i].name != entry->m_BoneName)
                continue;
            if (first >= 0)
            {
                message = Format("Ambiguous Transform '%s' and '%s' found in hierarchy for human bone '%s'. Transform "
                                 "name mapped to a human bone must be unique.",
                                 human[first].path.c_str(), human[i].path.c_str(), entry->m_HumanName.c_str());
                return false;
            }
            first = static_cast<int32_t>(i);
        }
        if (first < 0)
        {
            message = Format("Transform '%s' for human bone '%s' not found", entry->m_BoneName.c_str(),
                             entry->m_HumanName.c_str());
            return false;
        }
    }
    return true;
}

// The human skeleton puts a node for the hips' parent above the hips, so that parent has to exist
// and be listed. It can be absent from the list when only the description's skeleton bones were
// kept. A description without hips passes.
bool CheckHips(const HumanDescription& description, const AvatarTransformList& human, core::string& message)
{
    const HumanBone* hips = FindHumanBone(description, kHips);
    if (hips == nullptr)
        return true;
    const int32_t index = FindEntryByName(human, hips->m_BoneName.c_str());
    // A hips transform that is not in the list is treated like one without a parent and gets the
    // same message.
    const Transform* parent = index >= 0 ? human[static_cast<size_t>(index)].transform->GetParent() : nullptr;
    if (parent == nullptr)
    {
        message = Format("Hips bone '%s' must have a parent", hips->m_BoneName.c_str());
        return false;
    }
    if (FindEntryByName(human, TransformName(*parent)) < 0)
    {
        message = Format("Hips bone parent '%s' must be included in the HumanDescription Skeleton", TransformName(*parent));
        return false;
    }
    return true;
}

// Checks that each mapped bone lies below its nearest required bone. A required bone is its own
// nearest one and passes trivially, so the test bears on optional and finger bones. A pair is
// skipped when either side has no entry or no listed transform.
bool CheckBoneAncestry(const HumanDescription& description, const AvatarTransformList& human, core::string& message)
{
    for (uint32_t bone = 0; bone < kAvatarHumanBoneNameCount; ++bone)
    {
        const HumanBone* entry = FindHumanBone(description, bone);
        const int32_t index = entry != nullptr ? FindEntryByName(human, entry->m_BoneName.c_str()) : -1;
        if (index < 0)
            continue;
        const HumanBone* required = FindHumanBone(description, NearestRequiredBone(bone));
        const int32_t requiredIndex = required != nullptr ? FindEntryByName(human, required->m_BoneName.c_str()) : -1;
        if (requiredIndex < 0)
            continue;
        if (!IsAncestorOrSelf(human[static_cast<size_t>(requiredIndex)].transform, human[static_cast<size_t>(index)].transform))
        {
            message = Format("Transform '%s' is not an ancestor of '%s'", required->m_BoneName.c_str(),
                             entry->m_BoneName.c_str());
            return false;
        }
    }
    return true;
}

// Makes sure the listed transforms form an unbroken tree, and then, if the description recorded
// parents, that the live parents still carry the recorded names.
bool CheckSkeletonParents(const HumanDescription& description, const AvatarTransformList& human, Transform& root,
                          core::string& message)
{
    for (const AvatarTransformEntry& entry : human)
    {
        const Transform* parent = entry.transform->GetParent();
        // The root and its direct children are exempt, so the chain may end at a root that is not
        // itself in the list.
        if (entry.transform == &root || parent == nullptr || parent == &root)
            continue;
        if (FindEntryByTransform(human, parent) < 0)
        {
            message = Format("Transform '%s' parent '%s' must be included in the HumanDescription Skeleton",
                             entry.name.c_str(), TransformName(*parent));
            return false;
        }
    }
    // Without recorded parents there is nothing to compare, and the structural check above is
    // enough.
    if (!description.m_SkeletonHasParents)
        return true;
    for (const AvatarTransformEntry& entry : human)
    {
        const Transform* parent = entry.transform->GetParent();
        if (parent == nullptr)
            continue;
        const SkeletonBone* bone = nullptr;
        for (const SkeletonBone& candidate : description.m_Skeleton)
            if (candidate.m_Name == entry.name)
            {
                bone = &candidate;
                break;
            }
        if (bone == nullptr)
        {
            message = Format("Transform '%s' not found in HumanDescription.", entry.name.c_str());
            return false;
        }
        // Two mismatches are tolerated: an empty recorded parent, and a recorded parent that is
        // the first skeleton bone. The latter lets the top object carry another name than it had
        // in the description. Reading element 0 is valid here because a bone was found, so the
        // array is not empty.
        if (!bone->m_ParentName.empty() && bone->m_ParentName != description.m_Skeleton[0].m_Name &&
            bone->m_ParentName != TransformName(*parent))
        {
            message = Format("Parent for '%s' differs from one found in HumanDescription. '%s' was found instead of '%s'.",
                             entry.name.c_str(), TransformName(*parent), bone->m_ParentName.c_str());
            return false;
        }
    }
    return true;
}

kinetra::xform LocalXform(Transform& transform)
{
    const Vector3f t = transform.GetLocalPosition();
    const Quaternionf q = transform.GetLocalRotation();
    const Vector3f s = transform.GetLocalScale();
    kinetra::xform x;
    // The fourth components, 0 for translation and 1 for scale, match those toXform writes in
    // ApplySkeletonBones, so both sources give xforms of one form.
    x.t = {t.x, t.y, t.z, 0};
    x.q = {q.x, q.y, q.z, q.w};
    x.s = {s.x, s.y, s.z, 1};
    return x;
}

// Looks backwards first because a depth-first list has the parent before the child, usually close
// by; the forward pass covers lists in another order. The result is -1 for the root and for an
// entry whose parent is not listed, which then becomes a top node.
int32_t ParentIndex(const AvatarTransformList& list, size_t i)
{
    const Transform* parent = list[i].transform->GetParent();
    for (size_t j = i; j-- > 0;)
        if (list[j].transform == parent)
            return static_cast<int32_t>(j);
    for (size_t j = i + 1; j < list.size(); ++j)
        if (list[j].transform == parent)
            return static_cast<int32_t>(j);
    return -1;
}

// Per avatar node the human bone (0 to 54) it plays, -1 for none.
dynamic_array<int32_t> MapNodesToBones(const AvatarTransformList& list, const HumanDescription& description,
                                       bool hands[2])
{
    // There is one slot per node, so if two bones named the same transform the higher bone number
    // would replace the lower. ValidateHumanDescription rejects such descriptions beforehand.
    dynamic_array<int32_t> bones(list.size(), -1, kMemTempAlloc);
    for (uint32_t bone = 0; bone < kAvatarHumanBoneNameCount; ++bone)
    {
        const HumanBone* entry = FindHumanBone(description, bone);
        if (entry == nullptr || entry->m_BoneName.empty())
            continue;
        for (size_t i = 0; i < list.size(); ++i)
            if (list[i].name == entry->m_BoneName)
            {
                // The search goes on after a match, so every transform of that name gets the bone.
                bones[i] = static_cast<int32_t>(bone);
                // One mapped finger bone is enough to turn a hand on. The flags are only ever set
                // here, so the caller has to pass them in as false.
                if (bone >= kFirstLeftFingerBone)
                    hands[bone < kFirstRightFingerBone ? 0 : 1] = true;
            }
    }
    return bones;
}

// Overrides the joint limits of those bones whose limit is marked as modified and leaves the
// others as they are. The description holds degrees and the axes hold radians, so a maximum of 90
// is stored as about 1.5708.
void ApplyLimits(const HumanDescription& description, const dynamic_array<int32_t>& humanNodeOfBone,
                 kinetra::Skeleton& skeleton)
{
    for (uint32_t bone = 0; bone < kAvatarHumanBoneNameCount; ++bone)
    {
        const HumanBone* entry = FindHumanBone(description, bone);
        const int32_t node = humanNodeOfBone[bone];
        if (entry == nullptr || !entry->m_Limit.m_Modified || node < 0)
            continue;
        const int32_t axes = skeleton.m_Node[static_cast<uint32_t>(node)].m_AxesId;
        if (axes < 0)
            continue;
        kinetra::Limit& limit = skeleton.m_AxesArray[static_cast<uint32_t>(axes)].m_Limit;
        const Vector3f& low = entry->m_Limit.m_Min;
        const Vector3f& high = entry->m_Limit.m_Max;
        limit.m_Min = {low.x * kDegreesToRadians, low.y * kDegreesToRadians, low.z * kDegreesToRadians, 0};
        limit.m_Max = {high.x * kDegreesToRadians, high.y * kDegreesToRadians, high.z * kDegreesToRadians, 0};
    }
}

// Builds a reduced skeleton: node 0 stands for the hips' parent, and node h + 1 is avatar node
// avatarNodes[h]. It holds the mapped bones and the unmapped transforms between them, so parent
// chains stay complete. The caller must pass a global pose in the avatar's node order, and the
// temporary pose made here is released before returning.
kinetra::Human* BuildHumanForAvatar(const AvatarTransformList& list, const kinetra::Skeleton& avatarSkeleton,
                                    const kinetra::SkeletonPose& globalPose, const HumanDescription& description,
                                    kinetra::RuntimeBaseAllocator& allocator)
{
    bool hands[2] = {false, false};
    const dynamic_array<int32_t> bones = MapNodesToBones(list, description, hands);
    const uint32_t count = avatarSkeleton.m_Count;
    int32_t hipsNode = -1;
    for (uint32_t i = 0; i < count && hipsNode < 0; ++i)
        if (bones[i] == static_cast<int32_t>(kHips))
            hipsNode = static_cast<int32_t>(i);
    dynamic_array<bool> marked(count, false, kMemTempAlloc);
    uint32_t mappedCount = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (bones[i] < 0)
            continue;
        ++mappedCount;
        // Marks the path from a mapped bone up to the hips, including unmapped nodes on the way.
        // If nodes 1, 2 and 4 are mapped, 1 is the hips and 3 is a helper between 2 and 4,
        // starting at 4 marks 4, 3, 2 and 1. A bone that is not below the hips marks its path up
        // to the top.
        for (int32_t n = static_cast<int32_t>(i); n >= 0; n = avatarSkeleton.m_Node[static_cast<uint32_t>(n)].m_ParentId)
        {
            marked[static_cast<uint32_t>(n)] = true;
            if (n == hipsNode)
                break;
        }
    }
    dynamic_array<uint32_t> avatarNodes(kMemTempAlloc);
    // The ascending scan keeps the avatar's order, so parents still precede their children in the
    // reduced skeleton.
    for (uint32_t i = 0; i < count; ++i)
        if (marked[i])
            avatarNodes.push_back(i);
    // One node more than was marked, for node 0, and one set of axes per mapped node.
    kinetra::Skeleton* skeleton =
        kinetra::BuildSkeleton(static_cast<uint32_t>(avatarNodes.size()) + 1, mappedCount, allocator);
    const int32_t hipsParent = hipsNode >= 0 ? avatarSkeleton.m_Node[static_cast<uint32_t>(hipsNode)].m_ParentId : -1;
    // Node 0 takes the id of the hips' parent so that the id lookup below finds it as the parent
    // of the hips.
    skeleton->m_ID[0] = hipsParent >= 0 ? avatarSkeleton.m_ID[static_cast<uint32_t>(hipsParent)] : 0;
    skeleton->m_Node[0].m_ParentId = -1;
    skeleton->m_Node[0].m_AxesId = -1;
    dynamic_array<int32_t> humanNodeOfBone(kAvatarHumanBoneNameCount, -1, kMemTempAlloc);
    int32_t nextAxes = 0;
    for (uint32_t h = 0; h < avatarNodes.size(); ++h)
    {
        const uint32_t a = avatarNodes[h];
        kinetra::Node& node = skeleton->m_Node[h + 1];
        skeleton->m_ID[h + 1] = avatarSkeleton.m_ID[a];
        const int32_t parent = avatarSkeleton.m_Node[a].m_ParentId;
        // Node numbers differ between the two skeletons, so the parent is found again through its
        // id, which is the same in both.
        node.m_ParentId = parent >= 0 ? kinetra::FindSkeletonNode(*skeleton, avatarSkeleton.m_ID[static_cast<uint32_t>(parent)]) : 0;
        // A parent must stand before its child. Node h + 1 may therefore accept only 0 to h; a
        // missing or later result is hung below node 0 instead. For h = 3, which is node 4, the
        // results 0 to 3 are kept.
        if (node.m_ParentId < 0 || node.m_ParentId > static_cast<int32_t>(h))
            node.m_ParentId = 0;
        // Axes are numbered in node order and only for mapped nodes, so the numbers run from 0 to
        // mappedCount - 1. Nodes in between have none.
        node.m_AxesId = bones[a] >= 0 ? nextAxes++ : -1;
        if (bones[a] >= 0)
            humanNodeOfBone[static_cast<uint32_t>(bones[a])] = static_cast<int32_t>(h + 1);
    }
    kinetra::Human* human = kinetra::BuildHuman(skeleton, kinetra::BuildSkeletonPose(*skeleton, allocator), allocator);
    // Only body bones are stored here, with -1 for unmapped ones. The finger bones go into the
    // Hand objects below.
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        human->m_HumanBoneIndex[bone] = humanNodeOfBone[bone];
    human->m_ArmTwist = description.m_ArmTwist;
    human->m_ForeArmTwist = description.m_ForeArmTwist;
    human->m_UpperLegTwist = description.m_UpperLegTwist;
    human->m_LegTwist = description.m_LegTwist;
    human->m_ArmStretch = description.m_ArmStretch;
    human->m_LegStretch = description.m_LegStretch;
    human->m_FeetSpacing = description.m_FeetSpacing;
    human->m_HasTDoF = description.m_HasTranslationDoF;

    kinetra::SkeletonPose* humanGlobal = kinetra::BuildSkeletonPose(*skeleton, allocator);
    // The shift by one undoes the extra node 0. That node gets a default xform afterwards, not the
    // global pose of the hips' parent.
    for (uint32_t h = 1; h < skeleton->m_Count; ++h)
        humanGlobal->m_X[h] = globalPose.m_X[avatarNodes[h - 1]];
    humanGlobal->m_X[0] = kinetra::xform();
    kinetra::AxesHandJoints joints;
    for (int32_t side = 0; side < 2; ++side)
    {
        if (!hands[side])
            continue;
        kinetra::Hand* hand = kinetra::CreateHand(allocator);
        const uint32_t first = side == 0 ? kFirstLeftFingerBone : kFirstRightFingerBone;
        // Fingers without a node keep -1, so a hand may be only partly mapped.
        for (uint32_t b = 0; b < kHandBoneCount; ++b)
            hand->m_HandBoneIndex[b] = humanNodeOfBone[first + b];
        kinetra::SetupHandAxes(hand->m_HandBoneIndex, *humanGlobal, *skeleton, side == 0 ? kLeftHandSide : kRightHandSide,
                               joints);
        (side == 0 ? human->m_LeftHand : human->m_RightHand).Set(hand);
        (side == 0 ? human->m_HasLeftHand : human->m_HasRightHand) = true;
    }
    kinetra::MoveMassOfMissingBones(*human);
    kinetra::SetupHuman(*human, *humanGlobal);
    kinetra::ReleaseSkeletonPose(humanGlobal, allocator);
    // Comes after the axes have been set up, so that the limits from the description are the ones
    // that remain.
    ApplyLimits(description, humanNodeOfBone, *skeleton);
    return human;
}

// The root-motion skeleton: the chain from node 0 to the bone, in avatar order.
kinetra::Skeleton* BuildRootMotionSkeleton(const kinetra::Skeleton& avatar, int32_t bone,
                                           kinetra::RuntimeBaseAllocator& allocator)
{
    dynamic_array<uint32_t> chain(kMemTempAlloc);
    // Climbs from the bone to the top and inserts each node at the front, which turns the order
    // round. Bone 5 with parent 2, whose parent is 0, gives the chain 0, 2, 5.
    for (int32_t n = bone; n >= 0; n = avatar.m_Node[static_cast<uint32_t>(n)].m_ParentId)
        chain.insert(chain.begin(), static_cast<uint32_t>(n));
    kinetra::Skeleton* skeleton = kinetra::BuildSkeleton(static_cast<uint32_t>(chain.size()), 0, allocator);
    for (uint32_t i = 0; i < chain.size(); ++i)
    {
        skeleton->m_ID[i] = avatar.m_ID[chain[i]];
        // The chain has no branches, so the parent is simply the previous node, and the first one
        // gets -1.
        skeleton->m_Node[i].m_ParentId = static_cast<int32_t>(i) - 1;
        skeleton->m_Node[i].m_AxesId = -1;
    }
    return skeleton;
}

// Searches the live hierarchy, the transform itself first and then its children depth first. On an
// unfiltered list this is the same first match that FindEntryByName returns.
Transform* FindTransformByName(Transform& transform, const core::string& name)
{
    if (name == TransformName(transform))
        return &transform;
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i)
        if (Transform* found = FindTransformByName(transform.GetChild(i), name))
            return found;
    return nullptr;
}

// Replaces the local pose of the nodes the description lists; nodes it does not mention keep what
// the pose already held.
void ApplySkeletonBones(const AvatarTransformList& list, const HumanDescription& description, kinetra::SkeletonPose& pose)
{
    const auto toXform = [](const SkeletonBone& bone)
    {
        kinetra::xform x;
        x.t = {bone.m_Position.x, bone.m_Position.y, bone.m_Position.z, 0};
        x.q = {bone.m_Rotation.x, bone.m_Rotation.y, bone.m_Rotation.z, bone.m_Rotation.w};
        x.s = {bone.m_Scale.x, bone.m_Scale.y, bone.m_Scale.z, 1};
        return x;
    };
    if (description.m_Skeleton.empty() || pose.m_Count == 0)
        return;
    // The first skeleton bone goes to node 0 by position, not by name, so a renamed root still
    // receives its pose.
    pose.m_X[0] = toXform(description.m_Skeleton[0]);
    for (size_t b = 1; b < description.m_Skeleton.size(); ++b)
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i].name == description.m_Skeleton[b].m_Name)
            {
                pose.m_X[i] = toXform(description.m_Skeleton[b]);
                // Only the first node with the name is written. If the description lists a name
                // twice, the later entry overwrites the earlier one on that node.
                break;
            }
}
} // namespace AvatarBuilderCpp

using namespace AvatarBuilderCpp;

// The table is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. The index is used directly, so bone must be below
// kAvatarHumanBoneNameCount.
const core::string& AvatarHumanBoneName(uint32_t bone)
{
    static const core::string* s_Names = []
    {
        static core::string names[kAvatarHumanBoneNameCount];
        for (uint32_t b = 0; b < kHumanBoneCount; ++b)
            names[b] = kinetra::HumanBoneName(b);
        // Each finger takes three consecutive numbers. Offset 4 of a hand is finger 4 / 3 = 1 with
        // phalange 4 % 3 = 1.
        for (uint32_t side = 0; side < 2; ++side)
            for (uint32_t b = 0; b < kHandBoneCount; ++b)
                names[kHumanBoneCount + side * kHandBoneCount + b] =
                    Format("%s %s %s", side == 0 ? "Left" : "Right", kinetra::GetFingerName(b / 3),
                           kinetra::GetPhalangeName(b % 3));
        return names;
    }();
    return s_Names[bone];
}

// Checks the description by itself, without a hierarchy, and stops at the first problem, leaving
// the text in message. With requireHumanBone false an empty bone list skips the first message and
// goes straight to the required-bone check.
bool ValidateHumanDescription(const HumanDescription& description, core::string& message, bool requireHumanBone)
{
    if (requireHumanBone && description.m_Human.empty())
    {
        message = "No human bone found. Ensure both rig type match";
        return false;
    }
    for (uint32_t bone = 0; bone < kHumanBoneCount; ++bone)
        if (kinetra::IsRequiredHumanBone(bone) && FindHumanBone(description, bone) == nullptr)
        {
            message = Format("Required human bone '%s' not found", AvatarHumanBoneName(bone).c_str());
            return false;
        }
    const dynamic_array<HumanBone>& bones = description.m_Human;
    // Compares each pair once. An outer entry without a transform name is passed over, because it
    // maps nothing.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size() && !bones[i].m_BoneName.empty(); ++j)
            if (bones[j].m_HumanName == bones[i].m_HumanName)
            {
                message = Format("Found duplicate human bone '%s' with transform '%s' and '%s'",
                                 bones[i].m_HumanName.c_str(), bones[j].m_BoneName.c_str(), bones[i].m_BoneName.c_str());
                return false;
            }
    // One transform may not play two human bones, which MapNodesToBones needs because it stores a
    // single bone per node.
    for (size_t i = 0; i < bones.size(); ++i)
        for (size_t j = i + 1; j < bones.size() && !bones[i].m_BoneName.empty(); ++j)
            if (bones[j].m_BoneName == bones[i].m_BoneName)
            {
                message = Format("Found duplicate transform '%s' for human bone '%s' and '%s'",
                                 bones[i].m_BoneName.c_str(), bones[j].m_HumanName.c_str(), bones[i].m_HumanName.c_str());
                return false;
            }
    return true;
}

// Fills skeleton with the transforms to build from and, for a humanoid, checks them against the
// description. If the root-motion transform is missing, skeleton is left untouched; if a humanoid
// check fails, it is already filled, so callers must go by the return value.
bool CollectAvatarHierarchy(Transform& root, const HumanDescription& description, AvatarBuildKind kind,
                            bool onlySkeletonBones, AvatarTransformList& skeleton, core::string& message)
{
    AvatarTransformList all(kMemTempAlloc);
    CollectTransforms(root, core::string(kMemTempAlloc), all);
    // Looks in the complete list, before filtering. A root-motion bone that the filter then drops
    // is no error here; BuildAvatarConstant will not find it and builds no root-motion chain.
    if (kind == AvatarBuildKind::kGeneric && !description.m_RootMotionBoneName.empty() &&
        FindEntryByName(all, description.m_RootMotionBoneName.c_str()) < 0)
    {
        message = Format("Cannot find root motion transform '%s'.", description.m_RootMotionBoneName.c_str());
        return false;
    }
    const auto kept = [&](const AvatarTransformEntry& entry)
    {
        if (!onlySkeletonBones)
            return true;
        for (const SkeletonBone& bone : description.m_Skeleton)
            if (bone.m_Name == entry.name)
                return true;
        return false;
    };
    skeleton.clear();
    for (const AvatarTransformEntry& entry : all)
        if (kept(entry))
            skeleton.push_back(entry);
    if (kind != AvatarBuildKind::kHumanoid)
        return true;
    // Pruning works on a copy used only for the checks. The avatar itself keeps the unmapped
    // transforms too.
    AvatarTransformList human(skeleton, kMemTempAlloc);
    PruneHumanList(description, human);
    // The order matters: once the first check has passed, each mapped body bone has exactly one
    // transform, so the later lookups by name are unambiguous for them. The first failing check
    // leaves its message.
    return CheckHumanBodyBones(description, human, message) && CheckHips(description, human, message) &&
           CheckBoneAncestry(description, human, message) && CheckSkeletonParents(description, human, root, message);
}

kinetra::AvatarConstant* BuildAvatarConstant(const AvatarTransformList& list, Transform& root,
                                             const HumanDescription& description, bool humanoid,
                                             kinetra::RuntimeBaseAllocator& allocator)
{
    const uint32_t count = static_cast<uint32_t>(list.size());
    kinetra::Skeleton* skeleton = kinetra::BuildSkeleton(count, 0, allocator);
    // Holds the pose the transforms have now. The skeleton pose below starts as a copy of it and
    // is then overridden by the description, so both poses are complete.
    kinetra::SkeletonPose* localPose = kinetra::BuildSkeletonPose(*skeleton, allocator);
    for (uint32_t i = 0; i < count; ++i)
    {
        skeleton->m_Node[i].m_ParentId = ParentIndex(list, i);
        skeleton->m_Node[i].m_AxesId = -1;
        skeleton->m_ID[i] = list[i].pathHash;
        localPose->m_X[i] = LocalXform(*list[i].transform);
    }
    kinetra::SkeletonPose* skeletonPose = kinetra::BuildSkeletonPose(*skeleton, allocator);
    kinetra::CopySkeletonPose(*localPose, *skeletonPose);
    ApplySkeletonBones(list, description, *skeletonPose);
    kinetra::SkeletonPose* globalPose = kinetra::BuildSkeletonPose(*skeleton, allocator);
    // Derived from the description's pose, so the human is set up from that pose and not from
    // however the hierarchy happens to stand.
    kinetra::PoseLocalToGlobal(*skeleton, *skeletonPose, *globalPose);

    kinetra::Human* human = humanoid ? BuildHumanForAvatar(list, *skeleton, *globalPose, description, allocator) : nullptr;
    int32_t rootMotionBone = -1;
    kinetra::Skeleton* rootMotionSkeleton = nullptr;
    kinetra::xform rootMotionX;
    if (!humanoid && !description.m_RootMotionBoneName.empty())
    {
        // The index refers to the possibly filtered list, because it must be a node number of the
        // skeleton. At -1 the avatar is built without root motion.
        rootMotionBone = FindEntryByName(list, description.m_RootMotionBoneName.c_str());
        if (rootMotionBone >= 0)
        {
            if (Transform* found = FindTransformByName(root, description.m_RootMotionBoneName))
            {
                // Only the world rotation is taken over; the translation and scale of rootMotionX
                // keep their defaults.
                const Quaternionf q = found->GetRotation();
                rootMotionX.q = {q.x, q.y, q.z, q.w};
            }
            rootMotionSkeleton = BuildRootMotionSkeleton(*skeleton, rootMotionBone, allocator);
        }
    }
    // The global pose was needed only for the human setup. The two local poses are handed to the
    // constant and must not be released here.
    kinetra::ReleaseSkeletonPose(globalPose, allocator);
    kinetra::AvatarConstant* constant = kinetra::CreateAvatarConstant(
        skeleton, skeletonPose, localPose, human, rootMotionSkeleton, rootMotionBone, rootMotionX, allocator);
    uint32_t* names = kinetra::memory::NewZeroedArray<uint32_t>(allocator, count, 4);
    for (uint32_t i = 0; i < count; ++i)
        names[i] = NameCRC(list[i].name);
    constant->m_SkeletonNameIDCount = count;
    constant->m_SkeletonNameIDArray.Set(names);
    return constant;
}

// Builds a constant for the hierarchy under root, using the avatar's description if it has a
// constant. Returns null silently when root has no Transform, and with a logged error when the
// description does not fit.
kinetra::AvatarConstant* BuildAvatarConstantForHierarchy(const Avatar* avatar, GameObject& root,
                                                         kinetra::RuntimeBaseAllocator& allocator)
{
    Transform* rootTransform = root.QueryTransform();
    if (rootTransform == nullptr)
        return nullptr;
    AvatarTransformList list(kMemTempAlloc);
    // Without a usable avatar the whole hierarchy becomes a generic skeleton. The empty
    // description changes no poses and names no root-motion bone.
    if (avatar == nullptr || avatar->GetAvatarConstant() == nullptr)
    {
        const HumanDescription empty;
        CollectTransforms(*rootTransform, core::string(kMemTempAlloc), list);
        return BuildAvatarConstant(list, *rootTransform, empty, false, allocator);
    }
    const HumanDescription description = avatar->GetHumanDescription();
    // Whether the avatar is a humanoid is read from its existing constant, so an empty description
    // can still meet a humanoid here and gets its own message.
    const bool humanoid = kinetra::IsHumanConstant(avatar->GetAvatarConstant());
    // Each branch below either fills the message or returns the finished constant. The branch with
    // the empty body is intended to fall through, since ValidateHumanDescription has written the
    // message by then.
    core::string message(kMemTempAlloc);
    if (humanoid && description.m_Human.empty())
        message = Format("Avatar '%s' is configured as a Humanoid but his HumanDescription is empty, reimport the asset "
                         "or create a new one.",
                         avatar->GetName());
    else if (humanoid && !ValidateHumanDescription(description, message, false))
    {
    }
    else if (CollectAvatarHierarchy(*rootTransform, description,
                                    humanoid ? AvatarBuildKind::kHumanoid : AvatarBuildKind::kGeneric, false, list,
                                    message))
        return BuildAvatarConstant(list, *rootTransform, description, humanoid, allocator);
    // Reached only after a failure, with root as the object the error is logged against.
    ErrorStringObject(message.c_str(), root.GetInstanceID());
    return nullptr;
}
