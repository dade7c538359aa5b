/*
 * Corners takes one particle and the job's parameters to the four world-space corners of its quad,
 * and WriteDefaultVertices lays that quad out as vertex bytes. Corners first settles what the
 * kinds share: the biased centre, the pivot offset, the sprite scale and the limited half sizes.
 * Stretched and flat quads then build their corners and return early, while the other kinds pick
 * three axes and rotate four offsets into them. The functions keep no state between calls, but the
 * normals depend on the two axes Corners leaves in the quad. The caller passes the kind, which
 * must match the writer being compared.
 */
#pragma once
// A plain scalar statement of the billboard quad corners, one particle at a time, straight from the
// formulas: the reference the quad writer tests compare against and the peer of the quad benchmark.
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryJobData.h"
#include "Modules/ParticleSystem/ParticleSystemGeometryJob/ParticleQuadWriters.h"
#include "Modules/ParticleSystem/TwistAngle.h"
#include "Runtime/Math/FastReciprocal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace ParticleQuadReference
{
// The defaults give an unrotated unit quad at rest that still draws, since its age of 10 is below
// the 100 at which Corners collapses a quad.
struct Particle
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f velocity{0.0f, 0.0f, 0.0f};
    float rotationX = 0.0f, rotationY = 0.0f, rotationZ = 0.0f;
    float sizeX = 1.0f, sizeY = 1.0f;
    float age = 10.0f;
    float frame = 0.0f;
};

struct Quad
{
    // Includes the shadow bias but not the pivot, which moves only the corners.
    Vector3f center{0.0f, 0.0f, 0.0f};
    Vector3f corners[4];
    // Used for the normals alone, and their meaning depends on the kind: half width and
    // head-to-tail for stretched quads, two half diagonals for flat ones, otherwise the first two
    // corners seen from the centre with the pivot included.
    Vector3f axis0{0.0f, 0.0f, 0.0f}, axis1{0.0f, 0.0f, 0.0f};
};

inline Vector3f Unit(const Vector3f& v, const Vector3f& fallback)
{
    // The threshold is on the squared length, so vectors down to about 1e-15 are still normalized.
    // A zero vector takes the fallback instead of dividing by zero.
    const float length2 = Dot(v, v);
    return length2 > 1e-30f ? v / std::sqrt(length2) : fallback;
}
inline Vector3f Scaled(const Vector3f& v, const Vector3f& s)
{
    return Vector3f(v.x * s.x, v.y * s.y, v.z * s.z);
}
inline Vector3f Column(const Matrix4x4f& m, int c)
{
    return m.GetAxis(c);
}
inline Vector3f Linear(const Matrix4x4f& m, const Vector3f& v)
{
    return m.MultiplyVector3(v);
}

// Ry(-ry) Rx(-rx) Rz(-rz) d, as three plain rotations.
inline Vector3f Rotate(const Vector3f& d, float rx, float ry, float rz)
{
    // Each step feeds the next, so the order z, x, y matters. With rz a quarter turn, (1, 0, 0)
    // goes to (0, -1, 0): a positive angle turns clockwise in the xy plane.
    const Vector3f z(std::cos(rz) * d.x + std::sin(rz) * d.y, -std::sin(rz) * d.x + std::cos(rz) * d.y, d.z);
    const Vector3f x(z.x, std::cos(rx) * z.y + std::sin(rx) * z.z, -std::sin(rx) * z.y + std::cos(rx) * z.z);
    return Vector3f(std::cos(ry) * x.x - std::sin(ry) * x.z, x.y, std::sin(ry) * x.x + std::cos(ry) * x.z);
}

// The quad of one particle.
inline Quad Corners(ParticleQuadKind kind, bool rotation3D, const ParticleRenderParams& params,
                    const ParticleRendererSettingsCopy& settings, const ParticleTextureSheetView& sheet, const Particle& p)
{
    const Vector3f S = params.emitterScale;
    const bool shadow = params.Has(ParticleRenderFlags::kShadowCasterPass);
    const float bias = shadow ? settings.shadowBias : 0.0f;
    float sx = p.sizeX, sy = p.sizeY;
    Quad quad;
    quad.center = params.particleToWorld.MultiplyPoint3(p.position) + params.cameraBack * (bias * sx);
    // The renderer's pivot is taken from the sizes before the sprite scale below changes them, and
    // its z part scales with sx.
    float ox = settings.pivot.x * sx, oy = settings.pivot.y * sy, oz = settings.pivot.z * sx;
    if (sheet.spriteMode && params.Has(ParticleRenderFlags::kTextureSheetActive))
    {
        // A frame of 0.75 with two sprites gives floor(1.5), record 1. When frameCount equals the
        // number of records, frame must stay below 1 or the index runs past the last one.
        const ParticleSpriteRecord& sprite = sheet.sprites[static_cast<uint32_t>(std::floor(params.frameCount * p.frame))];
        sx *= sprite.scaleX, sy *= sprite.scaleY;
        if (kind != ParticleQuadKind::Stretched)
            ox += sx * sprite.pivotX, oy += sy * sprite.pivotY;
    }
    // Depth is negative in front of the camera, so the slopes have to be negative too for a limit
    // there to come out positive.
    const float z = params.depthRow.x * p.position.x + params.depthRow.y * p.position.y + params.depthRow.z * p.position.z +
                    params.depthRow.w;
    const float minL = params.minSlope * z + params.minOffset;
    const float maxL = params.maxSlope * z + params.maxOffset;
    // The larger side is measured against the limits and both half sizes scale by h / m, which
    // keeps the aspect. Sizes 1 and 2 with a minimum of 4 give m = 2, h = 2 and half sizes 1 and
    // 2. The 1e-6 floor avoids dividing by zero, a negative minimum leaves h at 0, and a negative
    // maximum means no upper limit.
    const float m = std::max({sx, sy, 1e-6f});
    float h = minL >= 0.0f ? std::max(m, minL) / 2.0f : 0.0f;
    if (maxL >= 0.0f)
        h = std::min(h, maxL / 2.0f);
    float hx = sx * h / m, hy = sy * h / m;
    if (p.age >= 100.0f)
        hx = hy = 0.0f;
    // Corners run top left, top right, bottom right, bottom left, the order the UV tables in
    // WriteDefaultVertices rely on.
    const Vector3f d[4] = {Vector3f(ox - hx, oy + hy, oz), Vector3f(ox + hx, oy + hy, oz), Vector3f(ox + hx, oy - hy, oz),
                           Vector3f(ox - hx, oy - hy, oz)};
    const Vector3f camX = Scaled(params.cameraRight, S), camY = Scaled(params.cameraUp, S), camZ = Scaled(params.cameraBack, S);

    if (kind == ParticleQuadKind::Stretched)
    {
        // Inverting the matrix of camera axes gives the map from world offsets to right, up and
        // back coordinates, in which the stretch is worked out.
        Matrix3x3f camera;
        camera.SetColumn(0, params.cameraRight);
        camera.SetColumn(1, params.cameraUp);
        camera.SetColumn(2, params.cameraBack);
        camera.Invert();
        Matrix3x3f view = params.viewRotation;
        const Vector3f w = view.MultiplyVector3(Linear(params.particleToWorld, p.velocity)) -
                           params.cameraVelocity * (settings.cameraVelocityScale * S.x);
        // The length comes from the reciprocal square root estimate alone, as the writers take it.
        const float il = Dot(w, w) > 1e-30f ? ReciprocalSqrtEstimate(Dot(w, w)) * 1.0019569f : 0.0f;
        const Vector3f c = camera.MultiplyVector3(quad.center - params.cameraPosition);
        Vector3f head = c + w * (il * 2.0f * settings.pivot.y * S.y * sy);
        // The length uses sy rather than the limited hy, so size limits and death take away a
        // stretched quad's width but not its length.
        Vector3f tail = head - w * (settings.velocityScale + settings.lengthScale * S.x * sy * il);
        // The cross product is normal to the plane through the eye and both ends, so its xy part
        // points across the streak on screen. It vanishes for a particle at rest or moving
        // straight along the line of sight, which leaves the quad without width.
        const Vector3f across = Cross(tail, head);
        const float n2 = across.x * across.x + across.y * across.y;
        const Vector3f n = n2 > 1e-30f ? Vector3f(across.x, across.y, 0.0f) / std::sqrt(n2) : Vector3f(0.0f, 0.0f, 0.0f);
        const Vector3f q = n * hx;
        head = head + q * (2.0f * settings.pivot.x * S.x);
        tail = tail + q * (2.0f * settings.pivot.x * S.x);
        auto world = [&params](const Vector3f& v) {
            return params.cameraPosition + params.cameraRight * v.x + params.cameraUp * v.y + params.cameraBack * v.z;
        };
        const Vector3f hw = world(head), tw = world(tail), qw = camX * q.x + camY * q.y;
        quad.corners[0] = hw + qw, quad.corners[1] = tw + qw, quad.corners[2] = tw - qw, quad.corners[3] = hw - qw;
        quad.axis0 = qw, quad.axis1 = tw - hw;
        return quad;
    }
    if (kind == ParticleQuadKind::Horizontal || kind == ParticleQuadKind::Vertical)
    {
        // The extra eighth of a turn makes a1 and a2 half diagonals, so the corners are plus and
        // minus each of them. Half sizes of 0.5 put a corner at 0.3536 along both axes.
        const float theta = p.rotationZ + 0.78539816f;
        const Vector3f a1 = params.quadAxisA * (std::cos(theta) * hx) + params.quadAxisB * (std::sin(theta) * hy);
        const Vector3f a2 = params.quadAxisB * (std::cos(theta) * hy) - params.quadAxisA * (std::sin(theta) * hx);
        auto world = [&](const Vector3f& t) { return camX * t.x + camY * t.y + camZ * t.z; };
        const float c = std::cos(p.rotationZ), s = std::sin(p.rotationZ);
        // At zero rotation a horizontal quad takes the pivot's y along the camera's back axis and
        // its z along up, while a vertical one keeps the pivot as it is.
        const Vector3f pivot = kind == ParticleQuadKind::Horizontal ? Vector3f(ox, c * oz - s * oy, c * oy + s * oz)
                                                                    : Vector3f(c * ox + s * oy, -s * ox + c * oy, oz);
        const Vector3f origin = quad.center + world(pivot);
        quad.corners[0] = origin + world(a1), quad.corners[1] = origin + world(a2);
        quad.corners[2] = origin - world(a1), quad.corners[3] = origin - world(a2);
        quad.axis0 = world(a1), quad.axis1 = world(a2);
        return quad;
    }
    // Camera axes stay in use for Axes quads whose alignment is neither World nor Local, which
    // includes facing particles in a shadow pass.
    Vector3f xb = camX, yb = camY, zb = camZ;
    if (kind == ParticleQuadKind::Axes && settings.alignment == ParticleRenderAlignment::World)
        xb = Scaled(Vector3f(1, 0, 0), S), yb = Scaled(Vector3f(0, 1, 0), S), zb = Scaled(Vector3f(0, 0, 1), S);
    if (kind == ParticleQuadKind::Axes && settings.alignment == ParticleRenderAlignment::Local)
        xb = Column(params.particleToWorld, 0), yb = Column(params.particleToWorld, 1), zb = Column(params.particleToWorld, 2);
    if (kind == ParticleQuadKind::Facing)
    {
        const Vector3f dir = Unit(quad.center - params.cameraPosition, Vector3f(0, 0, 1));
        const Vector3f right = Unit(Cross(params.cameraUp, dir), Vector3f(1, 0, 0));
        // Here z points away from the camera, opposite to camZ, so a positive pivot z pushes a
        // facing quad back but brings a view-aligned one nearer.
        xb = right * S.x, yb = Cross(dir, right) * S.y, zb = dir * S.z;
    }
    if (kind == ParticleQuadKind::Velocity)
    {
        const Vector3f u = Unit(p.velocity, Vector3f(0, 0, 1));
        // (-u.y, u.x, 0) is perpendicular to u. It is zero when u lies along z, and the x axis
        // then stands in.
        const Vector3f right = Unit(Linear(params.particleToWorld, Vector3f(-u.y, u.x, 0)), Vector3f(1, 0, 0));
        const Vector3f forward = Unit(Linear(params.particleToWorld, u), Vector3f(0, 0, 1));
        xb = right * S.x, yb = Cross(forward, right) * S.y, zb = forward * S.z;
    }
    float roll = 0.0f;
    // The test is on the alignment setting, not the kind, so a facing particle drawn as Axes in a
    // shadow pass also has the camera's roll compensated.
    if (!settings.allowRoll &&
        (settings.alignment == ParticleRenderAlignment::View || settings.alignment == ParticleRenderAlignment::Facing))
        roll = TwistAngleAboutZ(params.cameraRotation).x;
    for (int k = 0; k < 4; ++k)
    {
        const Vector3f e = rotation3D ? Rotate(d[k], p.rotationX, p.rotationY, p.rotationZ + roll)
                                      : Rotate(d[k], 0.0f, 0.0f, p.rotationZ + roll);
        quad.corners[k] = quad.center + xb * e.x + yb * e.y + zb * e.z;
    }
    quad.axis0 = quad.corners[0] - quad.center, quad.axis1 = quad.corners[1] - quad.center;
    return quad;
}

// The default 36-byte vertices of one quad: position, normal, colour, UV.
inline void WriteDefaultVertices(const Quad& quad, float normalBlend, ColorRGBA32 color, uint8_t*& out)
{
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    const Vector3f a = Unit(quad.axis0, Vector3f(1, 0, 0));
    const Vector3f b = Unit(quad.axis1, Vector3f(0, 1, 0));
    // A blend of 0 gives all four corners the face normal and a blend of 1 gives the outward
    // directions a, b, -a, -b. Values between are not normalized again.
    const Vector3f c = Cross(a, b) * (1.0f - normalBlend);
    const Vector3f normals[4] = {a * normalBlend + c, b * normalBlend + c, c - a * normalBlend, c - b * normalBlend};
    for (int k = 0; k < 4; ++k)
    {
        const float values[6] = {quad.corners[k].x, quad.corners[k].y, quad.corners[k].z, normals[k].x, normals[k].y, normals[k].z};
        std::memcpy(out, values, sizeof(values));
        std::memcpy(out + 24, &color, 4);
        const float uv[2] = {kU[k], kV[k]};
        std::memcpy(out + 28, uv, sizeof(uv));
        out += 36;
    }
}
} // namespace ParticleQuadReference
