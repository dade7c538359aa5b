/*
 * Turns the spine, head and eyes toward a look-at target, then fits each arm and leg to its goals,
 * on a local and a global pose held together. The look-at runs first because it moves the torso
 * the arms hang from. Position goals and hints of the limbs follow, and a second pass sets the
 * rotations of the end bones once no limb will move again. A step reads positions and rotations
 * from global but leaves its result in local, so the globals below a turned bone are out of date
 * until NodeLocalToGlobal walks that chain again. Keep that walk before any read of global.
 */
#include "Modules/Animation/kinetra/Human/HumanIK.h"

#include "Modules/Animation/kinetra/Human/Axes.h"
#include "Modules/Animation/kinetra/Human/Human.h"
#include "Modules/Animation/kinetra/Human/HumanMath.h"
#include "Modules/Animation/kinetra/Human/HumanPose.h"
#include "Modules/Animation/kinetra/Human/HumanRetarget.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"

namespace kinetra
{
namespace HumanIKDetail
{
using B = HumanBone;

// Within this share of a half turn of opposite, the shortest arc between two directions has no
// defined axis.
constexpr float kOppositeLimit = 1e-6f;
// A twist of the end bone smaller than this stays on the end bone instead of moving to the middle
// one.
constexpr float kTwistStopDegrees = 0.05f;

// There is no range check: a missing bone's -1 would become a huge index after the cast. Test the
// node first, as the callers do with HumanNode, HasHumanBone or LimbOf.
xform& At(SkeletonPose& pose, int32_t node)
{
    return pose.m_X[static_cast<uint32_t>(node)];
}
const xform& At(const SkeletonPose& pose, int32_t node)
{
    return pose.m_X[static_cast<uint32_t>(node)];
}
float4 Position(const SkeletonPose& pose, int32_t node)
{
    return Vector3(At(pose, node).t);
}

// The shortest arc, or false where it is undefined: a zero direction, or two directions opposite.
bool DefinedArc(const float4& from, const float4& to, float4& arc)
{
    // The product of both lengths. The tests are written as !(a > b) so that a NaN also counts as
    // undefined, and arc is left unwritten whenever the result is false.
    const float lengths = SquareRoot(Dot3(from, from) * Dot3(to, to));
    if (!(lengths * lengths > kZeroLengthSquared))
        return false;
    // Dot plus lengths is lengths * (1 + cos), which falls to zero as the directions become
    // opposite. For (1,0,0) to (0,1,0) it is 1 with axis (0,0,1), which normalises to (0, 0,
    // 0.707, 0.707), a turn of 90 degrees.
    const float w = Dot3(from, to) + lengths;
    if (!(w > kOppositeLimit * lengths))
        return false;
    const float4 axis = Cross3(from, to);
    arc = NormalizeQuaternion({axis.x, axis.y, axis.z, w});
    return true;
}

// The eye position between both eyes (set-up offsets from the head), else the head's position.
float4 EyePosition(const Human& human, const SkeletonPose& global)
{
    const xform& head = At(global, HumanNode(human, B::kHead));
    if (!HasHumanBone(human, B::kLeftEye) || !HasHumanBone(human, B::kRightEye))
        return Vector3(head.t);
    // The midpoint comes from the set-up pose, so turning the eye bones later does not shift the
    // point the head aims from.
    const SkeletonPose& setup = *human.m_SkeletonPose;
    const float4 between =
        0.5f * (At(setup, HumanNode(human, B::kLeftEye)).t + At(setup, HumanNode(human, B::kRightEye)).t);
    return Vector3(head.t + RotateVector(head.q, Lanes(head.s, between)));
}

// The head's global rotation in its axes frame, where the look direction is -Y.
float4 HeadFrame(const Human& human, const SkeletonPose& global)
{
    const int32_t head = HumanNode(human, B::kHead);
    return BoneToAxesFrame(human, head, At(global, head).q);
}

// Applies the turn on the global side, then writes only this node's local rotation back. Global
// positions of the bones below, the head among them, are stale until the caller walks the chain
// again.
void TurnBone(const Skeleton& skeleton, SkeletonPose& local, SkeletonPose& global, int32_t node, const float4& eye,
              const float4& eyeFrame, const float4& axis, const float4& target, float weight)
{
    xform& bone = At(global, node);
    const float4 delta = LookAtDelta(bone, eye, eyeFrame, axis, target, weight);
    bone.q = NormalizeQuaternion(QuaternionMultiply(delta, bone.q));
    ChainRotationGlobalToLocal(skeleton, global, local, node, node);
}

// The look-at target pulled toward the head's look direction by the clamp weight.
// A target at the eye or straight behind the look direction has no defined arc: it stays as it is.
float4 ClampTarget(const float4& target, const float4& eye, const float4& headFrame, float clamp)
{
    const float4 h = Vector3(target - eye);
    // The look direction, given the target's distance so that the pulled target keeps roughly that
    // distance from the eye.
    const float4 u = RotateVector(headFrame, {0, -Length3(h), 0, 0});
    float4 arc;
    if (!DefinedArc(u, h, arc))
        return target;
    if (arc.w < 0)
        arc = -1.0f * arc;
    // The cosine of half the allowed angle, which is (1 - clamp) * 180 degrees. A clamp of 0 gives
    // 0 and allows everything; 0.5 gives 0.707 and leaves targets up to 90 degrees away untouched.
    const float limit = PolyCos(0.5f * (1.0f - clamp) * 180.0f * kRadiansPerDegree);
    if (!(limit > arc.w))
        return target;
    // k is 0 at the limit, so the target does not jump when it crosses it. With a clamp of 0.5 and
    // a target 120 degrees away, arc.w is 0.5 and k is 0.293; the target ends about 76 degrees
    // from the look direction.
    const float k = (limit - arc.w) / limit;
    const float4 pulled{arc.x * (1 - k), arc.y * (1 - k), arc.z * (1 - k), limit + (1 - limit) * k};
    // The unit-quaternion turn formula on the unnormalised quaternion: a clamp weight of 1 pulls the
    // target toward the look direction, not onto it.
    const float4 v = Vector3(pulled);
    const float4 turned = u + 2.0f * pulled.w * Cross3(v, u) + 2.0f * Cross3(v, Cross3(v, u));
    return Vector3(eye + turned);
}

// The weight lanes are x for the clamp, y for the spine and chest bones, z for the neck and head,
// w for the eyes. The target is clamped once, against the head as it stands before any bone turns.
void SolveLookAt(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global)
{
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t head = HumanNode(human, B::kHead);
    const int32_t spine = HumanNode(human, B::kSpine);
    if (head < 0 || spine < 0)
        return;
    const float4 weights{Clamp(pose.m_LookAtWeight.x, 0, 1), Clamp(pose.m_LookAtWeight.y, 0, 1),
                         Clamp(pose.m_LookAtWeight.z, 0, 1), Clamp(pose.m_LookAtWeight.w, 0, 1)};
    float4 target = Vector3(pose.m_LookAtPosition);
    if (weights.x > 0)
        target = ClampTarget(target, EyePosition(human, global), HeadFrame(human, global), weights.x);

    const float4 up{0, 1, 0, 0};
    if (weights.y > 0)
    {
        struct Turn
        {
            B bone;
            float weight;
        };
        const float y = weights.y;
        // A bone takes half the weight when the next one up exists to take over the rest. With all
        // three present and a weight of 1 they get 0.5, 0.5 and 1, and each turn is measured anew
        // from what is left.
        const Turn turns[] = {{B::kSpine, HasHumanBone(human, B::kChest) ? 0.5f * y : y},
                              {B::kChest, HasHumanBone(human, B::kUpperChest) ? 0.5f * y : y},
                              {B::kUpperChest, y}};
        int32_t lastChanged = spine;
        for (const Turn& turn : turns)
        {
            const int32_t node = HumanNode(human, turn.bone);
            if (node < 0)
                continue;
            // Walks from the bone turned last, since the head's position and frame are inputs of
            // the next turn.
            NodeLocalToGlobal(skeleton, local, global, head, lastChanged);
            TurnBone(skeleton, local, global, node, Position(global, head), HeadFrame(human, global), up, target,
                     turn.weight);
            lastChanged = node;
        }
    }
    if (weights.z > 0)
    {
        NodeLocalToGlobal(skeleton, local, global, head, spine);
        const int32_t neck = HumanNode(human, B::kNeck);
        if (neck >= 0)
        {
            TurnBone(skeleton, local, global, neck, EyePosition(human, global), HeadFrame(human, global), up, target,
                     0.5f * weights.z);
            NodeLocalToGlobal(skeleton, local, global, head, head);
        }
        // Turning the head also carries the eye point, which lies away from the head's pivot, so
        // one turn does not land exactly on the target. Each pass measures the remaining error
        // again.
        for (int i = 0; i < 3; ++i)
        {
            TurnBone(skeleton, local, global, head, EyePosition(human, global), HeadFrame(human, global), up, target,
                     weights.z * weights.z);
            NodeLocalToGlobal(skeleton, local, global, head, head);
        }
    }
    if (weights.w > 0)
        for (B eyeBone : {B::kLeftEye, B::kRightEye})
        {
            const int32_t eye = HumanNode(human, eyeBone);
            if (eye < 0)
                continue;
            NodeLocalToGlobal(skeleton, local, global, eye, spine);
            // Here the pivot and the eye are the same point, so a single turn is exact at full
            // weight. An eye looks along +X of its axes frame, hence the negative axis.
            TurnBone(skeleton, local, global, eye, Position(global, eye), BoneToAxesFrame(human, eye, At(global, eye).q),
                     {-1, 0, 0, 0}, target, weights.w);
        }
}

struct LimbNodes
{
    int32_t top, middle, end;
};

// Fills nodes even when it returns false, with -1 for the missing bones; use them only on true.
bool LimbOf(const Human& human, uint32_t goal, LimbNodes& nodes)
{
    const LimbBones limb = GoalLimb(goal);
    nodes = {HumanNode(human, limb.top), HumanNode(human, limb.middle), HumanNode(human, limb.end)};
    return nodes.top >= 0 && nodes.middle >= 0 && nodes.end >= 0;
}
} // namespace HumanIKDetail

using namespace HumanIKDetail;

float4 LookAtDelta(const xform& bone, const float4& eye, const float4& eyeFrame, const float4& axis,
                   const float4& target, float weight)
{
    const float distance = Length3(target - eye);
    const float4 seen = Vector3(eye) + RotateVector(eyeFrame, (-distance) * Vector3(axis));
    float4 arc;
    if (!DefinedArc(seen - Vector3(bone.t), Vector3(target - bone.t), arc) || !(distance * distance > kZeroLengthSquared))
        return QuaternionIdentity();
    // Scaling x, y and z but not w scales the tangent of the half angle. A 90 degree turn at
    // weight 0.5 becomes about 53 degrees, not 45.
    return NormalizeQuaternion({weight * arc.x, weight * arc.y, weight * arc.z, arc.w});
}

// Changes local only, so the caller has to refresh global from the top bone before solving the
// limb.
void StretchLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& target,
                 float stretch, SkeletonPose& local, const SkeletonPose& global)
{
    const float length = Length3(Position(global, middle) - Position(global, top)) +
                         Length3(Position(global, end) - Position(global, middle));
    if (!(stretch > 0) || !(length > 0))
        return;
    const float reach = Length3(Vector3(target) - Position(global, top)) / length;
    if (!(reach > 1 - stretch))
        return;
    // The lengthening starts before full reach and eases in. With a stretch of 0.1, a reach of 0.9
    // gives a factor of 1, a reach of 1 gives v = 0.5 and 1.025, and a reach of 1.1 gives the full
    // 1.1. Up to that point the limb is never shorter than the distance asked for.
    const float v = Clamp((reach - (1 - stretch)) / (2 * stretch), 0, 1);
    const float factor = 1 + stretch * v * v;
    At(local, middle).t = factor * At(local, middle).t;
    At(local, end).t = factor * At(local, end).t;
}

// The middle joint first sets the distance from top to end, then the top bone swings the end onto
// the goal. On return only local is complete: the top's global rotation lacks the final blend and
// the bones below it are not walked.
void SolveTwoBoneLimb(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& goal,
                      SkeletonPose& local, SkeletonPose& global, float weight)
{
    const float4 before = At(local, top).q;
    // The middle joint is reduced to its first and third muscle lanes, the third at nine tenths,
    // before the bend is measured.
    const float4 bend = RotationToMuscles(skeleton, local, middle);
    MusclesToRotation(skeleton, local, Lanes(bend, {1, 0, 0.9f, 0}), middle);
    NodeLocalToGlobal(skeleton, local, global, end, middle);

    const float4 upper = Position(global, middle) - Position(global, top);
    const float4 lower = Position(global, end) - Position(global, middle);
    const float a = Length3(upper);
    const float b = Length3(lower);
    if (a > 0 && b > 0)
    {
        // The law of cosines: the angle at the middle joint for a top-to-end distance x. With a =
        // b = 1, a distance of 1.732 gives 120 degrees and 1 gives 60, so closing from one to the
        // other turns the joint by 60. The clamp makes an unreachable goal a straight limb.
        const auto inner = [a, b](float x) { return PolyAcos(Clamp((a * a + b * b - x * x) / (2 * a * b), -1, 1)); };
        const float current = Length3(Position(global, end) - Position(global, top));
        const float wanted = Length3(Vector3(goal) - Position(global, top));
        // For a perfectly straight limb this is the zero vector, and the normalised turn below
        // becomes the identity: the joint stays straight.
        const float4 axis = NormalizeVector3(Cross3(upper, lower));
        xform& middleX = At(global, middle);
        middleX.q = NormalizeQuaternion(
            QuaternionMultiply(NormalizeQuaternion(AxisAngleQuaternion(axis, inner(current) - inner(wanted))), middleX.q));
        ChainGlobalToLocal(skeleton, global, local, middle, middle);
        NodeLocalToGlobal(skeleton, local, global, end, middle);
    }
    float4 arc;
    if (DefinedArc(Position(global, end) - Position(global, top), Vector3(goal) - Position(global, top), arc))
    {
        xform& topX = At(global, top);
        topX.q = NormalizeQuaternion(QuaternionMultiply(arc, topX.q));
        ChainGlobalToLocal(skeleton, global, local, top, top);
    }
    const float4 q = At(local, top).q;
    // At a weight of 0.5 only 1/16 of the old rotation returns; at 1 none does. AlignSign keeps
    // the blend on the shorter way round.
    const float back = PolyPow(1 - Clamp(weight, 0, 1), 4);
    At(local, top).q = NormalizeQuaternion(q + back * (AlignSign(before, q) - q));
}

void PullTowardHint(const Skeleton& skeleton, int32_t top, int32_t middle, int32_t end, const float4& hint,
                    SkeletonPose& local, SkeletonPose& global, float weight, float bendRatio)
{
    const float4 topT = Position(global, top);
    const float4 reach = Position(global, end) - topT;
    const float length = Length3(reach);
    if (!(length > 0))
        return;
    const float4 n = (1 / length) * reach;
    // Removes the part along the line from top to end. Both directions are then perpendicular to
    // that line, so the arc turns about it and the end stays in place.
    const auto across = [&n](const float4& v) { return v - Dot3(v, n) * n; };
    const float4 bent = across(Position(global, middle) - topT);
    const float4 wanted = across(Vector3(hint) - topT);
    const float bentLength = Length3(bent);
    if (!(bentLength > 0) || !(Length3(wanted) > 0))
        return;
    const float least = bendRatio * (Length3(Position(global, middle) - topT) +
                                     Length3(Position(global, end) - Position(global, middle)));
    if (!(bentLength > least))
        return;
    float4 arc;
    if (!DefinedArc(bent, wanted, arc))
        return;
    // Fades the hint in between least and twice least, so a nearly straight limb does not snap
    // round. For a length of 1 and a ratio of 0.05, a bend of 0.075 gets half the weight.
    const float share = (bentLength > 2 * least ? 1.0f : 1.0f - (2 * least - bentLength) / (2 * least - least)) * weight;
    xform& topX = At(global, top);
    topX.q = NormalizeQuaternion(QuaternionMultiply({share * arc.x, share * arc.y, share * arc.z, arc.w}, topX.q));
    ChainGlobalToLocal(skeleton, global, local, top, top);
}

// Needs the globals of the end's and the middle's parents to be current.
void SetGoalRotation(const Human& human, const float4& rotation, uint32_t goal, SkeletonPose& local,
                     SkeletonPose& global, SkeletonPose& scratch)
{
    LimbNodes limb;
    if (!LimbOf(human, goal, limb))
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    const int32_t endParent = skeleton.m_Node[static_cast<uint32_t>(limb.end)].m_ParentId;
    const float4 parentRotation = endParent < 0 ? QuaternionIdentity() : At(global, endParent).q;
    At(local, limb.end).q = NormalizeQuaternion(QuaternionMultiply(Conjugate(parentRotation), rotation));

    const int32_t axesId = skeleton.m_Node[static_cast<uint32_t>(limb.end)].m_AxesId;
    const int32_t middleAxesId = skeleton.m_Node[static_cast<uint32_t>(limb.middle)].m_AxesId;
    if (axesId < 0 || middleAxesId < 0)
    {
        NodeLocalToGlobal(skeleton, local, global, limb.end, limb.end);
        return;
    }
    const Axes& endAxes = skeleton.m_AxesArray[static_cast<uint32_t>(axesId)];
    const float4 inAxes = NormalizeQuaternion(QuaternionMultiply(
        QuaternionMultiply(Conjugate(endAxes.m_PreQ), At(local, limb.end).q), endAxes.m_PostQ));
    // The tangent of half the roll about the axes frame's X.
    const float twist = TangentForm(inAxes).x;
    const float degrees = 2 * PolyAtan(twist) * kDegreesPerRadian;
    if (!((degrees < 0 ? -degrees : degrees) >= kTwistStopDegrees))
    {
        NodeLocalToGlobal(skeleton, local, global, limb.end, limb.end);
        return;
    }
    // One step: the end's roll about the middle bone's own axis (which keeps the end where it is),
    // then the end's global rotation restored.
    const Axes& middleAxes = skeleton.m_AxesArray[static_cast<uint32_t>(middleAxesId)];
    const int32_t middleParent = skeleton.m_Node[static_cast<uint32_t>(limb.middle)].m_ParentId;
    const float4 middleParentRotation = middleParent < 0 ? QuaternionIdentity() : At(global, middleParent).q;
    // With an identity here, the walk in scratch gives rotations relative to the middle bone's
    // parent. The goal rotation is brought into that same space below, so the end's new local
    // rotation cancels the roll just given to the middle.
    if (middleParent >= 0)
        At(scratch, middleParent).q = QuaternionIdentity();
    xform& middleLocal = At(local, limb.middle);
    const float4 before = middleLocal.q;
    const float4 roll = NormalizeQuaternion({twist, 0, 0, 1});
    middleLocal.q = NormalizeQuaternion(QuaternionMultiply(
        QuaternionMultiply(QuaternionMultiply(middleLocal.q, middleAxes.m_PostQ), roll), Conjugate(middleAxes.m_PostQ)));
    AlignBoneAxis(skeleton, before, middleLocal.q, limb.middle, middleLocal.q);
    NodeRotationLocalToGlobal(skeleton, local, scratch, limb.end, limb.middle);
    At(scratch, limb.end).q = NormalizeQuaternion(QuaternionMultiply(Conjugate(middleParentRotation), rotation));
    ChainRotationGlobalToLocal(skeleton, scratch, local, limb.end, limb.end);
    NodeLocalToGlobal(skeleton, local, global, limb.end, limb.middle);
}

void SolveHumanIK(const Human& human, const HumanPose& pose, SkeletonPose& local, SkeletonPose& global,
                  SkeletonPose& scratch)
{
    if (!IsUsableHuman(human))
        return;
    const Skeleton& skeleton = *human.m_Skeleton;
    SolveLookAt(human, pose, local, global);
    const int32_t hips = HumanNode(human, B::kHips);
    if (hips < 0)
        return;
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        LimbNodes limb;
        if (!LimbOf(human, g, limb))
            continue;
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (goal.m_WeightT > 0)
        {
            NodeLocalToGlobal(skeleton, local, global, limb.end, hips);
            const float t = Clamp(goal.m_WeightT, 0, 1);
            const float4 endT = Position(global, limb.end);
            // A partial weight moves the target only part of the way from the current end, so a
            // weight near 0 barely disturbs the limb.
            const float4 target = endT + t * Vector3(goal.m_X.t - endT);
            const float stretch = t * (g < uint32_t(HumanGoalIndex::kLeftHand) ? human.m_LegStretch : human.m_ArmStretch);
            StretchLimb(skeleton, limb.top, limb.middle, limb.end, target, stretch, local, global);
            NodeLocalToGlobal(skeleton, local, global, limb.end, limb.top);
            SolveTwoBoneLimb(skeleton, limb.top, limb.middle, limb.end, target, local, global, t);
        }
        if (goal.m_HintWeightT > 0)
        {
            NodeLocalToGlobal(skeleton, local, global, limb.end, limb.top);
            PullTowardHint(skeleton, limb.top, limb.middle, limb.end, goal.m_HintT, local, global,
                           goal.m_HintWeightT < 1 ? goal.m_HintWeightT : 1.0f, kHintBendRatio);
        }
    }
    for (uint32_t g = 0; g < kGoalCount; ++g)
    {
        LimbNodes limb;
        const HumanGoal& goal = pose.m_GoalArray[g];
        if (!(goal.m_WeightR > 0) || !LimbOf(human, g, limb))
            continue;
        // Starts at the hips because the limb solves above leave globals stale.
        NodeLocalToGlobal(skeleton, local, global, limb.end, hips);
        float4 frame = BoneToAxesFrame(human, limb.end, At(global, limb.end).q);
        const float r = goal.m_WeightR < 1 ? goal.m_WeightR : 1.0f;
        // The goal rotation is stored in the end bone's axes frame, so the blend happens there and
        // the result is converted back to a bone rotation.
        frame = NormalizeQuaternion(frame + r * (AlignSign(goal.m_X.q, frame) - frame));
        SetGoalRotation(human, AxesFrameToBone(human, limb.end, frame), g, local, global, scratch);
    }
}
} // namespace kinetra
