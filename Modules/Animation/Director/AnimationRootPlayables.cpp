/*
 * Adjusts the root after the inputs' root motion pass has run, in three playables: one puts a
 * fixed offset in front of the root, one divides scale out of the motion, and one turns written
 * root values into a frame's delta or into a placed root. Each calls the base pass first, then
 * reads what it left in the shared result through RootValues. The last one carries a reference
 * transform from frame to frame, so its result depends on earlier calls.
 */
#include "Modules/Animation/Director/AnimationRootPlayables.h"

#include "Modules/Animation/Assets/AnimationClip.h"
#include "Modules/Animation/Bindings/ClipConstantBuild.h"
#include "Modules/Animation/kinetra/Avatar.h"
#include "Modules/Animation/kinetra/EvaluationRecords.h"
#include "Modules/Animation/kinetra/SkeletonPose.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Allocator/PagedBlocks.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Director/Core/PlayableGraph.h"

#include <cmath>

namespace AnimationRootPlayablesCpp
{
using kinetra::float4;

// The shared clip is never saved nor shown.
constexpr uint32_t kRootCurveClipHideFlags = 61;
// Scale components below this have no usable reciprocal.
constexpr float kZeroScale = 1e-9f;

// Created at the first request and then shared by all playables of this kind.
AnimationClip* s_SharedRootCurveClip = nullptr;

float4 Multiply(const float4& a, const float4& b)
{
    return kinetra::ComponentMultiply(a, b);
}

float4 Rotate(const float4& q, const float4& v)
{
    return kinetra::QuaternionRotate(q, float4{v.x, v.y, v.z, 0.0f});
}

float4 Reciprocal(const float4& s)
{
    // A zero stands in for the reciprocal of a vanishing scale, so that axis gives no movement
    // instead of an infinite one: scale 2 gives 0.5, scale 0 gives 0.
    const auto inverse = [](float v) { return std::fabs(v) < kZeroScale ? 0.0f : 1.0f / v; };
    return {inverse(s.x), inverse(s.y), inverse(s.z), 0.0f};
}

float4 Vector(const Vector4f& v)
{
    return {v.x, v.y, v.z, 0.0f};
}

float4 Rotation(const Quaternionf& q)
{
    return {q.x, q.y, q.z, q.w};
}

float HumanScale(const AnimationBindingContext& context)
{
    // A human context must come with an avatar that has its human data; other contexts use 1 and
    // need no avatar.
    return context.human ? context.avatar->m_Human.Get()->m_Scale : 1.0f;
}

// The root values of one pass: what the subtree wrote of the root position and rotation.
struct RootValues
{
    kinetra::ValueArray* values = nullptr;
    kinetra::ValueArrayMask* mask = nullptr;
    // An index of -1 means the root has no such binding. The written tests check it before
    // touching the mask; the accessors and write methods do not, so callers check first.
    int32_t position = -1;
    int32_t rotation = -1;

    bool PositionWritten() const { return position != -1 && mask->m_PositionValues[position]; }
    bool RotationWritten() const { return rotation != -1 && mask->m_QuaternionValues[rotation]; }
    float4& Position() const { return values->m_PositionValues[position]; }
    float4& Rotation() const { return values->m_QuaternionValues[rotation]; }
    void WritePosition(const float4& v) const
    {
        values->m_PositionValues[position] = v;
        // The mask is set with the value, so a root the inputs never wrote counts as written from
        // here on.
        mask->m_PositionValues[position] = true;
    }
    void WriteRotation(const float4& q) const
    {
        values->m_QuaternionValues[rotation] = q;
        mask->m_QuaternionValues[rotation] = true;
    }
};

bool ReadRootValues(const AnimationBindingContext& context, const AnimationPassOutput& output, RootValues& root)
{
    const kinetra::AnimationPassResult* result = output.result;
    // On failure root keeps its defaults. Success only means that the arrays exist: either index
    // may still be -1.
    if (result == nullptr || result->m_Values == nullptr || result->m_Mask == nullptr)
        return false;
    root.values = result->m_Values;
    root.mask = result->m_Mask;
    root.position = context.rootPositionIndex;
    root.rotation = context.rootRotationIndex;
    return true;
}

const TransformTRS* SceneRoot(const AnimationPassInput& input)
{
    // Null when the pass has no scene transforms or no root slot. The pointer leads into the
    // hierarchy itself, so it shows the scene's present local values.
    if (input.sceneTransforms == nullptr || input.rootTransformIndex < 0)
        return nullptr;
    return &input.sceneTransforms->localTRS[input.rootTransformIndex];
}

struct Matrix3
{
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
};

Matrix3 RotationScaleMatrix(const float4& q, const float4& s)
{
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    const float r[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)},
                           {2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)},
                           {2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)}};
    const float scale[3] = {s.x, s.y, s.z};
    Matrix3 out;
    // Scales the columns, which applies the scale before the rotation, as a local transform does.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = r[i][j] * scale[j];
    return out;
}

Matrix3 Product(const Matrix3& a, const Matrix3& b)
{
    Matrix3 out;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            out.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j];
    return out;
}

// A parent's mirrored scale flips the rotation components across the mirrored axes.
float4 MirrorRotation(const float4& q, const float4& s)
{
    // With a parent scale of (-1, 1, 1), y and z change sign and x stays. Two mirrored axes, as in
    // (-1, -1, 1), flip x and y and keep z. The sign bit is compared, so a negative zero counts as
    // negative.
    const auto differ = [](float a, float b) { return std::signbit(a) != std::signbit(b); };
    return {differ(s.y, s.z) ? -q.x : q.x, differ(s.x, s.z) ? -q.y : q.y, differ(s.x, s.y) ? -q.z : q.z, q.w};
}

// The world translation, rotation and lossy scale of slot.
void WorldTransform(const TransformHierarchy& hierarchy, int32_t slot, float4& t, float4& q, float4& s)
{
    const TransformTRS& own = hierarchy.localTRS[slot];
    t = Vector(own.position);
    q = Rotation(own.rotation);
    Matrix3 m = RotationScaleMatrix(q, Vector(own.scale));
    // Climbs from the slot to the top, applying each ancestor's scale, then rotation, then
    // position. A child at x = 1 under a parent at x = 10 with scale 2 lands at 10 + 2 * 1 = 12.
    // The matrix gathers rotation and scale together, because scales under rotated parents do not
    // simply multiply.
    for (int32_t b = hierarchy.parentSlot[slot]; b >= 0; b = hierarchy.parentSlot[b])
    {
        const TransformTRS& ancestor = hierarchy.localTRS[b];
        const float4 bs = Vector(ancestor.scale);
        const float4 bq = Rotation(ancestor.rotation);
        t = Vector(ancestor.position) + Rotate(bq, Multiply(bs, t));
        q = kinetra::QuaternionMultiply(bq, MirrorRotation(q, bs));
        m = Product(RotationScaleMatrix(bq, bs), m);
    }
    // Taking the world rotation back out leaves the scale on the diagonal; shear off the diagonal
    // is dropped. Unrotated scales 3 over 2 give 6.
    const Matrix3 unrotated = Product(RotationScaleMatrix(kinetra::Conjugate(q), float4{1, 1, 1, 0}), m);
    s = {unrotated.m[0][0], unrotated.m[1][1], unrotated.m[2][2], 0.0f};
}

void SetTimeReachesInputs(AnimationPlayable& playable)
{
    playable.SetPropagateSetTime(true);
}
} // namespace AnimationRootPlayablesCpp

using namespace AnimationRootPlayablesCpp;

// --- offset ---

AnimationOffsetPlayable::AnimationOffsetPlayable(PlayableGraph& graph) : AnimationPlayable(graph)
{
    SetTimeReachesInputs(*this);
}

AnimationOffsetPlayable* AnimationOffsetPlayable::Create(PlayableGraph& graph)
{
    AnimationOffsetPlayable* playable = NewPagedObject<AnimationOffsetPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

void AnimationOffsetPlayable::ProcessRootMotion(const AnimationBindingContext& context,
                                                const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPlayable::ProcessRootMotion(context, input, output);
    RootValues root;
    if (!ReadRootValues(context, output, root))
        return;
    // The value is rotated first and moved second. With offset (1, 0, 0) and no rotation, an input
    // of (0, 0, 2) becomes (1, 0, 2). An unwritten position counts as the origin, so the bare
    // offset is still written.
    if (root.position != -1)
        root.WritePosition(m_Position + Rotate(m_Rotation, root.PositionWritten() ? root.Position() : float4{}));
    // The offset multiplies from the left, so it turns the whole motion and not the root about its
    // own axes. An unwritten rotation counts as identity.
    if (root.rotation != -1)
        root.WriteRotation(kinetra::QuaternionMultiply(
            m_Rotation, root.RotationWritten() ? root.Rotation() : kinetra::QuaternionIdentity()));
}

// --- remove scale ---

AnimationRemoveScalePlayable::AnimationRemoveScalePlayable(PlayableGraph& graph) : AnimationPlayable(graph)
{
    SetTimeReachesInputs(*this);
}

AnimationRemoveScalePlayable* AnimationRemoveScalePlayable::Create(PlayableGraph& graph)
{
    AnimationRemoveScalePlayable* playable = NewPagedObject<AnimationRemoveScalePlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

void AnimationRemoveScalePlayable::ProcessRootMotion(const AnimationBindingContext& context,
                                                     const AnimationPassInput& input, AnimationPassOutput& output)
{
    AnimationPlayable::ProcessRootMotion(context, input, output);
    const float h = HumanScale(context);
    float4 k{h, h, h, h};
    if (!input.rootMotionWanted || output.result == nullptr)
        return;
    kinetra::MotionRecord* motion = output.result->m_Motion;
    // Motion passed on as values sits in the root position, which is divided by human scale times
    // scene scale. Otherwise it sits in the delta, which is divided by the human scale alone.
    if (input.motionToValues)
    {
        RootValues root;
        const TransformTRS* scene = SceneRoot(input);
        if (ReadRootValues(context, output, root) && root.PositionWritten() && scene != nullptr)
        {
            k = Multiply(k, Vector(scene->scale));
            // A zero factor is replaced by 1, leaving that axis as it was. With human scale 1 and
            // scene scale (2, 0, 1), position (4, 3, 5) becomes (2, 3, 5).
            const auto nonZero = [](float v) { return v == 0.0f ? 1.0f : v; };
            const float4& p = root.Position();
            root.Position() = {p.x / nonZero(k.x), p.y / nonZero(k.y), p.z / nonZero(k.z), p.w};
        }
    }
    else if (motion != nullptr)
    {
        const float4& t = motion->m_DeltaX.t;
        motion->m_DeltaX.t = {t.x / k.x, t.y / k.y, t.z / k.z, t.w};
    }
    // Cleared on both routes, even when no root position was there to divide.
    if (motion != nullptr)
        motion->m_PivotBlend = 0.0f;
}

// --- motion X to delta ---

AnimationMotionXToDeltaPlayable::AnimationMotionXToDeltaPlayable(PlayableGraph& graph) : AnimationPlayable(graph) {}

AnimationMotionXToDeltaPlayable* AnimationMotionXToDeltaPlayable::Create(PlayableGraph& graph)
{
    AnimationMotionXToDeltaPlayable* playable = NewPagedObject<AnimationMotionXToDeltaPlayable>(kMemDirector, graph);
    graph.AddPlayable(playable);
    return playable;
}

AnimationClip& AnimationMotionXToDeltaPlayable::GetSharedRootCurveClip()
{
    // The pointer is stored only after the clip has been built, so later calls return the finished
    // clip without repeating the work.
    if (s_SharedRootCurveClip != nullptr)
        return *s_SharedRootCurveClip;
    AnimationClip* clip = Object::Produce<AnimationClip>();
    clip->SetHideFlags(kRootCurveClipHideFlags);
    AnimationCurveTpl<Vector3f> position(kMemAnimation);
    position.m_Curve.push_back(KeyframeTpl<Vector3f>(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    position.m_Curve.push_back(KeyframeTpl<Vector3f>(1.0f, Vector3f(1.0f, 1.0f, 1.0f)));
    clip->AddPositionCurve(position, "");
    AnimationCurveTpl<Quaternionf> rotation(kMemAnimation);
    rotation.m_Curve.push_back(KeyframeTpl<Quaternionf>(0.0f, Quaternionf(0.0f, 0.0f, 0.0f, 1.0f)));
    rotation.m_Curve.push_back(KeyframeTpl<Quaternionf>(1.0f, Quaternionf(1.0f, 1.0f, 1.0f, 1.0f)));
    clip->AddRotationCurve(rotation, "");
    // The curves must all be in place before the clip is marked as modified and built.
    clip->ClipWasModified(true);
    EnsureClipBuilt(*clip);
    s_SharedRootCurveClip = clip;
    return *clip;
}

void AnimationMotionXToDeltaPlayable::CollectAnimationClips(dynamic_array<AnimationClip*>& clips)
{
    // Added whatever the inputs hold, so a position and a rotation curve are among the collected
    // clips even when the inputs bring none.
    clips.push_back(&GetSharedRootCurveClip());
    AnimationPlayable::CollectAnimationClips(clips);
}

void AnimationMotionXToDeltaPlayable::ProcessRootMotion(const AnimationBindingContext& context,
                                                        const AnimationPassInput& input, AnimationPassOutput& output)
{
    // The input is copied because it is const and only the base pass should see the changed flag:
    // motion then arrives as root values, which the rest of this method reads.
    AnimationPassInput values = input;
    values.motionToValues = true;
    AnimationPlayable::ProcessRootMotion(context, values, output);
    RootValues root;
    const TransformTRS* scene = SceneRoot(input);
    // Leaving here keeps the reference and its valid flag as the last complete pass left them.
    if (!ReadRootValues(context, output, root) || scene == nullptr)
        return;
    const bool p = root.PositionWritten();
    const bool q = root.RotationWritten();
    const float4 lt = Vector(scene->position);
    const float4 lq = Rotation(scene->rotation);
    const float4 ls = Vector(scene->scale);
    // A part that was not written falls back to the scene's local value. In absolute mode that
    // gives no change for the part, since the reference is the scene too.
    float4 c = p ? root.Position() : lt;
    float4 r = q ? root.Rotation() : lq;
    float4 m = ls;
    if (input.rootMotionWanted)
    {
        // Remembers whether the previous pass left a reference, before the flag is overwritten
        // below. In relative mode the first written frame therefore only stores its values and
        // yields no delta.
        bool usable = m_ReferenceValid;
        if (m_AbsoluteMotion)
        {
            // Absolute mode measures from where the scene root stands now, so it needs no earlier
            // frame.
            m_ReferencePosition = lt;
            m_ReferenceRotation = lq;
            m_ReferenceScale = ls;
            const int32_t parent = input.sceneTransforms->parentSlot[input.rootTransformIndex];
            // Under a parent, both the reference and the new values are taken to world space.
            // Converting only one side would put the parent's own transform into the delta. A root
            // in slot 0 keeps its local values.
            if (input.rootTransformIndex != 0 && parent >= 0)
            {
                float4 wt, wq, ws;
                WorldTransform(*input.sceneTransforms, parent, wt, wq, ws);
                m_ReferencePosition = wt + Rotate(wq, Multiply(ws, lt));
                m_ReferenceRotation = kinetra::QuaternionMultiply(wq, lq);
                m_ReferenceScale = Multiply(ls, ws);
                c = wt + Rotate(wq, Multiply(ws, c));
                r = kinetra::QuaternionMultiply(wq, r);
                m = Multiply(ls, ws);
            }
            usable = true;
        }
        // A frame that writes neither part breaks the chain, so in relative mode the next written
        // frame starts anew instead of measuring across the gap.
        m_ReferenceValid = p || q;
        kinetra::AnimationPassResult& result = *output.result;
        if (m_ReferenceValid && usable && result.m_Motion != nullptr)
        {
            const float h = HumanScale(context);
            const float4 inverse = Reciprocal(m_ReferenceScale);
            // Expresses the step in the reference's own frame: difference, reference rotation
            // undone, scale divided out. From x = 1 to x = 3 at scale 2 without rotation gives (3
            // - 1) * 0.5 = 1, which is then divided by the human scale.
            const float4 local = Multiply(Rotate(kinetra::Conjugate(m_ReferenceRotation), c - m_ReferencePosition), inverse);
            kinetra::MotionRecord& motion = *result.m_Motion;
            motion.m_RecomputePivot = input.avatarInput != nullptr ? input.avatarInput->m_DeltaTime : 0.0f;
            motion.m_DeltaX.t = (1.0f / h) * local;
            // The rotation that leads from the reference to the new value, so reference times
            // delta gives r again.
            motion.m_DeltaX.q = kinetra::QuaternionMultiply(kinetra::Conjugate(m_ReferenceRotation), r);
            motion.m_PivotBlend = 0.0f;
            result.m_RootMotion = true;
        }
        // This frame's values become the next frame's reference, and must be stored only after the
        // delta was taken from the old one.
        if (m_ReferenceValid)
        {
            m_ReferencePosition = c;
            m_ReferenceRotation = r;
            m_ReferenceScale = m;
        }
        return;
    }
    // Without root motion, absolute mode leaves the written root values as they stand, and with
    // nothing written there is nothing to place.
    if (m_AbsoluteMotion || !(p || q))
        return;
    // The first written frame fixes a placement that maps its values onto the scene root's present
    // transform. Scene x = 5 and first value 2 give a reference of 3: that frame writes 3 + 2 = 5,
    // and a later value of 4 writes 7, so the motion continues from where the root stood.
    if (!m_ReferenceValid)
    {
        m_ReferenceValid = true;
        const float4 inverse = Reciprocal(ls);
        const float4 k = p ? root.Position() : float4{};
        const float4 a = q ? kinetra::Conjugate(root.Rotation()) : kinetra::QuaternionIdentity();
        m_ReferenceRotation = kinetra::QuaternionMultiply(lq, a);
        // Gives 1 on each axis with a usable scale and 0 on one whose scale vanishes, where the
        // written values then have no effect.
        m_ReferenceScale = Multiply(ls, inverse);
        m_ReferencePosition = lt + Rotate(lq, Multiply(m_ReferenceScale, Rotate(a, -1.0f * k)));
    }
    // Only written parts are placed. Writing an untouched part would mark it as written and
    // override the scene's own value.
    if (p)
        root.WritePosition(m_ReferencePosition + Rotate(m_ReferenceRotation, Multiply(c, m_ReferenceScale)));
    if (q)
        root.WriteRotation(kinetra::QuaternionMultiply(m_ReferenceRotation, r));
}
