/*
 * Carries a human avatar from one update's root delta to a posed skeleton, handing results on
 * through the output, memory and workspace records. EvaluateHumanRootMotion corrects the delta and
 * leaves the moved root in workspace.m_X, which AdjustFootGoal compares with memory.m_AvatarX to
 * limit a stabilised foot. EvaluateAvatarHumanPose builds the skeleton pose and sets the foot
 * goals, EvaluateAvatarGoals solves them on that pose and remembers the feet, and
 * HumanPoseToAvatarSkeleton writes the result to the avatar's nodes. Each step reads what an
 * earlier one stored, so they depend on that order.
 */
#include "Modules/Animation/kinetra/AvatarEvaluation.h"

#include "Modules/Animation/kinetra/Human/HumanIK.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"

#include <algorithm>
#include <cmath>

namespace kinetra
{
namespace AvatarEvaluationCpp
{
// Below this a foot's delta scale counts as zero on its axis.
constexpr float kZeroScale = 1e-9f;
// Root speeds at or below these hold a stabilised foot still.
constexpr float kLinearSpeedFloor = 0.1f;
// Ten degrees in radians; it is compared with an angle divided by the time step.
constexpr float kAngularSpeedFloor = 0.17453292f;
// Limits above these are doubled: a fast root lets the foot catch up sooner.
constexpr float kLinearDoubling = 1.0f;
constexpr float kAngularDoubling = 1.7453293f;

float4 Rotate(const float4& q, const float4& v)
{
    return QuaternionRotate(q, v);
}

// rotate(conj(x.q), -x.t) after x, scale lanes below the floor zeroed: where the foot was before
// its delta, seen from the foot.
float4 FootPivotPoint(const xform& delta, const xform& foot, const xform& footDelta)
{
    // The foot carried along by the root delta. Translation and rotation are composed by hand
    // because no scale takes part here.
    const float4 t = delta.t + Rotate(delta.q, foot.t);
    const float4 q = QuaternionMultiply(delta.q, foot.q);
    float4 u = Rotate(Conjugate(footDelta.q), -1.0f * footDelta.t);
    if (std::fabs(foot.s.x) < kZeroScale)
        u.x = 0;
    if (std::fabs(foot.s.y) < kZeroScale)
        u.y = 0;
    if (std::fabs(foot.s.z) < kZeroScale)
        u.z = 0;
    return t + Rotate(q, u);
}

// speed limited to limit; a zero limit stops the step.
float LimitFactor(float distance, float deltaTime, float limit)
{
    // The distance must be above zero, or the division below has no meaning; StabilizeFoot tests
    // for that before both calls. A distance of 0.5 in 0.1 is a speed of 5, so a limit of 2 gives
    // 0.4 and the step shrinks to 0.2.
    const float speed = distance / deltaTime;
    return std::min(speed, limit) / speed;
}

// With floor 0.1 and doubling 1, a speed of 0.05 gives 0, 0.5 gives 0.5 and 1.5 gives 3.
float SpeedLimit(float speed, float floor, float doubling)
{
    float limit = speed > floor ? speed : 0.0f;
    if (limit > doubling)
        limit *= 2.0f;
    return limit;
}

// Zeroes the weights but leaves the goals' transforms and hint positions, which
// EvaluateAvatarGoals still reads afterwards.
void ClearGoalWeights(HumanPose& pose)
{
    for (HumanGoal& goal : pose.m_GoalArray)
    {
        goal.m_WeightT = 0;
        goal.m_WeightR = 0;
        goal.m_HintWeightT = 0;
    }
    pose.m_LookAtWeight = float4{};
}

// One weight above zero, in a look-at lane or on a goal, is enough to make the IK solve run.
bool HasActiveGoals(const HumanPose& pose)
{
    const float4& look = pose.m_LookAtWeight;
    if (look.x > 0 || look.y > 0 || look.z > 0 || look.w > 0)
        return true;
    return std::any_of(std::begin(pose.m_GoalArray), std::end(pose.m_GoalArray), [](const HumanGoal& goal)
                       { return goal.m_WeightT > 0 || goal.m_WeightR > 0 || goal.m_HintWeightT > 0; });
}

// The stabilised foot: it follows its goal no faster than the root's movement allows.
void StabilizeFoot(HumanGoal& goal, xform& foot, const xform& root, const xform& moved, float deltaTime,
                   float linearTerm, float angularTerm)
{
    // The way to the goal, seen from the foot's own rotation; it is turned back when it is added
    // to foot.t.
    float4 v = Rotate(Conjugate(foot.q), goal.m_X.t - foot.t);
    const float d = Length3(v);
    if (d > 0)
    {
        // The root's speed over this step plus the motion's own speed for this foot, so a foot
        // that the animation moves is free to move under a still root.
        const float rootSpeed = Length3(Rotate(Conjugate(root.q), moved.t - root.t)) / deltaTime + linearTerm;
        v = LimitFactor(d, deltaTime, SpeedLimit(rootSpeed, kLinearSpeedFloor, kLinearDoubling)) * v;
    }
    // The rotation that takes the foot to its goal. If its angle vector is zero, it is used
    // unscaled.
    const float4 z = QuaternionMultiply(Conjugate(foot.q), goal.m_X.q);
    float4 a = QuaternionAngleVector(z);
    float4 turn = z;
    const float angle = Length3(a);
    if (angle > 0)
    {
        const float rootTurn =
            Length3(QuaternionAngleVector(QuaternionMultiply(Conjugate(root.q), moved.q))) / deltaTime + angularTerm;
        a = LimitFactor(angle, deltaTime, SpeedLimit(rootTurn, kAngularSpeedFloor, kAngularDoubling)) * a;
        const float4 tangents{HalfAngleTangent(a.x), HalfAngleTangent(a.y), HalfAngleTangent(a.z), 1.0f};
        // An exact root: a foot held still keeps its remembered rotation bit for bit.
        turn = (1.0f / std::sqrt(Dot(tangents, tangents))) * tangents;
    }
    // The translation must come first: v is expressed in the foot's old rotation, which the next
    // line replaces.
    foot.t = foot.t + Rotate(foot.q, ComponentMultiply(foot.s, v));
    foot.q = QuaternionMultiply(foot.q, turn);
    // The limited foot becomes the goal too, so the IK pulls towards where the foot may be and not
    // where the animation put it.
    goal.m_X = foot;
}
} // namespace AvatarEvaluationCpp
using namespace AvatarEvaluationCpp;

float4 QuaternionAngleVector(const float4& q)
{
    // A w near zero, a half turn, is replaced by the positive guard so that the ratios stay
    // finite: x = 1 and w = 0 give just under pi. Elsewhere q and -q give the same vector, because
    // the signs cancel in the ratio.
    const float w = std::fabs(q.w) < kTangentGuard ? kTangentGuard : q.w;
    return {2.0f * std::atan(q.x / w), 2.0f * std::atan(q.y / w), 2.0f * std::atan(q.z / w), 0};
}

void EvaluateHumanRootMotion(const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                             AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!IsHumanConstant(&constant) || output.m_Motion == nullptr)
        return;
    MotionRecord& motion = *output.m_Motion;
    xform delta = motion.m_DeltaX;
    delta.s = float4{1, 1, 1, 1};
    // While m_Pending is set the remembered pivot is not compared, but a new one is still stored
    // below for a later call.
    if (!memory.m_Pending)
    {
        const float4 left = FootPivotPoint(delta, motion.m_LeftFootX, motion.m_LeftFootDeltaX);
        const float4 right = FootPivotPoint(delta, motion.m_RightFootX, motion.m_RightFootDeltaX);
        // Uses the weight that memory.m_Pivot was stored with. Recomputing the weight before this
        // point would make the error include the shift between the two weights.
        const float4 pivot = left + memory.m_PivotWeight * (right - left);
        const float4 error = memory.m_Pivot - pivot;
        const float k = input.m_FeetPivotFactor * motion.m_PivotBlend;
        // Only x and z are corrected, so the pivot never changes the height. The result goes back
        // into the motion record, where ApplyRootMotionDelta reads it.
        delta.t = delta.t + Rotate(delta.q, float4{k * error.x, 0, k * error.z, 0});
        motion.m_DeltaX.t = delta.t;
    }
    if (motion.m_RecomputePivot != 0)
    {
        const float l = Length3(motion.m_LeftFootDeltaX.t);
        const float r = Length3(motion.m_RightFootDeltaX.t);
        // The pivot leans towards the foot that moved less. Left 3 and right 1 give b = 0.25, and
        // with a blend of 1 the weight is 0.75, nearer the right foot. Two still feet give 0, the
        // midpoint.
        const float b = l + r > 0 ? std::min(std::max(l / (l + r), 0.0f), 1.0f) - 0.5f : 0.0f;
        memory.m_PivotWeight = b * motion.m_PivotBlend + 0.5f;
    }
    memory.m_Pivot = motion.m_LeftFootX.t + memory.m_PivotWeight * (motion.m_RightFootX.t - motion.m_LeftFootX.t);
    const xform& root = memory.m_AvatarX;
    const float scale = constant.m_Human.Get()->m_Scale;
    // The delta is in the human's normalised units, so the human scale is applied as well as the
    // root's own scale.
    workspace.m_X.t = root.t + Rotate(root.q, scale * ComponentMultiply(root.s, delta.t));
    workspace.m_X.q = QuaternionMultiply(root.q, delta.q);
    workspace.m_X.s = root.s;
}

void ApplyRootMotionDelta(const AvatarConstant& constant, const AvatarInput& input, const AvatarOutput& output,
                          xform& x, AvatarWorkspace& workspace)
{
    static_cast<void>(input);
    static_cast<void>(workspace);
    if (output.m_Motion == nullptr)
        return;
    const xform& delta = output.m_Motion->m_DeltaX;
    float4 t = delta.t;
    if (IsHumanConstant(&constant))
        t = constant.m_Human.Get()->m_Scale * t;
    // Translate before rotating: the delta is expressed in the frame x had before this step.
    x.t = x.t + Rotate(x.q, ComponentMultiply(x.s, t));
    x.q = QuaternionMultiply(x.q, delta.q);
}

void EvaluateAvatarHumanPose(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                             AvatarMemory& memory, AvatarWorkspace& workspace, bool singleLayer)
{
    if (!IsHumanConstant(&constant) || output.m_HumanPoses[0] == nullptr || workspace.m_HumanPoses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human.Get();
    const xform root = memory.m_AvatarX;
    // Either the caller's argument or the input's flag is enough to select the single layer.
    singleLayer = singleLayer || input.m_SingleLayer;
    HumanPose temporary;
    HumanPose& target = singleLayer ? *output.m_HumanPoses[0] : temporary;
    CopyHumanPose(target, *output.m_HumanPoses[1]);
    // The pose step writes its skeleton-unit copy here; a single layer has no temporary to spare.
    HumanPose work;
    HumanPoseToSkeleton(human, *output.m_HumanPoses[0], output.m_HumanPoses[2], root, work,
                        *workspace.m_HumanPoses[0], *workspace.m_HumanPoses[1]);
    // Clears before the foot goals are adjusted, since AdjustFootGoal sets both foot weights to 1.
    // Without foot IK the weights stay 0 at the end of this step.
    ClearGoalWeights(*output.m_HumanPoses[2]);
    if (input.m_FootIK)
    {
        AdjustFootGoal(FootSide::kLeft, constant, input, memory, workspace, output);
        AdjustFootGoal(FootSide::kRight, constant, input, memory, workspace, output);
    }
}

void AdjustFootGoal(FootSide side, const AvatarConstant& constant, const AvatarInput& input, AvatarMemory& memory,
                    const AvatarWorkspace& workspace, AvatarOutput& output)
{
    if (!IsHumanConstant(&constant) || output.m_HumanPoses[2] == nullptr || output.m_Motion == nullptr)
        return;
    const Human& human = *constant.m_Human.Get();
    const MotionRecord& motion = *output.m_Motion;
    const bool left = side == FootSide::kLeft;
    // The goal array holds the left foot first, while FootSide numbers the right as 0, so the
    // enum's value must not be used as the index.
    HumanGoal& goal = output.m_HumanPoses[2]->m_GoalArray[left ? 0 : 1];
    xform& foot = left ? memory.m_LeftFootX : memory.m_RightFootX;
    goal.m_WeightT = 1;
    goal.m_WeightR = 1;
    if (input.m_StabilizeFeet && !memory.m_Pending)
        StabilizeFoot(goal, foot, memory.m_AvatarX, workspace.m_X, input.m_DeltaTime,
                      left ? motion.m_LeftFootSpeedT : motion.m_RightFootSpeedT,
                      left ? motion.m_LeftFootSpeedQ : motion.m_RightFootSpeedQ);
    // The feet are moved apart along their own z axis, the left one backwards on it and the right
    // one forwards. With scale 1 and spacing 0.1 the offsets are -0.1 and 0.1.
    const float spacing = (left ? -1.0f : 1.0f) * human.m_Scale * human.m_FeetSpacing;
    float4 offset = Rotate(goal.m_X.q, float4{0, 0, spacing, 0});
    // Dropping the vertical part keeps a tilted foot at its height when it is spread.
    offset.y = 0;
    goal.m_X.t = goal.m_X.t + ComponentMultiply(offset, memory.m_AvatarX.s);
}

void EvaluateAvatarGoals(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                         AvatarMemory& memory, AvatarWorkspace& workspace, bool computeHints)
{
    static_cast<void>(input);
    if (!IsHumanConstant(&constant) || output.m_HumanPoses[2] == nullptr || workspace.m_HumanPoses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human.Get();
    HumanPose& goals = *output.m_HumanPoses[2];
    SkeletonPose& local = *workspace.m_HumanPoses[0];
    SkeletonPose& global = *workspace.m_HumanPoses[1];
    const bool active = HasActiveGoals(goals);
    if (local.m_Count > 0)
        local.m_X[0] = goals.m_RootX;
    if (active || computeHints)
    {
        // Both the hints and the solver read global transforms, so these are built after the root
        // was replaced. The hints are taken before the solve and therefore describe the animated
        // limbs.
        PoseLocalToGlobal(*human.m_Skeleton.Get(), local, global);
        if (computeHints)
            for (uint32_t g = 0; g < kGoalCount; ++g)
                goals.m_GoalArray[g].m_HintT = GoalHintPosition(human, global, g);
        if (active)
            SolveHumanIK(human, goals, local, global, *workspace.m_HumanPoses[2]);
    }
    // Remembered even when no IK ran; these are the feet from which a later StabilizeFoot starts.
    memory.m_LeftFootX = goals.m_GoalArray[0].m_X;
    memory.m_RightFootX = goals.m_GoalArray[1].m_X;
    // Weights last for one evaluation, so a goal has to be set again to act on the next one.
    ClearGoalWeights(goals);
}

void HumanPoseToAvatarSkeleton(const AvatarConstant& constant, const AvatarInput& input, AvatarOutput& output,
                               const xform& rootX, AvatarWorkspace& workspace)
{
    static_cast<void>(input);
    const SkeletonPose* setup = constant.m_AvatarSkeletonPose.Get();
    if (!IsHumanConstant(&constant) || output.m_SkeletonPose == nullptr || setup == nullptr ||
        workspace.m_HumanPoses[0] == nullptr)
        return;
    const Human& human = *constant.m_Human.Get();
    const Skeleton& avatarSkeleton = *constant.m_AvatarSkeleton.Get();
    SkeletonPose& humanPose = *workspace.m_HumanPoses[1];
    // Works on a copy, so spreading the limb twists leaves the solved pose in slot 0 as it was.
    CopySkeletonPose(*workspace.m_HumanPoses[0], humanPose);
    DistributeLimbTwists(human, humanPose, *workspace.m_HumanPoses[2]);
    SkeletonPose& avatarPose = *output.m_SkeletonPose;
    // Starts from the avatar's setup pose, so nodes that no human bone maps to keep their setup
    // transform.
    CopySkeletonPose(*setup, avatarPose);
    if (avatarPose.m_Count > 0)
        avatarPose.m_X[0] = rootX;
    const int32_t* map = constant.m_HumanSkeletonIndexArray.Get();
    const uint32_t mapCount = constant.m_HumanSkeletonIndexCount;
    const int32_t anchor = mapCount > 0 ? map[0] : -1;
    if (anchor >= 0 && static_cast<uint32_t>(anchor) < avatarPose.m_Count && humanPose.m_Count > 1)
    {
        // The hips are re-expressed under the avatar node that stands for the human root, whatever
        // lies between it and the avatar's root.
        const xform hipsGlobal = XformCompose(humanPose.m_X[0], humanPose.m_X[1]);
        xform anchorGlobal = avatarPose.m_X[static_cast<uint32_t>(anchor)];
        for (int32_t n = avatarSkeleton.m_Node[static_cast<uint32_t>(anchor)].m_ParentId; n >= 0;
             n = avatarSkeleton.m_Node[static_cast<uint32_t>(n)].m_ParentId)
            anchorGlobal = XformCompose(avatarPose.m_X[static_cast<uint32_t>(n)], anchorGlobal);
        // The hips keep their global place. With translations only, hips at height 1 over an
        // anchor at 0.1 get a local height of 0.9.
        humanPose.m_X[1] = XformInverseCompose(anchorGlobal, hipsGlobal);
        // The loop below also writes human node 0 to the anchor; giving it the anchor's own
        // transform makes that write change nothing.
        humanPose.m_X[0] = avatarPose.m_X[static_cast<uint32_t>(anchor)];
    }
    for (uint32_t i = 0; i < mapCount && i < humanPose.m_Count; ++i)
        if (map[i] >= 0 && static_cast<uint32_t>(map[i]) < avatarPose.m_Count)
            avatarPose.m_X[static_cast<uint32_t>(map[i])] = humanPose.m_X[i];
}
} // namespace kinetra
