// The camera's matrices, pixel rect, validity and the conversions between screen, viewport and world.
#include "Runtime/Camera/Camera.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/ErrorMacros.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/FloatMath.h"
#include "Runtime/Math/MatrixInverse.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace CameraProjectionCpp
{
// Limit on the size of w before a perspective divide. At or below it the point has no usable
// finite position, so UnprojectWith returns false and the projection methods return a fixed
// fallback instead of huge or infinite coordinates.
constexpr float kSingularW = 1e-7f;
// Clip-space depth at which screen points are unprojected.
constexpr float kUnprojectDepth = 0.95f;

// Perspective matrix with the physical camera's gate fit and lens shift.
void BuildPhysicalProjection(Vector2f sensor, Vector2f shift, int32_t gateFit, float focal, float zNear, float zFar,
                             float aspect, Matrix4x4f& out)
{
    // The ratio of the view's aspect to the sensor's own. A 36 x 24 sensor drawn at 16:9 gives 24
    // * 1.778 / 36 = 1.185; above 1 the view is wider than the sensor.
    const float q = sensor.y * aspect / sensor.x;
    // With equal shapes there is nothing to fit, so the shift needs no rescaling and the sensor's
    // aspect is the view's.
    if (q == 1.0f)
        gateFit = kGateFitNone;
    // Fill and overscan choose opposite axes from the same ratio: at q = 1.185 fill fits the width
    // and overscan the height.
    bool horizontal = gateFit == kGateFitHorizontal;
    if (gateFit == kGateFitFill)
        horizontal = q > 1.0f;
    else if (gateFit == kGateFitOverscan)
        horizontal = q < 1.0f;
    if (horizontal)
    {
        // A horizontal fit keeps the sensor's full width, so the visible height is sensor.x /
        // aspect. For 36 x 24 at 16:9 that is 20.25; with a focal length of 50 the vertical angle
        // is 2 * atan(10.125 / 50), about 22.9 degrees.
        const float fov = 2.0f * std::atan(sensor.x / aspect * 0.5f / focal) * (180.0f / kPI);
        // The shift is a fraction of the sensor's height, but the visible height is sensor.y / q,
        // so the same physical shift is a larger fraction of it: 0.1 becomes 0.1185.
        shift.y *= q;
        out.SetPerspective(fov, aspect, zNear, zFar);
    }
    else
    {
        // Here the sensor's full height is visible: 24 with a focal length of 50 gives about 27
        // degrees. A vertical fit then shows q times the sensor's width, so the x shift shrinks by
        // q; with no fit the sensor's aspect replaces the view's and the picture is stretched to
        // the target.
        const float fov = 2.0f * std::atan(sensor.y * 0.5f / focal) * (180.0f / kPI);
        if (gateFit == kGateFitVertical)
            shift.x /= q;
        else if (gateFit == kGateFitNone)
            aspect = sensor.x / sensor.y;
        out.SetPerspective(fov, aspect, zNear, zFar);
    }
    // Column 2 is multiplied by view-space z and w is -z, so after the divide these terms move the
    // picture by the same amount at any depth. Clip space is 2 wide, hence the factor: a shift of
    // 0.1 moves it 0.2, a tenth of the picture.
    out.Get(0, 2) = 2.0f * shift.x;
    out.Get(1, 2) = 2.0f * shift.y;
}

// True when the upper 3x3 has any term besides its diagonal, as with a lens shift or an oblique
// near plane. GetProjectionNear, GetProjectionFar and GetFrustumSizeAtDistance use it to decide
// whether their short formulas hold. The test is exact, so even a tiny term counts.
bool HasOffDiagonal3x3(const Matrix4x4f& m)
{
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            if (row != column && m.Get(row, column) != 0.0f)
                return true;
    return false;
}

// A coordinate as a fraction of a span; 0 for an empty span, so no infinity reaches game code.
float Fraction(float offset, float span)
{
    return span != 0.0f ? offset / span : 0.0f;
}

// A pixel coordinate as a whole number for messages; 0 when it has none.
int PixelInt(float value)
{
    // Converting a float outside int's range is undefined behaviour in C++; the 2e9 limit stays
    // below the largest 32-bit int, 2147483647.
    return std::isfinite(value) && std::fabs(value) < 2e9f ? static_cast<int>(value) : 0;
}

// Non-finite values give an empty rect rather than NaN pixels.
float Finite(float value)
{
    return std::isfinite(value) ? value : 0.0f;
}

// Length of a clip plane's normal, by which the near and far distances below are divided.
float Length3(float x, float y, float z)
{
    return std::sqrt(x * x + y * y + z * z);
}
// What unprojecting screen points needs of the camera, taken once for any number of points: the
// inverse of world-to-clip, the camera's position and forward axis, and whether it is perspective.
struct Unprojection
{
    Matrix4x4f clipToWorld;
    Vector3f position;
    // Expected to be of unit length, or zero when the camera has no usable axis; see GetForward.
    // With a zero axis a perspective unprojection fails, because every distance along it is 0.
    Vector3f forward;
    // Picks how UnprojectWith reaches the wanted depth: by scaling the offset from the camera, or
    // by sliding along the forward axis.
    bool perspective = true;
};

// The inverses of the last few world-to-clip matrices inverted on this thread, keyed by the matrix's
// bits: the mouse dispatch and touch input ask each camera for a ray every frame, mostly from a camera
// that did not move. Kept per thread, so no lock; a moved or re-projected camera brings a new key.
struct InverseMemo
{
    // Entries are replaced in turn, not by last use. Nine matrices asked for in a fixed rotation
    // would therefore miss each time, as each miss overwrites the entry needed next.
    static constexpr size_t kEntries = 8;
    struct Entry
    {
        // Compared byte by byte, so 0.0 and -0.0 are different keys. That costs a second inversion
        // but cannot return the inverse of another matrix.
        Matrix4x4f matrix;
        Matrix4x4f inverse;
        // Failures are remembered too, so a camera with a singular matrix does not repeat the
        // inversion on each request.
        bool invertible = false;
        // Keeps an entry that was never filled from matching by its initial contents.
        bool used = false;
    };
    Entry entries[kEntries];
    size_t next = 0;

    // Searches the entries first and inverts on a miss. The output is written in both cases, also
    // when the result is false, so a caller has to test the result before using it.
    bool Invert(const Matrix4x4f& matrix, Matrix4x4f& inverse)
    {
        for (const Entry& entry : entries)
            if (entry.used && std::memcmp(&entry.matrix, &matrix, sizeof(Matrix4x4f)) == 0)
            {
                inverse = entry.inverse;
                return entry.invertible;
            }
        // The oldest entry gives way. The index wraps from 7 to 0, so it stays inside the array.
        Entry& entry = entries[next];
        next = (next + 1) % kEntries;
        entry.matrix = matrix;
        entry.invertible = InvertMatrix4x4Full(matrix, &entry.inverse);
        entry.used = true;
        inverse = entry.inverse;
        return entry.invertible;
    }
};
thread_local InverseMemo t_InverseMemo;

// False when world-to-clip has no inverse.
bool PrepareUnprojection(const Matrix4x4f& worldToClip, const Matrix4x4f& cameraToWorld, const Vector3f& forward,
                         bool perspective, Unprojection& out)
{
    // On failure only clipToWorld has been written; position, forward and perspective keep their
    // defaults, so the struct must not go on to UnprojectWith.
    if (!t_InverseMemo.Invert(worldToClip, out.clipToWorld))
        return false;
    out.position = cameraToWorld.GetPosition();
    out.forward = forward;
    out.perspective = perspective;
    return true;
}

// Turns a screen point into the world point that lies point.z in front of the camera plane,
// measured along the forward axis and not along the ray. The rect must have a width and a height,
// which the callers check first because both are divisors here.
bool UnprojectWith(const Unprojection& unprojection, const Vector3f& point, const Rectf& rect, Vector3f& out)
{
    const Matrix4x4f& clipToWorld = unprojection.clipToWorld;
    // Pixels to the -1..1 range: with a rect at x 100 and 800 wide, pixel 500 gives 400 * 2 / 800
    // - 1 = 0, the centre.
    const float cx = (point.x - rect.x) * 2.0f / rect.width - 1.0f;
    const float cy = (point.y - rect.y) * 2.0f / rect.height - 1.0f;
    // The fixed depth only picks some point on the line through the pixel; the wanted distance is
    // applied afterwards in world space, where it does not depend on the near and far planes.
    const Vector4f clip(cx, cy, kUnprojectDepth, 1.0f);
    const float wx = clipToWorld.Get(0, 0) * clip.x + clipToWorld.Get(0, 1) * clip.y + clipToWorld.Get(0, 2) * clip.z + clipToWorld.Get(0, 3);
    const float wy = clipToWorld.Get(1, 0) * clip.x + clipToWorld.Get(1, 1) * clip.y + clipToWorld.Get(1, 2) * clip.z + clipToWorld.Get(1, 3);
    const float wz = clipToWorld.Get(2, 0) * clip.x + clipToWorld.Get(2, 1) * clip.y + clipToWorld.Get(2, 2) * clip.z + clipToWorld.Get(2, 3);
    const float ww = clipToWorld.Get(3, 0) * clip.x + clipToWorld.Get(3, 1) * clip.y + clipToWorld.Get(3, 2) * clip.z + clipToWorld.Get(3, 3);
    if (std::fabs(ww) <= kSingularW)
        return false;
    const Vector3f world(wx / ww, wy / ww, wz / ww);
    const Vector3f& position = unprojection.position;
    const Vector3f& forward = unprojection.forward;
    const Vector3f offset = world - position;
    // How far the unprojected point lies in front of the camera plane; negative means behind it.
    const float along = Dot(offset, forward);
    // Perspective rays meet at the camera, so the offset is scaled. Orthographic rays are
    // parallel, so the point moves along the forward axis by the missing distance, which leaves
    // its sideways position alone.
    if (unprojection.perspective)
    {
        // Along the view ray through the point until it is z in front of the camera plane.
        if (std::fabs(along) < 1e-6f)
            return false;
        // Similar triangles: if the point lies 4 in front and 10 is wanted, the offset grows by
        // 2.5. The test above keeps a ray lying in the camera plane from dividing by about zero.
        out = position + offset * (point.z / along);
    }
    else
        out = world + forward * (point.z - along);
    return true;
}
} // namespace CameraProjectionCpp

// Reads the transform, not the view matrix, so a matrix set through SetWorldToCameraMatrix does
// not change it. Without a game object or transform the result is the origin.
Vector3f Camera::GetPosition() const
{
    Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

Vector3f Camera::GetForward() const
{
    // Camera-to-world's third column is the backward axis (the view looks down local -Z).
    const Vector3f back = GetCameraToWorldMatrix().GetAxis(2);
    // Normalized because an explicit view matrix may carry scale. An axis too short to normalize
    // gives the zero vector, which UnprojectWith then meets as a distance of 0.
    const float length = Magnitude(back);
    return length > 1e-5f ? back * (-1.0f / length) : Vector3f(0.0f, 0.0f, 0.0f);
}

// In implicit mode the matrix follows the transform and is rebuilt only when the pose has changed;
// otherwise the explicit matrix is returned as it was set. The transform's scale plays no part, as
// only position and rotation are read.
Matrix4x4f Camera::GetWorldToCameraMatrix() const
{
    if (m_State.implicitWorldToCamera)
    {
        Transform* transform = GetGameObjectPtr() != nullptr ? GetGameObject().QueryTransform() : nullptr;
        Vector3f position(0.0f, 0.0f, 0.0f);
        Quaternionf rotation;
        if (transform != nullptr)
            transform->GetPositionAndRotation(position, rotation);
        // The pose is compared by its bits, without a tolerance, so the smallest movement rebuilds
        // the matrix. The flag covers the first call, when the remembered pose means nothing yet.
        const bool samePose = m_HasImplicitWorldToCamera &&
                              std::memcmp(&position, &m_ImplicitWorldToCameraPosition, sizeof(Vector3f)) == 0 &&
                              std::memcmp(&rotation, &m_ImplicitWorldToCameraRotation, sizeof(Quaternionf)) == 0;
        if (!samePose)
        {
            Matrix4x4f worldToLocal;
            if (transform != nullptr)
                worldToLocal.SetTRInverse(position, rotation);
            // Objects look along local +Z while view space looks along -Z. As the left factor the
            // flip is applied last: a point 5 in front of the camera ends at z = -5.
            Matrix4x4f flip;
            flip.SetScale(Vector3f(1.0f, 1.0f, -1.0f));
            MultiplyMatrices4x4(flip, worldToLocal, &m_ImplicitWorldToCamera);
            m_ImplicitWorldToCameraPosition = position;
            m_ImplicitWorldToCameraRotation = rotation;
            m_HasImplicitWorldToCamera = true;
        }
        // Copied even when the pose is unchanged, because the state may still hold an explicit
        // matrix from before ResetWorldToCameraMatrix.
        m_State.worldToCamera = m_ImplicitWorldToCamera;
    }
    return m_State.worldToCamera;
}

// The general inverse is needed since an explicit view matrix need not be a plain rotation and
// translation.
Matrix4x4f Camera::GetCameraToWorldMatrix() const
{
    return m_CameraToWorld.Get(GetWorldToCameraMatrix(), FullInverse);
}

// From here on the view ignores the transform until ResetWorldToCameraMatrix.
void Camera::SetWorldToCameraMatrix(const Matrix4x4f& matrix)
{
    m_State.worldToCamera = matrix;
    m_State.implicitWorldToCamera = false;
}

// Only the flag changes; the next GetWorldToCameraMatrix replaces the stored matrix.
void Camera::ResetWorldToCameraMatrix()
{
    m_State.implicitWorldToCamera = true;
}

// Builds the projection from the camera's fields. Physical mode is tested first, so it wins over
// the orthographic flag.
void Camera::BuildImplicitProjection(Matrix4x4f& out) const
{
    const CopiableState& s = m_State;
    if (s.projectionMatrixMode == kCameraProjectionPhysical)
    {
        CameraProjectionCpp::BuildPhysicalProjection(s.sensorSize, s.lensShift, s.gateFitMode, s.focalLength,
                                                     s.nearClip, s.farClip, s.aspect, out);
        return;
    }
    if (s.orthographic)
    {
        // orthographicSize is half the height: size 5 with aspect 2 spans -10..10 by -5..5.
        const float halfWidth = s.orthographicSize * s.aspect;
        out.SetOrtho(-halfWidth, halfWidth, -s.orthographicSize, s.orthographicSize, s.nearClip, s.farClip);
    }
    else
        out.SetPerspective(s.fieldOfView, s.aspect, s.nearClip, s.farClip);
}

// Rebuilds lazily, on the first read after a change. In explicit mode there is nothing to build
// from, so the matrix is kept and only the flag is cleared. The reference points into m_State and
// shows later changes, so copy the matrix if it must outlive one.
const Matrix4x4f& Camera::GetProjectionMatrix() const
{
    if (m_State.projectionDirty)
    {
        if (m_State.projectionMatrixMode != kCameraProjectionExplicit)
            BuildImplicitProjection(m_State.projection);
        m_State.projectionDirty = false;
    }
    return m_State.projection;
}

// The dirty flag is cleared together with the mode, since the new matrix is already final. Row 2's
// x and y terms tell whether the near plane is tilted; without them the skybox may use the same
// matrix.
void Camera::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.projection = matrix;
    m_State.projectionMatrixMode = kCameraProjectionExplicit;
    m_State.projectionDirty = false;
    NoteStackInputsChanged();
    // An oblique near plane would clip the skybox: it keeps the implicit projection then.
    if (matrix.Get(2, 0) == 0.0f && matrix.Get(2, 1) == 0.0f)
    {
        m_State.skyboxProjection = matrix;
        m_State.implicitSkyboxProjection = false;
    }
    else
        m_State.implicitSkyboxProjection = true;
}

// The mode becomes implicit whatever it was before, so a physical camera goes back to its field of
// view or orthographic size as well.
void Camera::ResetProjectionMatrix()
{
    m_State.projectionMatrixMode = kCameraProjectionImplicit;
    SetDirty();
    m_State.implicitSkyboxProjection = true;
}

// The view is applied first, then the projection; no device-specific flip or depth change is
// included.
Matrix4x4f Camera::GetWorldToClipMatrix() const
{
    Matrix4x4f worldToClip;
    MultiplyMatrices4x4(GetProjectionMatrix(), GetWorldToCameraMatrix(), &worldToClip);
    return worldToClip;
}

Matrix4x4f Camera::GetSkyboxProjectionMatrix(float nearDistance) const
{
    // Rebuilt only when the sky follows the fields and they have changed. A sky that shares an
    // explicit matrix skips this and takes the projection below.
    if (m_State.implicitSkyboxProjection && m_State.skyboxProjectionDirty)
    {
        if (m_State.projectionMatrixMode == kCameraProjectionExplicit)
        {
            // An explicit projection with an oblique plane: the skybox keeps the fields' projection.
            const CopiableState& fields = m_State;
            Matrix4x4f built;
            if (fields.orthographic)
                built.SetOrtho(-fields.orthographicSize * fields.aspect, fields.orthographicSize * fields.aspect,
                               -fields.orthographicSize, fields.orthographicSize, fields.nearClip, fields.farClip);
            else
                built.SetPerspective(fields.fieldOfView, fields.aspect, fields.nearClip, fields.farClip);
            m_State.skyboxProjection = built;
        }
        else
            BuildImplicitProjection(m_State.skyboxProjection);
        m_State.skyboxProjectionDirty = false;
    }
    // Works on a copy: the depth terms replaced below belong to this near distance alone and must
    // not reach the stored matrices.
    Matrix4x4f result = m_State.implicitSkyboxProjection ? m_State.skyboxProjection : m_State.projection;
    const float n = nearDistance;
    const float f = m_State.farClip;
    // A bottom row of 0, 0, 0, 1 leaves w at 1, which marks an orthographic matrix. The matrix is
    // asked, not the camera's flag, because an explicit one may disagree with the flag.
    const bool orthographic = result.Get(3, 0) == 0.0f && result.Get(3, 1) == 0.0f && result.Get(3, 2) == 0.0f &&
                              result.Get(3, 3) == 1.0f;
    if (orthographic)
    {
        // Maps the near distance to -1 and the far clip to 1. With n = 1 and f = 3 the terms are
        // -1 and -2: z = -1 gives -1 and z = -3 gives 1. The two distances must differ, as their
        // difference is the divisor.
        result.Get(2, 2) = -2.0f / (f - n);
        result.Get(2, 3) = -(n + f) / (f - n);
    }
    else
    {
        // The same mapping after the divide by w = -z. With n = 1 and f = 3 the terms are -2 and
        // -3: z = -1 gives -1 / 1 and z = -3 gives 3 / 3.
        result.Get(2, 2) = -(n + f) / (f - n);
        result.Get(2, 3) = -2.0f * f * n / (f - n);
    }
    return result;
}

// Recovers the near distance from the matrix, so that it also fits an explicit one. The fields
// answer in implicit mode and for matrices with off-diagonal terms.
float Camera::GetProjectionNear() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_State.projectionMatrixMode == kCameraProjectionImplicit || CameraProjectionCpp::HasOffDiagonal3x3(m))
        return m_State.nearClip;
    // The near plane is row 3 plus row 2; its constant divided by its normal's length is the
    // distance. For n = 1 and f = 3 in perspective that is 3 / |-1 - 2| = 1.
    return -(m.Get(3, 3) + m.Get(2, 3)) /
           CameraProjectionCpp::Length3(m.Get(3, 0) + m.Get(2, 0), m.Get(3, 1) + m.Get(2, 1), m.Get(3, 2) + m.Get(2, 2));
}

float Camera::GetProjectionFar() const
{
    const Matrix4x4f& m = GetProjectionMatrix();
    if (m_State.projectionMatrixMode == kCameraProjectionImplicit || CameraProjectionCpp::HasOffDiagonal3x3(m))
        return m_State.farClip;
    // The far plane is row 3 minus row 2. For n = 1 and f = 3 in perspective that is 3 / |-1 + 2|
    // = 3.
    return (m.Get(3, 3) - m.Get(2, 3)) /
           CameraProjectionCpp::Length3(m.Get(3, 0) - m.Get(2, 0), m.Get(3, 1) - m.Get(2, 1), m.Get(3, 2) - m.Get(2, 2));
}

Vector2f Camera::GetLensShiftOffset() const
{
    if (m_State.projectionMatrixMode != kCameraProjectionPhysical)
        return Vector2f(0.0f, 0.0f);
    // The height of the view at distance 1, so the offset is also per unit of distance. At 90
    // degrees it is 2, and an x shift of 0.1 with aspect 2 gives 0.4.
    const float span = 2.0f * std::tan(m_PhysicalFieldOfView * kDeg2Rad * 0.5f);
    return Vector2f(m_PhysicalLensShift.x * span * m_State.aspect, m_PhysicalLensShift.y * span);
}

// The width and height of the view at a distance. The order of the cases matters: an explicit
// matrix overrides the fields, and the orthographic flag is tested before physical mode.
Vector2f Camera::GetFrustumSizeAtDistance(float distance) const
{
    const CopiableState& s = m_State;
    if (s.projectionMatrixMode == kCameraProjectionExplicit)
    {
        const Matrix4x4f& m = GetProjectionMatrix();
        if (CameraProjectionCpp::HasOffDiagonal3x3(m))
        {
            // Only the width: between the unprojected ends of the pixel rect's bottom edge.
            const Rectf rect = GetRoundedPixelRect();
            Vector3f left, right;
            if (!UnprojectScreenPoint(Vector3f(rect.x, rect.y, distance), rect, left) ||
                !UnprojectScreenPoint(Vector3f(rect.x + rect.width, rect.y, distance), rect, right))
                return Vector2f(0.0f, 0.0f);
            return Vector2f(Magnitude(right - left), 0.0f);
        }
        // The y scale of a perspective matrix is 1 / tan(fov / 2): a scale of 1 means 90 degrees,
        // and at distance 10 the height is 20. The ratio of the y scale to the x scale is the
        // aspect.
        const float fov = 2.0f * std::atan(1.0f / m.Get(1, 1));
        const float height = 2.0f * distance * std::tan(fov * 0.5f);
        return Vector2f(height * m.Get(1, 1) / m.Get(0, 0), height);
    }
    // Parallel rays keep the same size at any distance, so the argument is not used.
    if (s.orthographic)
        return Vector2f(2.0f * s.orthographicSize * s.aspect, 2.0f * s.orthographicSize);
    if (s.projectionMatrixMode == kCameraProjectionPhysical)
    {
        const float height = 2.0f * distance * std::tan(m_PhysicalFieldOfView * kDeg2Rad * 0.5f);
        // Without a gate fit the projection was built with the sensor's aspect, so the size has to
        // use it too; see BuildPhysicalProjection.
        const float aspect = s.gateFitMode != kGateFitNone ? s.aspect : s.sensorSize.x / s.sensorSize.y;
        return Vector2f(height * aspect, height);
    }
    const float height = 2.0f * distance * std::tan(s.fieldOfView * kDeg2Rad * 0.5f);
    return Vector2f(height * s.aspect, height);
}

// Tells whether the settings can produce a picture. The render sequence asks more than once,
// because script callbacks in between may change the fields.
bool Camera::IsValidToRender() const
{
    const CopiableState& s = m_State;
    const Rectf& r = s.normalizedViewPortRect;
    if (r.width <= 1e-5f || r.height <= 1e-5f)
        return false;
    // A viewport that lies wholly outside the 0..1 square covers no pixel; one that overlaps it
    // partly is accepted and clipped in ComputePixelRect.
    if (r.x >= 1.0f || r.x + r.width <= 0.0f || r.y >= 1.0f || r.y + r.height <= 0.0f)
        return false;
    if (s.farClip <= s.nearClip)
        return false;
    // An orthographic camera may have a near plane at or behind the camera, and a negative size is
    // allowed. Perspective needs a positive near distance, since the projection divides by depth.
    if (s.orthographic)
        return std::fabs(s.orthographicSize) >= 1e-6f;
    return s.nearClip > 0.0f && std::fabs(s.fieldOfView) >= 1e-6f;
}

// The rect may have fractional edges. GetRoundedPixelRect gives the whole-pixel form that most of
// the conversions use.
Rectf Camera::GetPixelRect() const
{
    return m_PixelRect.Get(PixelRectSource{GetRenderTargetSize(), m_State.normalizedViewPortRect}, ComputePixelRect);
}

Matrix4x4f Camera::FullInverse(const Matrix4x4f& matrix)
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(matrix, &inverse);
    return inverse;
}

// Depends on nothing but its argument, so a result stays right for as long as the target size and
// the normalized rect are the same.
Rectf Camera::ComputePixelRect(const PixelRectSource& source)
{
    using CameraProjectionCpp::Finite;
    const Vector2f screenSize = source.screen;
    // A negative size becomes 0, which keeps the upper bound of each clamp below from falling
    // under its lower bound; std::clamp is undefined in that case.
    const Vector2f screen(std::max(Finite(screenSize.x), 0.0f), std::max(Finite(screenSize.y), 0.0f));
    const Rectf n(Finite(source.normalized.x), Finite(source.normalized.y), Finite(source.normalized.width),
                  Finite(source.normalized.height));
    // The normalized rect scaled to the target, intersected with the target.
    float x0 = n.x * screen.x, y0 = n.y * screen.y;
    // The far edges are computed before clamping, so clipping shortens the rect instead of moving
    // it. On a target 1000 wide, x 0.5 with width 1 gives 500..1500, clipped to 500..1000.
    float x1 = x0 + n.width * screen.x, y1 = y0 + n.height * screen.y;
    // Huge fractions overflow to infinities, whose sum may be NaN.
    x0 = std::clamp(Finite(x0), 0.0f, screen.x);
    y0 = std::clamp(Finite(y0), 0.0f, screen.y);
    x1 = std::clamp(Finite(x1), 0.0f, screen.x);
    y1 = std::clamp(Finite(y1), 0.0f, screen.y);
    // A negative normalized width puts the right edge left of the left one; the result is then an
    // empty rect.
    return Rectf(x0, y0, std::max(x1 - x0, 0.0f), std::max(y1 - y0, 0.0f));
}

// Rounds the edges, not the sizes, so neighbours share an edge. On a target 101 wide, two halves
// meet at 50.5, which rounds to 51 for both: widths 51 and 50, without a gap or overlap.
Rectf Camera::GetRoundedPixelRect() const
{
    const Rectf r = GetPixelRect();
    const float x = std::floor(r.x + 0.5f);
    const float y = std::floor(r.y + 0.5f);
    return Rectf(x, y, std::floor(r.x + r.width + 0.5f) - x, std::floor(r.y + r.height + 0.5f) - y);
}

bool Camera::UnprojectScreenPoint(const Vector3f& point, const Rectf& rect, Vector3f& out) const
{
    using namespace CameraProjectionCpp;
    // Both sizes are divisors in UnprojectWith.
    if (rect.width == 0.0f || rect.height == 0.0f)
        return false;
    Unprojection unprojection;
    return PrepareUnprojection(GetWorldToClipMatrix(), GetCameraToWorldMatrix(), GetForward(),
                               GetProjectionMatrix().IsPerspective(), unprojection) &&
           UnprojectWith(unprojection, point, rect, out);
}

// The z of the point is its distance in front of the camera plane. A point that cannot be
// unprojected is reported and gives the world origin.
Vector3f Camera::ScreenToWorldPoint(const Vector3f& point, CameraEye) const
{
    const Rectf rect = GetRoundedPixelRect();
    Vector3f world;
    using CameraProjectionCpp::PixelInt;
    // The unprojection runs inside the macro's condition and fills the result there, so this
    // statement is more than a check.
    QUARN_FAIL_RETURN_IF(!UnprojectScreenPoint(point, rect, world), Vector3f(0.0f, 0.0f, 0.0f),
                         Format("Screen position out of view frustum (screen pos %f, %f, %f) (Camera rect %d %d %d %d)",
                                point.x, point.y, point.z, PixelInt(rect.x), PixelInt(rect.y), PixelInt(rect.width),
                                PixelInt(rect.height))
                             .c_str(),
                         GetInstanceID());
    return world;
}

Vector3f Camera::ViewportToWorldPoint(const Vector3f& point, CameraEye eye) const
{
    return ScreenToWorldPoint(ViewportToScreenPoint(point), eye);
}

// x and y go from 0..1 to pixels, and z passes through as a distance. Values outside 0..1 are not
// clamped.
Vector3f Camera::ViewportToScreenPoint(const Vector3f& point) const
{
    const Rectf rect = GetRoundedPixelRect();
    return Vector3f(rect.x + point.x * rect.width, rect.y + point.y * rect.height, point.z);
}

// Uses the unrounded rect, so for a rect with fractional edges the result can differ slightly from
// the inverse of ViewportToScreenPoint. An empty rect gives 0 for x and y.
Vector3f Camera::ScreenToViewportPoint(const Vector3f& point) const
{
    const Rectf rect = GetPixelRect();
    return Vector3f(CameraProjectionCpp::Fraction(point.x - rect.x, rect.width),
                    CameraProjectionCpp::Fraction(point.y - rect.y, rect.height), point.z);
}

// The returned z is the distance in front of the camera plane, not a depth-buffer value. It is
// negative behind the camera, where a perspective divide also mirrors x and y, so callers should
// test z before using the position.
Vector3f Camera::WorldToScreenPoint(const Vector3f& point, CameraEye) const
{
    const Rectf rect = GetRoundedPixelRect();
    const Matrix4x4f worldToClip = GetWorldToClipMatrix();
    // The z slot stays 0: depth comes from the view matrix, and clip-space z is not needed.
    const Vector4f clip(worldToClip.Get(0, 0) * point.x + worldToClip.Get(0, 1) * point.y + worldToClip.Get(0, 2) * point.z + worldToClip.Get(0, 3),
                        worldToClip.Get(1, 0) * point.x + worldToClip.Get(1, 1) * point.y + worldToClip.Get(1, 2) * point.z + worldToClip.Get(1, 3),
                        0.0f,
                        worldToClip.Get(3, 0) * point.x + worldToClip.Get(3, 1) * point.y + worldToClip.Get(3, 2) * point.z + worldToClip.Get(3, 3));
    const float depth = -GetWorldToCameraMatrix().MultiplyPoint3(point).z;
    // In perspective such a point lies in the camera's own plane and has no place on the screen;
    // the depth is still returned.
    if (std::fabs(clip.w) <= CameraProjectionCpp::kSingularW)
        return Vector3f(0.0f, 0.0f, depth);
    const float nx = clip.x / clip.w;
    const float ny = clip.y / clip.w;
    return Vector3f(rect.x + (nx + 1.0f) * 0.5f * rect.width, rect.y + (ny + 1.0f) * 0.5f * rect.height, depth);
}

Vector3f Camera::WorldToViewportPoint(const Vector3f& point, CameraEye eye) const
{
    // The same rounded rect that WorldToScreenPoint adds is taken off here, so the rounding
    // cancels out.
    const Rectf rect = GetRoundedPixelRect();
    const Vector3f screen = WorldToScreenPoint(point, eye);
    return Vector3f(CameraProjectionCpp::Fraction(screen.x - rect.x, rect.width),
                    CameraProjectionCpp::Fraction(screen.y - rect.y, rect.height), screen.z);
}

// The ray starts on the near plane, not at the camera, so that it covers what can be seen.
CameraRay Camera::ScreenPointToRay(const Vector2f& point, CameraEye) const
{
    using namespace CameraProjectionCpp;
    const Rectf rect = GetRoundedPixelRect();
    const float nearDistance = m_State.nearClip;
    // Both points through one inverse.
    Unprojection unprojection;
    Vector3f start;
    // The preparation must come before UnprojectWith, and the short-circuit keeps the later steps
    // from running on an empty rect or a singular matrix.
    if (rect.width != 0.0f && rect.height != 0.0f &&
        PrepareUnprojection(GetWorldToClipMatrix(), GetCameraToWorldMatrix(), GetForward(),
                            GetProjectionMatrix().IsPerspective(), unprojection) &&
        UnprojectWith(unprojection, Vector3f(point.x, point.y, nearDistance), rect, start))
    {
        // Parallel rays share one direction, so no second point is needed.
        if (!unprojection.perspective)
            return CameraRay{start, unprojection.forward};
        // The second point lies 1000 beyond the first: over a long base, rounding errors in the
        // two positions hardly turn the direction.
        Vector3f end;
        if (UnprojectWith(unprojection, Vector3f(point.x, point.y, nearDistance + 1000.0f), rect, end))
            return CameraRay{start, Normalize(end - start)};
    }
    const CameraRay alongView{GetPosition(), Vector3f(0.0f, 0.0f, 1.0f)};
    // A rect of all zeros, as for a target without size, returns the fallback ray quietly;
    // otherwise the failure is reported first.
    QUARN_FAIL_RETURN_IF(rect.x > 0.0f || rect.y > 0.0f || rect.width > 0.0f || rect.height > 0.0f, alongView,
                         Format("Screen position out of view frustum (screen pos %f, %f) (Camera rect %d %d %d %d)",
                                point.x, point.y, CameraProjectionCpp::PixelInt(rect.x),
                                CameraProjectionCpp::PixelInt(rect.y), CameraProjectionCpp::PixelInt(rect.width),
                                CameraProjectionCpp::PixelInt(rect.height))
                             .c_str(),
                         GetInstanceID());
    return alongView;
}

CameraRay Camera::ViewportPointToRay(const Vector2f& point, CameraEye eye) const
{
    // The z given here is of no account, because only x and y go on to the ray.
    const Vector3f screen = ViewportToScreenPoint(Vector3f(point.x, point.y, 0.0f));
    return ScreenPointToRay(Vector2f(screen.x, screen.y), eye);
}

// Uses the inverse projection alone, so the camera's position and rotation play no part. The z
// that came in is returned unchanged.
Vector3f Camera::ViewportToCameraPoint(const Vector3f& point, CameraEye) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetProjectionMatrix(), &inverse);
    const float x = 2.0f * point.x - 1.0f;
    const float y = 2.0f * point.y - 1.0f;
    const float z = 2.0f * (point.z - m_State.nearClip) / m_State.farClip - 1.0f;
    const Vector4f clip(x, y, z, 1.0f);
    const float w = inverse.Get(3, 0) * clip.x + inverse.Get(3, 1) * clip.y + inverse.Get(3, 2) * clip.z + inverse.Get(3, 3);
    if (std::fabs(w) <= CameraProjectionCpp::kSingularW)
        return Vector3f(0.0f, 0.0f, point.z);
    const float cx = inverse.Get(0, 0) * clip.x + inverse.Get(0, 1) * clip.y + inverse.Get(0, 2) * clip.z + inverse.Get(0, 3);
    const float cy = inverse.Get(1, 0) * clip.x + inverse.Get(1, 1) * clip.y + inverse.Get(1, 2) * clip.z + inverse.Get(1, 3);
    return Vector3f(cx / w, cy / w, point.z);
}

// The corners are in the camera's own space with z pointing forward, not in world space. The
// viewport is in 0..1 units.
void Camera::GetFrustumCorners(const Rectf& viewport, float distance, CameraEye, Vector3f (&corners)[4]) const
{
    Matrix4x4f inverse;
    InvertMatrix4x4Full(GetProjectionMatrix(), &inverse);
    // The order is bottom left, top left, top right, bottom right: once around the rect, so
    // neighbours in the array share an edge.
    const Vector2f at[4] = {Vector2f(viewport.x, viewport.y), Vector2f(viewport.x, viewport.y + viewport.height),
                            Vector2f(viewport.x + viewport.width, viewport.y + viewport.height),
                            Vector2f(viewport.x + viewport.width, viewport.y)};
    for (int i = 0; i < 4; ++i)
    {
        const Vector4f clip(2.0f * at[i].x - 1.0f, 2.0f * at[i].y - 1.0f, CameraProjectionCpp::kUnprojectDepth, 1.0f);
        const float w = inverse.Get(3, 0) * clip.x + inverse.Get(3, 1) * clip.y + inverse.Get(3, 2) * clip.z + inverse.Get(3, 3);
        if (std::fabs(w) <= CameraProjectionCpp::kSingularW)
        {
            // Only this corner becomes zero; the others are still computed.
            corners[i] = Vector3f(0.0f, 0.0f, 0.0f);
            continue;
        }
        // View space looks along -Z, so z is negated to make the distance in front positive. A
        // corner at z = 4 with a distance of 10 is then scaled by 2.5; one at z = 0 cannot be
        // scaled and becomes zero.
        Vector3f corner((inverse.Get(0, 0) * clip.x + inverse.Get(0, 1) * clip.y + inverse.Get(0, 2) * clip.z + inverse.Get(0, 3)) / w,
                        (inverse.Get(1, 0) * clip.x + inverse.Get(1, 1) * clip.y + inverse.Get(1, 2) * clip.z + inverse.Get(1, 3)) / w,
                        -(inverse.Get(2, 0) * clip.x + inverse.Get(2, 1) * clip.y + inverse.Get(2, 2) * clip.z + inverse.Get(2, 3)) / w);
        // Scaled along its own direction so that it lies at the distance.
        corners[i] = corner.z != 0.0f ? corner * (distance / corner.z) : Vector3f(0.0f, 0.0f, 0.0f);
    }
}

Camera::MatrixState Camera::SaveMatrixState() const
{
    MatrixState state;
    // The view and projection go through their getters, so a pending rebuild happens before the
    // copy and the saved matrices are current.
    state.worldToCamera = GetWorldToCameraMatrix();
    state.projection = GetProjectionMatrix();
    state.skyboxProjection = m_State.skyboxProjection;
    state.implicitWorldToCamera = m_State.implicitWorldToCamera;
    state.projectionMatrixMode = m_State.projectionMatrixMode;
    state.implicitSkyboxProjection = m_State.implicitSkyboxProjection;
    return state;
}

// The flags return together with the matrices, so a camera that followed its transform or fields
// does so again. An explicit projection survives being marked dirty, because GetProjectionMatrix
// rebuilds only in the other modes.
void Camera::RestoreMatrixState(const MatrixState& state)
{
    m_State.worldToCamera = state.worldToCamera;
    m_State.projection = state.projection;
    m_State.skyboxProjection = state.skyboxProjection;
    m_State.implicitWorldToCamera = state.implicitWorldToCamera;
    m_State.projectionMatrixMode = state.projectionMatrixMode;
    m_State.implicitSkyboxProjection = state.implicitSkyboxProjection;
    SetDirty();
}
