/*
 * Turns a system's particles into camera-dependent quads, four particles at a time, through
 * templates specialised by quad kind, rotation kind and pivot choice. A choice is made once per
 * job and mapped to a function pointer; that function prepares the per-call axes, then loops over
 * groups: fetch, sines and cosines, per-lane build, store. Billboard kinds split the build in two,
 * since BuildLane leaves just a centre, basis and extents, and PlaceBillboards makes the corners
 * from them for four lanes together. The other kinds finish their corners inside BuildLane. The
 * store must come last, because it reads the corners and normal axes those steps leave in the
 * lanes.
 */
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"

#include "Modules/ParticleSystem/ParticleSinCos.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleLanes4.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadGroup.h"
#include "Modules/ParticleSystem/ParticleSystemParticles.h"
#include "Modules/ParticleSystem/TwistAngle.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
using namespace ParticleQuadGroupDetail;

// 1 / (2 pi). ParticleSinCos4 is fed turns, not radians, so a rotation of pi / 2 goes in as 0.25.
constexpr float kTurnsPerRadian = 0.15915494f;
constexpr float kQuarterPi = 0.78539816f;
constexpr size_t kStackStagingBytes = 1984;

// Per-call state: the roll, the bias and the axes every particle of the call shares.
struct QuadCall
{
    // Both references point into the job, so a QuadCall must not outlive the job it was prepared
    // from.
    const ParticleRenderParams& params;
    const ParticleRendererSettingsCopy& settings;
    float bias = 0.0f;
    float roll = 0.0f;
    Vector3f xs, ys, zs; // AxesQuad's basis, scaled by S
    Vector3f cameraXs, cameraYs, cameraZs; // the camera axes scaled by S
    Matrix3x3f cameraInverse; // stretched quads
    Matrix3x3f mp3;
};

// Scales per world component, not along the vector: with s = (2, 1, 1) the axis (0, 1, 0) keeps
// its length while (1, 0, 0) doubles. The Facing and Velocity bases differ here, as they multiply
// a whole axis by one component of the scale.
Vector3f ScaleBy(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(v.x * s.x, v.y * s.y, v.z * s.z);
}

// Cinv: the camera axes' matrix inverted after dividing by one common scale.
Matrix3x3f InvertCameraAxes(const ParticleRenderParams& params)
{
    Matrix3x3f m;
    m.SetColumn(0, params.cameraRight);
    m.SetColumn(1, params.cameraUp);
    m.SetColumn(2, params.cameraBack);
    // Mean squared length of the three axes. The zero matrix is the result both when this is
    // almost zero and when the inversion fails, so a stretched quad then gets a view-space centre
    // of zero instead of infinities.
    const float mean = (SqrMagnitude(params.cameraRight) + SqrMagnitude(params.cameraUp) + SqrMagnitude(params.cameraBack)) / 3.0f;
    Matrix3x3f zero;
    for (int i = 0; i < 9; ++i)
        zero[i] = 0.0f;
    if (mean < 1e-30f)
        return zero;
    // About one over the axes' typical length, so the inversion works on values near 1 whatever
    // the camera's scale.
    const float k = ReciprocalSqrtEstimate(mean) * 1.0019569f;
    for (int i = 0; i < 9; ++i)
        m[i] *= k;
    if (!m.Invert())
        return zero;
    // inverse(k M) is inverse(M) / k, so multiplying by the same k again gives inverse(M). For
    // axes of length 2, k is about 0.5: the scaled axes have length 1, and so does their inverse,
    // which this step brings to 0.5. The estimate need not be exact, because k cancels.
    for (int i = 0; i < 9; ++i)
        m[i] *= k;
    return m;
}

// Axes, Facing and Velocity quads: billboards turned by the particle's rotations in their basis.
constexpr bool IsBillboardKind(ParticleQuadKind kind)
{
    return kind == ParticleQuadKind::Axes || kind == ParticleQuadKind::Facing || kind == ParticleQuadKind::Velocity;
}

// Works out once what does not vary between particles. The basis in xs, ys, zs is used as it
// stands by Axes quads; Facing and Velocity replace it per particle in BuildLane, and the
// remaining kinds use the scaled camera axes instead.
template <ParticleQuadKind Kind> QuadCall PrepareCall(const ParticleGeometryJobData& job)
{
    const ParticleRenderParams& params = job.params;
    QuadCall call{params, job.settings, 0.0f, 0.0f, {}, {}, {}, {}, {}, {}, {}, {}};
    // Zero outside the shadow-caster pass, which makes the bias term in BuildLane vanish.
    call.bias = params.Has(ParticleRenderFlags::kShadowCasterPass) ? job.settings.shadowBias : 0.0f;
    constexpr bool billboard = IsBillboardKind(Kind);
    // With roll disallowed, the camera's twist about z is added to every particle's z rotation in
    // TurnGroup. World, Local and Velocity alignments take no roll, and neither do the stretched,
    // horizontal and vertical kinds.
    if (billboard && !job.settings.allowRoll &&
        (job.settings.alignment == ParticleRenderAlignment::View || job.settings.alignment == ParticleRenderAlignment::Facing))
        call.roll = TwistAngleAboutZ(params.cameraRotation).x;
    // The three axes without the translation, for turning directions such as velocities; positions
    // go through the full particleToWorld.
    for (int c = 0; c < 3; ++c)
        call.mp3.SetColumn(c, params.particleToWorld.GetAxis(c));
    Vector3f scale = params.emitterScale;
    Vector3f x = params.cameraRight, y = params.cameraUp, z = params.cameraBack;
    // Any alignment other than World or Local keeps the camera axes set above. That includes
    // Facing in a shadow-caster pass, which ChooseParticleQuadWriter sends here as Axes.
    if (Kind == ParticleQuadKind::Axes && job.settings.alignment == ParticleRenderAlignment::World)
    {
        x = Vector3f(1.0f, 0.0f, 0.0f), y = Vector3f(0.0f, 1.0f, 0.0f), z = Vector3f(0.0f, 0.0f, 1.0f);
    }
    else if (Kind == ParticleQuadKind::Axes && job.settings.alignment == ParticleRenderAlignment::Local)
    {
        if (params.Has(ParticleRenderFlags::kLocalAlignmentUsesMp))
        {
            x = params.particleToWorld.GetAxis(0), y = params.particleToWorld.GetAxis(1), z = params.particleToWorld.GetAxis(2);
            // In this branch the axes of particleToWorld are taken at their own length, and
            // emitterScale is not applied to them.
            scale = Vector3f(1.0f, 1.0f, 1.0f);
        }
        else
        {
            // The columns of the rotation matrix of q, which must have unit length for them to be
            // unit axes. A quarter turn about z, q = (0, 0, 0.7071, 0.7071), gives x = (0, 1, 0)
            // and y = (-1, 0, 0).
            const Quaternionf& q = params.systemRotation;
            x = Vector3f(1 - 2 * q.y * q.y - 2 * q.z * q.z, 2 * q.x * q.y + 2 * q.w * q.z, 2 * q.x * q.z - 2 * q.w * q.y);
            y = Vector3f(2 * q.x * q.y - 2 * q.w * q.z, 1 - 2 * q.x * q.x - 2 * q.z * q.z, 2 * q.y * q.z + 2 * q.w * q.x);
            z = Vector3f(2 * q.x * q.z + 2 * q.w * q.y, 2 * q.y * q.z - 2 * q.w * q.x, 1 - 2 * q.x * q.x - 2 * q.y * q.y);
        }
    }
    call.xs = ScaleBy(x, scale), call.ys = ScaleBy(y, scale), call.zs = ScaleBy(z, scale);
    call.cameraXs = ScaleBy(params.cameraRight, params.emitterScale);
    call.cameraYs = ScaleBy(params.cameraUp, params.emitterScale);
    call.cameraZs = ScaleBy(params.cameraBack, params.emitterScale);
    if (Kind == ParticleQuadKind::Stretched)
        call.cameraInverse = InvertCameraAxes(params);
    return call;
}

// The sines and cosines a group's quads turn by, four lanes at once: for the billboard kinds the
// z (with the roll), x and y rotations; for horizontal and vertical quads the corner angle and the
// pivot's turn.
struct GroupAngles
{
    // TurnGroup leaves second and third unset where the variant has no use for them: both for
    // RotationZ billboards and stretched quads, third for horizontal and vertical quads, and
    // second too when those have no pivot. A reader must test the same template arguments before
    // loading them.
    ParticleSinCos4Result first, second, third;
};

ParticleSinCosResult LaneOf(const ParticleSinCos4Result& angles, int lane)
{
    return ParticleSinCosResult{angles.sine[lane], angles.cosine[lane]};
}

// Stretched quads match neither branch and get the angles back unset, since they take their
// direction from the velocity and ignore the particle's rotation.
template <ParticleQuadKind Kind, ParticleRotationKind Rotation, ParticlePivotKind Pivot>
GroupAngles TurnGroup(const QuadCall& call, const QuadLane (&lanes)[4])
{
    GroupAngles angles;
    float turns[4];
    if constexpr (IsBillboardKind(Kind))
    {
        for (int lane = 0; lane < 4; ++lane)
            turns[lane] = (lanes[lane].rotationZ + call.roll) * kTurnsPerRadian;
        angles.first = ParticleSinCos4(turns);
        if constexpr (Rotation == ParticleRotationKind::Rotation3D)
        {
            for (int lane = 0; lane < 4; ++lane)
                turns[lane] = lanes[lane].rotationX * kTurnsPerRadian;
            angles.second = ParticleSinCos4(turns);
            for (int lane = 0; lane < 4; ++lane)
                turns[lane] = lanes[lane].rotationY * kTurnsPerRadian;
            angles.third = ParticleSinCos4(turns);
        }
    }
    else if constexpr (Kind == ParticleQuadKind::Horizontal || Kind == ParticleQuadKind::Vertical)
    {
        // The extra eighth of a turn points the first corner at a diagonal, so an unrotated quad
        // has its corners, not its edge midpoints, at the computed positions. The pivot below
        // turns by the plain rotation, hence its separate set of angles.
        for (int lane = 0; lane < 4; ++lane)
            turns[lane] = (lanes[lane].rotationZ + kQuarterPi) * kTurnsPerRadian;
        angles.first = ParticleSinCos4(turns);
        if constexpr (Pivot == ParticlePivotKind::Pivot)
        {
            for (int lane = 0; lane < 4; ++lane)
                turns[lane] = lanes[lane].rotationZ * kTurnsPerRadian;
            angles.second = ParticleSinCos4(turns);
        }
    }
    return angles;
}

// What a billboard lane's corners are placed from.
struct BillboardLane
{
    Vector3f center;
    Vector3f basis[3];
    Vector3f offset;
    float halfX, halfY;
    float offsetMoves; // 1 where the pivot offset moves the origin, else 0
};

// e = Ry(-ry) Rx(-rx) Rz(-rz) d on each lane (Rz alone for RotationZ).
template <ParticleRotationKind Rotation>
Vector3Lanes4 RotateLanes(const Vector3Lanes4& d, const GroupAngles& angles)
{
    // Positive angles turn clockwise in the x-y plane: at 90 degrees (1, 0, 0) becomes (0, -1, 0).
    // The order z, then x, then y matters because rotations do not commute, and second and third
    // must hold x and y in that order, as TurnGroup stores them.
    const Lanes4 zc = Lanes4::Load(angles.first.cosine), zs = Lanes4::Load(angles.first.sine);
    const Vector3Lanes4 e{zc * d.x + zs * d.y, -zs * d.x + zc * d.y, d.z};
    if constexpr (Rotation == ParticleRotationKind::RotationZ)
        return e;
    const Lanes4 xc = Lanes4::Load(angles.second.cosine), xs = Lanes4::Load(angles.second.sine);
    const Lanes4 yc = Lanes4::Load(angles.third.cosine), ys = Lanes4::Load(angles.third.sine);
    const Vector3Lanes4 f{e.x, xc * e.y + xs * e.z, -xs * e.y + xc * e.z};
    return {yc * f.x - ys * f.z, f.y, ys * f.x + yc * f.z};
}

// The corners and normal axes of a group of billboards: the rotated, world-space offsets of the
// pivot and of each half extent once, then their sums (the corners differ only by the signs of the
// half extents).
template <ParticleRotationKind Rotation>
void PlaceBillboards(const BillboardLane (&billboards)[4], const GroupAngles& angles, QuadLane (&lanes)[4])
{
    // Gathered value by value: a wide load of values just stored one by one would wait for the stores.
    const BillboardLane &b0 = billboards[0], &b1 = billboards[1], &b2 = billboards[2], &b3 = billboards[3];
    auto gather = [&](float BillboardLane::*field) { return Lanes4::Set(b0.*field, b1.*field, b2.*field, b3.*field); };
    auto gatherVector = [&](Vector3f BillboardLane::*field) {
        return Vector3Lanes4::Set(b0.*field, b1.*field, b2.*field, b3.*field);
    };
    const Vector3Lanes4 xb = Vector3Lanes4::Set(b0.basis[0], b1.basis[0], b2.basis[0], b3.basis[0]);
    const Vector3Lanes4 yb = Vector3Lanes4::Set(b0.basis[1], b1.basis[1], b2.basis[1], b3.basis[1]);
    const Vector3Lanes4 zb = Vector3Lanes4::Set(b0.basis[2], b1.basis[2], b2.basis[2], b3.basis[2]);
    // Rotates an offset in quad space, then expresses it in each lane's own basis. The mapping is
    // linear, which is why the pivot and the two half extents can be placed separately and added
    // afterwards.
    auto place = [&](const Vector3Lanes4& offset) {
        const Vector3Lanes4 e = RotateLanes<Rotation>(offset, angles);
        return xb * e.x + yb * e.y + zb * e.z;
    };
    const Lanes4 zero = Lanes4::Splat(0.0f);
    const Vector3Lanes4 center = gatherVector(&BillboardLane::center);
    const Vector3Lanes4 moved = center + place(gatherVector(&BillboardLane::offset));
    const Lanes4 moves = gather(&BillboardLane::offsetMoves);
    // Lanes whose flag is 0 keep their centre untouched; the others start from the centre moved by
    // the rotated pivot.
    const Vector3Lanes4 origin{Lanes4::SelectAbove(moves, 0.5f, moved.x, center.x),
                               Lanes4::SelectAbove(moves, 0.5f, moved.y, center.y),
                               Lanes4::SelectAbove(moves, 0.5f, moved.z, center.z)};
    const Vector3Lanes4 across = place(Vector3Lanes4{gather(&BillboardLane::halfX), zero, zero});
    const Vector3Lanes4 up = place(Vector3Lanes4{zero, gather(&BillboardLane::halfY), zero});
    // Indexed by corner, component, lane. Unrotated with halfX = 1 and halfY = 0.5, the corners
    // lie at (-1, 0.5), (1, 0.5), (1, -0.5) and (-1, -0.5) in the basis: a walk around the edge,
    // which the triangles c0 c1 c2 and c0 c2 c3 depend on.
    float corners[4][3][4];
    (origin - across + up).Store(corners[0]);
    (origin + across + up).Store(corners[1]);
    (origin + across - up).Store(corners[2]);
    (origin - across - up).Store(corners[3]);
    for (int lane = 0; lane < 4; ++lane)
    {
        QuadLane& l = lanes[lane];
        for (int corner = 0; corner < 4; ++corner)
            l.corners[corner] = Vector3f(corners[corner][0][lane], corners[corner][1][lane], corners[corner][2][lane]);
        // Measured from the particle's centre, not from the moved origin, so a pivot changes these
        // axes as well as the corners. The centre was set by BuildLane, which must have run for
        // all four lanes first.
        l.normalAxis0 = l.corners[0] - l.center;
        l.normalAxis1 = l.corners[1] - l.center;
    }
}

// Sizes, pivot, sprite and size limits are handled alike for all kinds, then the kind's branch
// places the quad. Billboard kinds fill billboards[index] and leave the lane's corners and normal
// axes for PlaceBillboards; the others write them here and never touch billboards.
template <ParticleQuadKind Kind, ParticleRotationKind Rotation, ParticlePivotKind Pivot>
void BuildLane(const QuadCall& call, const ParticleTextureSheetView& sheet, const GroupAngles& angles, int index,
               QuadLane& lane, BillboardLane (&billboards)[4])
{
    const ParticleRenderParams& params = call.params;
    const ParticleRendererSettingsCopy& settings = call.settings;
    constexpr bool pivot = Pivot == ParticlePivotKind::Pivot;
    float sx = lane.sizeX, sy = lane.sizeY;
    const Vector3f& S = params.emitterScale;
    // The bias grows with the particle's own width, read before any sprite scaling, and pushes the
    // centre along cameraBack.
    lane.center = params.particleToWorld.MultiplyPoint3(lane.position) + params.cameraBack * (call.bias * sx);
    float ox = 0.0f, oy = 0.0f, oz = 0.0f;
    // Uses the sizes before sprite scaling and before the size limits, so a quad shrunk by the
    // limits keeps its full pivot offset. There is no z size; the width stands in for it.
    if (pivot)
        ox = settings.pivot.x * sx, oy = settings.pivot.y * sy, oz = settings.pivot.z * sx;
    // A spriteCount of zero has to be excluded, because spriteCount - 1 would wrap to the largest
    // uint32_t and the clamp would let any index through.
    if (sheet.spriteMode && params.Has(ParticleRenderFlags::kTextureSheetActive) && sheet.spriteCount != 0)
    {
        // Clamped at both ends: with frameCount 4 and four sprites, frame 0.6 gives floor(2.4) =
        // 2, and frame 1.0 gives 4, held to 3. Within this block the name index hides the lane
        // index of the parameter list.
        const uint32_t index = std::min(static_cast<uint32_t>(std::max(std::floor(static_cast<float>(params.frameCount) * lane.frame), 0.0f)),
                                        sheet.spriteCount - 1);
        const ParticleSpriteRecord& sprite = sheet.sprites[index];
        sx *= sprite.scaleX, sy *= sprite.scaleY;
        // Stretched quads read settings.pivot directly further down and never look at ox or oy, so
        // a sprite's pivot has no effect on them.
        if (Kind != ParticleQuadKind::Stretched)
            ox += sx * sprite.pivotX, oy += sy * sprite.pivotY;
    }
    // Taken from the untransformed particle position, so depthRow has to map particle space
    // straight to depth.
    const float depth = params.depthRow.x * lane.position.x + params.depthRow.y * lane.position.y +
                        params.depthRow.z * lane.position.z + params.depthRow.w;
    const float minLimit = params.minSlope * depth + params.minOffset;
    const float maxLimit = params.maxSlope * depth + params.maxOffset;
    // The floor keeps the division below finite for a particle of size zero, whose half extents
    // still come out as 0.
    const float larger = std::max(std::max(sx, sy), 1e-6f);
    // The limits act on the larger side and both sides share one factor, which keeps the aspect
    // ratio. For sizes 2 x 1 with minLimit 0 and maxLimit 1, half drops from 1 to 0.5, factor is
    // 0.25 and the half extents are 0.5 and 0.25. A negative minLimit collapses the quad; a
    // negative maxLimit means no upper limit.
    float half = minLimit >= 0.0f ? std::max(larger, minLimit) * 0.5f : 0.0f;
    if (maxLimit >= 0.0f)
        half = std::min(half, maxLimit * 0.5f);
    const float factor = half / larger;
    float hx = sx * factor, hy = sy * factor;
    // Written as a negated comparison so that a NaN age collapses the quad too. The particle still
    // yields its four vertices, with no area, so the vertex count does not depend on age.
    if (!(lane.age < 100.0f))
        hx = hy = 0.0f;

    if constexpr (IsBillboardKind(Kind))
    {
        Vector3f xb = call.xs, yb = call.ys, zb = call.zs;
        if constexpr (Kind == ParticleQuadKind::Facing)
        {
            // With cameraUp = (0, 1, 0) and dir = (0, 0, 1), right is (1, 0, 0) and up is (0, 1,
            // 0). The fallbacks cover a particle at the camera position and a view direction
            // parallel to cameraUp, where the cross product vanishes.
            const Vector3f dir = NormalizeOr(lane.center - params.cameraPosition, Vector3f(0.0f, 0.0f, 1.0f));
            const Vector3f right = NormalizeOr(Cross(params.cameraUp, dir), Vector3f(1.0f, 0.0f, 0.0f));
            const Vector3f up = Cross(dir, right);
            xb = right * S.x, yb = up * S.y, zb = dir * S.z;
        }
        else if constexpr (Kind == ParticleQuadKind::Velocity)
        {
            // (-u.y, u.x, 0) is perpendicular to u in particle space and is zero when u runs along
            // z, where the fallback steps in. For u = (1, 0, 0) and an identity mp3, right is (0,
            // 1, 0) and up is (0, 0, 1), so the quad's plane is perpendicular to the motion.
            const Vector3f u = NormalizeOr(lane.velocity, Vector3f(0.0f, 0.0f, 1.0f));
            const Vector3f right = NormalizeOr(call.mp3.MultiplyVector3(Vector3f(-u.y, u.x, 0.0f)), Vector3f(1.0f, 0.0f, 0.0f));
            const Vector3f forward = NormalizeOr(call.mp3.MultiplyVector3(u), Vector3f(0.0f, 0.0f, 1.0f));
            const Vector3f up = Cross(forward, right);
            xb = right * S.x, yb = up * S.y, zb = forward * S.z;
        }
        // The corners are placed for the four lanes at once (PlaceBillboards).
        BillboardLane& billboard = billboards[index];
        billboard.center = lane.center;
        billboard.basis[0] = xb, billboard.basis[1] = yb, billboard.basis[2] = zb;
        billboard.offset = Vector3f(ox, oy, oz);
        billboard.halfX = hx, billboard.halfY = hy;
        // Without the pivot variant oz stays 0, so testing ox and oy is enough; they can still be
        // nonzero there through a sprite's pivot.
        billboard.offsetMoves = pivot || ox != 0.0f || oy != 0.0f ? 1.0f : 0.0f;
    }
    else if constexpr (Kind == ParticleQuadKind::Stretched)
    {
        // The particle's velocity in view coordinates, less a share of the camera's own motion.
        // From here until toWorld, everything is in view coordinates relative to the camera
        // position.
        const Vector3f w = params.viewRotation.MultiplyVector3(call.mp3.MultiplyVector3(lane.velocity)) -
                           params.cameraVelocity * (settings.cameraVelocityScale * S.x);
        const float w2 = SqrMagnitude(w);
        // One over the speed, or 0 at rest, so that w * il is the unit direction or nothing.
        const float il = w2 > 1e-30f ? ReciprocalSqrtEstimate(w2) * 1.0019569f : 0.0f;
        const Vector3f c = call.cameraInverse.MultiplyVector3(lane.center - params.cameraPosition);
        const Vector3f head = pivot ? c + w * (il * 2.0f * settings.pivot.y * S.y * sy) : c;
        // This multiplies w, not its direction, so the tail lies speed * velocityScale +
        // lengthScale * S.x * sy behind the head. At speed 4, velocityScale 0.1, lengthScale 2 and
        // S.x * sy = 0.5, length is 0.35 and the distance 1.4. The size limits do not shorten it,
        // since sy is unclamped; they act on the width through hx.
        const float length = settings.velocityScale + settings.lengthScale * S.x * sy * il;
        Vector3f tailView = head - w * length;
        Vector3f headView = head;
        // Both points are seen from the camera, so their cross product is perpendicular to the
        // streak on screen: head (0, 0, -5) and tail (-1, 0, -5) give (0, -5, 0), a vertical width
        // for a horizontal streak. If the streak points straight at the camera, or has no length,
        // the product vanishes and the width becomes 0.
        const Vector3f across = Cross(tailView, headView);
        const float n2 = across.x * across.x + across.y * across.y;
        const float in = n2 > 1e-30f ? ReciprocalSqrtNewton(n2) : 0.0f;
        const Vector3f q(hx * across.x * in, hx * across.y * in, 0.0f);
        // Done after q is known, so the sideways shift does not change the width direction.
        if (pivot)
        {
            headView += q * (2.0f * settings.pivot.x * S.x);
            tailView += q * (2.0f * settings.pivot.x * S.x);
        }
        // Undoes cameraInverse and therefore uses the unscaled camera axes. The width below goes
        // through the scaled ones, which is how emitterScale reaches it.
        auto toWorld = [&params](const Vector3f& v) {
            return params.cameraPosition + params.cameraRight * v.x + params.cameraUp * v.y + params.cameraBack * v.z;
        };
        const Vector3f headWorld = toWorld(headView);
        const Vector3f tailWorld = toWorld(tailView);
        const Vector3f qw = call.cameraXs * q.x + call.cameraYs * q.y;
        lane.corners[0] = headWorld + qw;
        lane.corners[1] = tailWorld + qw;
        lane.corners[2] = tailWorld - qw;
        lane.corners[3] = headWorld - qw;
        // Here the axes are the width and the head-to-tail vector, not two corner directions as
        // for the other kinds.
        lane.normalAxis0 = qw;
        lane.normalAxis1 = tailWorld - headWorld;
    }
    else
    {
        const ParticleSinCosResult theta = LaneOf(angles.first, index);
        const Vector3f& a = params.quadAxisA;
        const Vector3f& b = params.quadAxisB;
        // At rotation 0 the sine and cosine are both 0.7071, so a1 points to a * hx + b * hy and
        // a2 to b * hy - a * hx, each scaled by 0.7071. The other two corners are their negatives
        // about the origin.
        const Vector3f a1 = a * (theta.cosine * hx) + b * (theta.sine * hy);
        const Vector3f a2 = b * (theta.cosine * hy) - a * (theta.sine * hx);
        auto world = [&call](const Vector3f& t) { return call.cameraXs * t.x + call.cameraYs * t.y + call.cameraZs * t.z; };
        Vector3f origin = lane.center;
        if (pivot)
        {
            const ParticleSinCosResult r = LaneOf(angles.second, index);
            // At rotation 0 a horizontal quad's offset is (ox, oz, oy), with y and z exchanged,
            // while a vertical quad's is (ox, oy, oz).
            const Vector3f offset = Kind == ParticleQuadKind::Horizontal
                                        ? Vector3f(ox, r.cosine * oz - r.sine * oy, r.cosine * oy + r.sine * oz)
                                        : Vector3f(r.cosine * ox + r.sine * oy, -r.sine * ox + r.cosine * oy, oz);
            origin = origin + world(offset);
        }
        const Vector3f w1 = world(a1), w2 = world(a2);
        lane.corners[0] = origin + w1;
        lane.corners[1] = origin + w2;
        lane.corners[2] = origin - w1;
        lane.corners[3] = origin - w2;
        lane.normalAxis0 = w1;
        lane.normalAxis1 = w2;
    }
}
} // namespace

// An empty system returns before any staging is set up and leaves output where it was. Otherwise
// whole groups are written: five particles take two passes and 32 vertices, the last three lanes
// repeating the fifth particle, so the output buffer needs room for the rounded-up count.
template <ParticleQuadKind Kind, ParticleRotationKind Rotation, ParticlePivotKind Pivot>
void WriteParticleQuads(uint8_t*& output, const ParticleGeometryJobData& job, const ParticleSystemModules& /*modules*/,
                        const ParticleSystemParticles& particles, const ParticleJobScratch& scratch)
{
    const size_t count = particles.Count();
    if (count == 0)
        return;
    const QuadCall call = PrepareCall<Kind>(job);
    QuadGroupReads reads;
    reads.rotation3D = Rotation == ParticleRotationKind::Rotation3D;
    // These two kinds use the velocity in BuildLane; a kind that starts to use it must be added
    // here, or Fetch is not told to supply it.
    reads.velocity = Kind == ParticleQuadKind::Velocity || Kind == ParticleQuadKind::Stretched;
    QuadGroupWriter writer(job, particles, scratch, reads);
    alignas(16) uint8_t stackStaging[kStackStagingBytes];
    writer.AllocateStaging(stackStaging, sizeof(stackStaging));
    QuadLane lanes[4];
    for (size_t first = 0; first < count; first += 4)
    {
        writer.Fetch(first, lanes);
        const GroupAngles angles = TurnGroup<Kind, Rotation, Pivot>(call, lanes);
        BillboardLane billboards[4];
        for (int lane = 0; lane < 4; ++lane)
            BuildLane<Kind, Rotation, Pivot>(call, job.textureSheet, angles, lane, lanes[lane], billboards);
        // Needs all four lanes built, and must precede Write, since billboard lanes have no
        // corners of their own until now.
        if constexpr (IsBillboardKind(Kind))
            PlaceBillboards<Rotation>(billboards, angles, lanes);
        writer.Write(lanes, output);
    }
}

// The template's body lives in this source file, so other files can link just to the instances
// made here.
#define QUARN_PARTICLE_QUAD_WRITER(kind, rotation, pivot)                                                              \
    template void WriteParticleQuads<ParticleQuadKind::kind, ParticleRotationKind::rotation, ParticlePivotKind::pivot>( \
        uint8_t*&, const ParticleGeometryJobData&, const ParticleSystemModules&, const ParticleSystemParticles&,      \
        const ParticleJobScratch&);
// Stretched, horizontal and vertical quads come with RotationZ alone because they never use the x
// and y rotations. With the two pivot choices this makes 18 instances, the same set WriterFor can
// return.
#define QUARN_PARTICLE_QUAD_WRITERS(pivot)                                                                             \
    QUARN_PARTICLE_QUAD_WRITER(Stretched, RotationZ, pivot)                                                            \
    QUARN_PARTICLE_QUAD_WRITER(Horizontal, RotationZ, pivot)                                                           \
    QUARN_PARTICLE_QUAD_WRITER(Vertical, RotationZ, pivot)                                                             \
    QUARN_PARTICLE_QUAD_WRITER(Facing, Rotation3D, pivot)                                                              \
    QUARN_PARTICLE_QUAD_WRITER(Velocity, Rotation3D, pivot)                                                            \
    QUARN_PARTICLE_QUAD_WRITER(Axes, Rotation3D, pivot)                                                                \
    QUARN_PARTICLE_QUAD_WRITER(Facing, RotationZ, pivot)                                                               \
    QUARN_PARTICLE_QUAD_WRITER(Velocity, RotationZ, pivot)                                                             \
    QUARN_PARTICLE_QUAD_WRITER(Axes, RotationZ, pivot)
QUARN_PARTICLE_QUAD_WRITERS(Pivot)
QUARN_PARTICLE_QUAD_WRITERS(NoPivot)
#undef QUARN_PARTICLE_QUAD_WRITERS
#undef QUARN_PARTICLE_QUAD_WRITER

ParticleQuadWriterChoice ChooseParticleQuadWriter(const ParticleGeometryJobData& job, const ParticleSystemParticles& particles)
{
    ParticleQuadWriterChoice choice;
    const bool spriteSheet = job.textureSheet.spriteMode && job.params.Has(ParticleRenderFlags::kTextureSheetActive);
    // The sprite-sheet case matters for horizontal and vertical quads, which apply the offset,
    // sprite pivot included, in their pivot variant alone. As for the threshold, a pivot of
    // (0.003, 0, 0) has squared length 9e-6 and does not count, while (0.004, 0, 0) with 1.6e-5
    // does.
    choice.pivot = SqrMagnitude(job.settings.pivot) > 1e-5f || particles.usesSize3D || spriteSheet ? ParticlePivotKind::Pivot
                                                                                                   : ParticlePivotKind::NoPivot;
    // The early returns leave rotation at RotationZ, the one rotation kind these three have
    // instances for, even when the particles carry 3D rotation.
    switch (job.settings.renderMode)
    {
    case ParticleRenderMode::StretchedBillboard: choice.kind = ParticleQuadKind::Stretched; return choice;
    case ParticleRenderMode::HorizontalBillboard: choice.kind = ParticleQuadKind::Horizontal; return choice;
    case ParticleRenderMode::VerticalBillboard: choice.kind = ParticleQuadKind::Vertical; return choice;
    default: break;
    }
    if (job.settings.alignment == ParticleRenderAlignment::Velocity)
        choice.kind = ParticleQuadKind::Velocity;
    else if (job.settings.alignment == ParticleRenderAlignment::Facing && !job.params.Has(ParticleRenderFlags::kShadowCasterPass))
        choice.kind = ParticleQuadKind::Facing;
    else
        choice.kind = ParticleQuadKind::Axes;
    choice.rotation = particles.usesRotation3D ? ParticleRotationKind::Rotation3D : ParticleRotationKind::RotationZ;
    return choice;
}

namespace
{
// Maps run-time values to an instance. The requested rotation is ignored for the first three
// kinds, and Axes, like any value outside the enum, ends at the last return, so the result is
// never null.
template <ParticlePivotKind Pivot> ParticleQuadWriter WriterFor(ParticleQuadKind kind, ParticleRotationKind rotation)
{
    const bool threeD = rotation == ParticleRotationKind::Rotation3D;
    using R = ParticleRotationKind;
    using K = ParticleQuadKind;
    switch (kind)
    {
    case K::Stretched: return &WriteParticleQuads<K::Stretched, R::RotationZ, Pivot>;
    case K::Horizontal: return &WriteParticleQuads<K::Horizontal, R::RotationZ, Pivot>;
    case K::Vertical: return &WriteParticleQuads<K::Vertical, R::RotationZ, Pivot>;
    case K::Facing: return threeD ? &WriteParticleQuads<K::Facing, R::Rotation3D, Pivot> : &WriteParticleQuads<K::Facing, R::RotationZ, Pivot>;
    case K::Velocity:
        return threeD ? &WriteParticleQuads<K::Velocity, R::Rotation3D, Pivot> : &WriteParticleQuads<K::Velocity, R::RotationZ, Pivot>;
    case K::Axes: break;
    }
    return threeD ? &WriteParticleQuads<K::Axes, R::Rotation3D, Pivot> : &WriteParticleQuads<K::Axes, R::RotationZ, Pivot>;
}
} // namespace

ParticleQuadWriter GetParticleQuadWriter(const ParticleQuadWriterChoice& choice)
{
    // The pivot becomes a template argument here, which lets WriterFor list each kind and rotation
    // once for both variants.
    return choice.pivot == ParticlePivotKind::Pivot ? WriterFor<ParticlePivotKind::Pivot>(choice.kind, choice.rotation)
                                                    : WriterFor<ParticlePivotKind::NoPivot>(choice.kind, choice.rotation);
}
