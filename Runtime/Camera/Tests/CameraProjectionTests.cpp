// Camera matrices, pixel rects, validity and the conversions between screen, viewport and world.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Math/MatrixOperations.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cmath>
#include <vector>

namespace CameraProjectionTestsLocal
{
// The tolerance is absolute, not relative, so it suits coordinates of about ten units. Checks on
// pixel values in the hundreds pass a wider one of their own.
constexpr float kTolerance = 1e-3f;
// +90 degrees about Y: the camera then looks along world +X (it sees along its transform's +Z).
const Quaternionf kTurnedLeft(0.0f, 0.70710677f, 0.0f, 0.70710677f);

// A failure in here is reported at these lines, not at the caller's, so callers that loop over
// cases need a SCOPED_TRACE to show which case failed. EXPECT rather than ASSERT lets all three
// components report.
void ExpectNear(const Vector3f& actual, const Vector3f& expected, float tolerance = kTolerance)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace CameraProjectionTestsLocal

using namespace CameraProjectionTestsLocal;

TEST_F(CameraTest, ProjectionMatrixMatchesTheFormulasWhenPerspectiveOrOrthographic)
{
    Camera& camera = MakeCamera("Main");
    camera.SetFieldOfView(90.0f);
    camera.SetNear(1.0f);
    camera.SetFar(101.0f);
    camera.SetAspect(2.0f);
    const Matrix4x4f& perspective = camera.GetProjectionMatrix();
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f); // cot(45) / aspect
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f);
    // This is -(far + near) / (far - near). Together with the next entry it maps near to -1 and
    // far to 1: at z = -1, 1.02 - 2.02 = -1 over w = 1; at z = -101, 103.02 - 2.02 = 101 over w =
    // 101.
    EXPECT_NEAR(perspective.Get(2, 2), -102.0f / 100.0f, 1e-6f);
    EXPECT_NEAR(perspective.Get(2, 3), -2.0f * 101.0f / 100.0f, 1e-5f);
    // This entry puts -z into w, so the later divide is by the distance ahead. It and the zero
    // beside it are constants rather than results of arithmetic, hence the exact comparison.
    EXPECT_EQ(perspective.Get(3, 2), -1.0f);
    EXPECT_EQ(perspective.Get(3, 3), 0.0f);

    camera.SetOrthographic(true);
    camera.SetOrthographicSize(4.0f);
    const Matrix4x4f& orthographic = camera.GetProjectionMatrix();
    // The orthographic size is half the view's height: size 4 gives a height of 8, and aspect 2 a
    // width of 16. The scale is 2 over the full extent because clip space runs from -1 to 1.
    EXPECT_NEAR(orthographic.Get(0, 0), 2.0f / 16.0f, 1e-6f);
    EXPECT_NEAR(orthographic.Get(1, 1), 2.0f / 8.0f, 1e-6f);
    EXPECT_NEAR(orthographic.Get(2, 2), -2.0f / 100.0f, 1e-6f);
    // In orthographic mode w stays 1, so the depth offset is -(far + near) / (far - near) with no
    // later divide: z = -1 gives 0.02 - 1.02 = -1.
    EXPECT_NEAR(orthographic.Get(2, 3), -102.0f / 100.0f, 1e-6f);
    EXPECT_EQ(orthographic.Get(3, 3), 1.0f);
}

TEST_F(CameraTest, TheRenderLoopsReadTheNonJitteredProjectionAndTheTransparentChoiceTheCameraHolds)
{
    Camera& camera = MakeCamera("Main");
    camera.SetFieldOfView(90.0f);
    const float plain = camera.GetProjectionMatrix().Get(0, 0);
    RenderLoopCameraState state = ReadRenderLoopCameraState(camera);
    EXPECT_EQ(state.nonJitteredProjection.Get(0, 0), plain) << "none set: the projection itself";
    EXPECT_TRUE(state.useJitteredProjectionForTransparent);

    // This is a copy by value, so writing the jitter into it below leaves the camera's own matrix
    // alone until SetProjectionMatrix is called.
    Matrix4x4f jittered = camera.GetProjectionMatrix();
    // This must come before the jitter is written into the local matrix. The 0 expected for entry
    // (0, 2) further down also requires the camera to hold its own copy of what it is given here.
    camera.SetNonJitteredProjectionMatrix(jittered);
    jittered.Get(0, 2) = 0.25f;
    camera.SetProjectionMatrix(jittered);
    camera.SetUseJitteredProjectionForTransparent(false);
    // The state has to be read again, since the one read earlier describes the camera before the
    // setters ran.
    state = ReadRenderLoopCameraState(camera);
    EXPECT_EQ(state.projection.Get(0, 2), 0.25f);
    EXPECT_EQ(state.nonJitteredProjection.Get(0, 2), 0.0f) << "the one set before the jitter";
    EXPECT_FALSE(state.useJitteredProjectionForTransparent);
}

TEST_F(CameraTest, WorldToCameraLooksDownMinusZAndIgnoresScaleWhenImplicit)
{
    Camera& camera = MakeCamera("Main", Vector3f(5, 0, 0), kTurnedLeft);
    // A scale that leaked into the view would divide distances by 3, so the point 10 units ahead
    // would come out at about -3.33 instead of -10.
    GameObjectOf(camera).QueryTransform()->SetLocalScale(Vector3f(3, 3, 3));
    // A point 10 units ahead (world +X) is 10 units down camera -Z.
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(15, 0, 0)), Vector3f(0, 0, -10));
    // The inverse direction takes the same pair of points backwards, so the two matrices are
    // checked against known values and not merely against each other.
    ExpectNear(camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(0, 0, -10)), Vector3f(15, 0, 0));
    Matrix4x4f fixed;
    fixed.SetTranslate(Vector3f(0, 0, -2));
    // Setting a matrix takes the view away from the transform: the translation read back is the
    // one given, although the camera still stands at x = 5.
    camera.SetWorldToCameraMatrix(fixed);
    ExpectNear(camera.GetWorldToCameraMatrix().GetPosition(), Vector3f(0, 0, -2));
    camera.ResetWorldToCameraMatrix();
    EXPECT_TRUE(camera.IsWorldToCameraImplicit());
}

TEST_F(CameraTest, CameraToWorldFollowsTheViewWhenTheTransformOrTheMatrixChangesAfterARead)
{
    Camera& camera = MakeCamera("Main", Vector3f(5, 0, 0), kTurnedLeft);
    Transform& transform = *GameObjectOf(camera).QueryTransform();
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(5, 0, 0));
    // Nothing changed since the previous read, so the repeat must give the same answer, whether
    // the inverse is kept or computed again.
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(5, 0, 0));
    // The position changes after the matrix has already been read, so an inverse kept from those
    // reads would still report (5, 0, 0).
    transform.SetPosition(Vector3f(-2, 3, 1));
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(-2, 3, 1));
    transform.SetRotation(Quaternionf(0.0f, 0.0f, 0.0f, 1.0f));
    // With the identity rotation the camera looks along world +Z, so 10 units ahead of (-2, 3, 1)
    // is z = 1 + 10 = 11. The position alone would not reveal a stale rotation.
    ExpectNear(camera.GetCameraToWorldMatrix().MultiplyPoint3(Vector3f(0, 0, -10)), Vector3f(-2, 3, 11));
    Matrix4x4f fixed;
    fixed.SetTranslate(Vector3f(0, 0, -2));
    camera.SetWorldToCameraMatrix(fixed);
    // The explicit view moves the world by -2 in z, so its inverse places the camera at +2,
    // wherever the transform is.
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(0, 0, 2));
    camera.ResetWorldToCameraMatrix();
    // After the reset the view comes from the transform again, which kept its position while the
    // explicit matrix was in force.
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(-2, 3, 1));
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(-2, 3, 1)), Vector3f(0, 0, 0));

    // A father's move changes the camera's view though its own local values stay.
    Transform& father = *GameObjectOf(MakeCamera("Father")).QueryTransform();
    // An ASSERT, because the checks below mean nothing if the parenting failed. Keeping the local
    // values makes (-2, 3, 1) an offset from the father; the world position stays the same at
    // first, as the next check shows.
    ASSERT_TRUE(transform.SetParent(&father, Transform::SetParentMode::LocalValuesStay));
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(-2, 3, 1));
    // Only the father is written to here, so the camera's view has to notice a change higher up
    // the hierarchy: 10 + (-2) = 8 in x.
    father.SetPosition(Vector3f(10, 0, 0));
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(8, 3, 1));
    ExpectNear(camera.GetWorldToCameraMatrix().MultiplyPoint3(Vector3f(8, 3, 1)), Vector3f(0, 0, 0));
}

TEST_F(CameraTest, ConversionsGiveKnownPointsWhenViewingFromAnyPlace)
{
    struct Case
    {
        const char* name;
        bool orthographic;
        // A fraction of the screen. It also decides the aspect, as none is set explicitly: the
        // left half is 400 x 600 pixels, an aspect of 2:3.
        Rectf viewport;
        Vector3f position;
        Quaternionf rotation;
        Vector3f world;
        // Pixels counted from the lower left, with z the distance ahead of the camera. For "right
        // edge", 10 / 10 over the 4:3 aspect is 0.75, and 400 + 0.75 * 400 = 700. For
        // "orthographic", the half width is 5 * 4 / 3 = 6.667, so x = 3.333 lies halfway out: 400
        // + 200 = 600.
        Vector3f screen;
    };
    // 800 x 600 screen, field of view 90 (perspective) or size 5 (orthographic), aspect 4:3.
    const Case cases[] = {
        {"centre", false, Rectf(0, 0, 1, 1), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(0, 0, 10),
         Vector3f(400, 300, 10)},
        {"right edge", false, Rectf(0, 0, 1, 1), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(10, 0, 10),
         Vector3f(700, 300, 10)},
        {"top edge", false, Rectf(0, 0, 1, 1), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), Vector3f(0, 10, 10),
         Vector3f(400, 600, 10)},
        {"moved and turned", false, Rectf(0, 0, 1, 1), Vector3f(5, 0, 0), kTurnedLeft, Vector3f(15, 0, 0),
         Vector3f(400, 300, 10)},
        {"upper right quarter", false, Rectf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1),
         Vector3f(0, 0, 5), Vector3f(600, 450, 5)},
        {"left half, right edge", false, Rectf(0, 0, 0.5f, 1), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1),
         Vector3f(6.6666667f, 0, 10), Vector3f(400, 300, 10)},
        {"orthographic", true, Rectf(0, 0, 1, 1), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1),
         Vector3f(3.3333333f, 2.5f, 7), Vector3f(600, 450, 7)},
        {"orthographic quarter", true, Rectf(0.5f, 0.5f, 0.5f, 0.5f), Vector3f(1, 1, 0), Quaternionf(0, 0, 0, 1),
         Vector3f(1, 1, 3), Vector3f(600, 450, 3)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new camera for each case means that no rect, mode or kept matrix carries over from the
        // case before.
        Camera& camera = MakeCamera(c.name, c.position, c.rotation);
        camera.SetFieldOfView(90.0f);
        camera.SetOrthographic(c.orthographic);
        camera.SetNormalizedViewportRect(c.viewport);
        ExpectNear(camera.WorldToScreenPoint(c.world), c.screen, 2e-3f);
        ExpectNear(camera.ScreenToWorldPoint(c.screen), c.world, 2e-3f);
        const Rectf rect = camera.GetPixelRect();
        // The expected viewport point is worked out from the pixel rect, apart from the
        // conversions being checked. In "upper right quarter" the rect starts at (400, 300) and is
        // 400 x 300, so (600, 450) becomes (0.5, 0.5). The depth passes through unchanged.
        const Vector3f viewport((c.screen.x - rect.x) / rect.width, (c.screen.y - rect.y) / rect.height, c.screen.z);
        ExpectNear(camera.WorldToViewportPoint(c.world), viewport);
        ExpectNear(camera.ViewportToWorldPoint(viewport), c.world, 2e-3f);
        ExpectNear(camera.ScreenToViewportPoint(c.screen), viewport);
    }
    // Failed conversions log this text, so one check after the loop covers the conversions of all
    // the cases.
    EXPECT_FALSE(m_Log.HasEntryContaining("out of view frustum"));
}

TEST_F(CameraTest, PixelRectIsClippedToTheScreenAndRoundedWhenAsked)
{
    struct Case
    {
        Rectf viewport;
        Rectf pixels;
        Rectf rounded;
    };
    // Odd sizes make half of the screen fall between two pixels (400.5 and 300.5), which is where
    // rounding matters.
    SetTestScreenSize(801, 601);
    // Clipping comes first: x from -200.25 to 200.25 becomes 0 to 200.25. The rounded rects follow
    // from rounding both edges and subtracting: 400.5 goes to 401 and the far edge stays 801, so
    // the width is 400. Rounding the width by itself could give 401 and reach past the screen. A
    // rect wholly outside ends at the border with width 0.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), Rectf(0, 0, 801, 601), Rectf(0, 0, 801, 601)},
        {Rectf(-0.25f, 0, 0.5f, 1), Rectf(0, 0, 200.25f, 601), Rectf(0, 0, 200, 601)},
        {Rectf(0.5f, 0.5f, 1, 1), Rectf(400.5f, 300.5f, 400.5f, 300.5f), Rectf(401, 301, 400, 300)},
        {Rectf(0.1f, 0.1f, 0.3f, 0.3f), Rectf(80.1f, 60.1f, 240.3f, 180.3f), Rectf(80, 60, 240, 180)},
        {Rectf(1.5f, 0, 1, 1), Rectf(801, 0, 0, 601), Rectf(801, 0, 0, 601)},
    };
    Camera& camera = MakeCamera("Main");
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        const Rectf pixels = camera.GetPixelRect();
        const Rectf rounded = camera.GetRoundedPixelRect();
        EXPECT_NEAR(pixels.x, c.pixels.x, 0.01f);
        EXPECT_NEAR(pixels.y, c.pixels.y, 0.01f);
        EXPECT_NEAR(pixels.width, c.pixels.width, 0.01f);
        EXPECT_NEAR(pixels.height, c.pixels.height, 0.01f);
        EXPECT_EQ(rounded, c.rounded) << c.viewport.x << " " << c.viewport.width;
        // The integer width must agree with the rounded rect, so that callers using either see the
        // same number of pixels.
        EXPECT_EQ(camera.GetPixelWidth(), static_cast<int32_t>(c.rounded.width));
    }
}

TEST_F(CameraTest, ValidityFollowsRectPlanesAndSizesWhenChecked)
{
    struct Case
    {
        const char* name;
        Rectf viewport;
        bool orthographic;
        float nearClip;
        float farClip;
        float size;
        bool valid;
    };
    // Rects that just touch the target, such as x from -1 to 0, share no area with it and are
    // invalid, while a partial overlap is enough. Equal planes leave no depth. Near 0 is refused
    // for perspective, whose depth mapping breaks down there, but accepted for orthographic.
    const Case cases[] = {
        {"full", Rectf(0, 0, 1, 1), false, 0.3f, 1000, 5, true},
        {"zero width", Rectf(0, 0, 0, 1), false, 0.3f, 1000, 5, false},
        {"right of the target", Rectf(1, 0, 1, 1), false, 0.3f, 1000, 5, false},
        {"left of the target", Rectf(-1, 0, 1, 1), false, 0.3f, 1000, 5, false},
        {"below the target", Rectf(0, -1, 1, 1), false, 0.3f, 1000, 5, false},
        {"partly outside", Rectf(-0.5f, 0.5f, 1, 1), false, 0.3f, 1000, 5, true},
        {"far at near", Rectf(0, 0, 1, 1), false, 5, 5, 5, false},
        {"perspective near 0", Rectf(0, 0, 1, 1), false, 0, 1000, 5, false},
        {"orthographic near 0", Rectf(0, 0, 1, 1), true, 0, 1000, 5, true},
        {"orthographic size 0", Rectf(0, 0, 1, 1), true, 0.3f, 1000, 0, false},
    };
    // One camera serves all the rows, so the loop must set all five properties on each pass; one
    // left out would keep the value of an earlier row, perhaps an invalid one.
    Camera& camera = MakeCamera("Main");
    for (const Case& c : cases)
    {
        camera.SetNormalizedViewportRect(c.viewport);
        camera.SetOrthographic(c.orthographic);
        camera.SetNear(c.nearClip);
        camera.SetFar(c.farClip);
        camera.SetOrthographicSize(c.size);
        EXPECT_EQ(camera.IsValidToRender(), c.valid) << c.name;
    }
}

TEST_F(CameraTest, RaysStartOnTheNearPlaneAndFollowTheViewWhenCast)
{
    Camera& camera = MakeCamera("Main", Vector3f(5, 0, 0), kTurnedLeft);
    camera.SetNear(1.0f);
    camera.SetFieldOfView(90.0f);
    const CameraRay centre = camera.ScreenPointToRay(Vector2f(400, 300));
    // The origin is the camera's x of 5 plus the near distance of 1 along world +X, not the
    // camera's own position.
    ExpectNear(centre.origin, Vector3f(6, 0, 0));
    ExpectNear(centre.direction, Vector3f(1, 0, 0));
    // The right edge at 90 degrees and 4:3: 4/3 to the camera's right (world -Z) per unit ahead.
    const CameraRay edge = camera.ScreenPointToRay(Vector2f(800, 300));
    // The length of (1, 0, -4/3) is 5/3, so the expected unit direction is (0.6, 0, -0.8).
    const Vector3f expected = Normalize(Vector3f(1, 0, -4.0f / 3.0f));
    ExpectNear(edge.direction, expected);

    camera.SetOrthographic(true);
    const CameraRay a = camera.ScreenPointToRay(Vector2f(0, 0));
    const CameraRay b = camera.ScreenPointToRay(Vector2f(800, 600));
    ExpectNear(a.direction, Vector3f(1, 0, 0));
    ExpectNear(b.direction, Vector3f(1, 0, 0));
    // Orthographic rays are parallel and differ in their origins instead. From the lower left to
    // the upper right corner these span the whole view: 2 * 5 = 10 up and 10 * 4 / 3 = 13.33 to
    // the camera's right, which is world -Z.
    ExpectNear(b.origin - a.origin, Vector3f(0, 10, -2 * 5.0f * 4.0f / 3.0f));
}

// A ray cast again after the camera changed is the ray of a camera made in the changed state (the
// inverse kept from the earlier cast must not be reused), also once more cameras cast in turn than the
// kept inverses hold.
TEST_F(CameraTest, RaysFollowTheCameraWhenItMovesOrItsProjectionChangesBetweenCasts)
{
    struct Case
    {
        const char* change;
        Vector3f position;
        Quaternionf rotation;
        float fieldOfView;
        bool orthographic;
    };
    const Case cases[] = {
        {"moved", Vector3f(2, 3, -4), Quaternionf(0, 0, 0, 1), 60.0f, false},
        {"turned", Vector3f(0, 0, 0), kTurnedLeft, 60.0f, false},
        {"field of view", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 30.0f, false},
        {"orthographic", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 60.0f, true},
    };
    // The point lies off centre on purpose: a ray through the middle of the screen keeps its
    // direction when the field of view changes, so it could not show a stale projection.
    const Vector2f point(600, 200);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.change);
        Camera& changed = MakeCamera("Changed");
        // The result is dropped; the cast is there so that an inverse of the unchanged state
        // exists before the setters run.
        changed.ScreenPointToRay(point);
        Transform& transform = *GameObjectOf(changed).QueryTransform();
        transform.SetPosition(c.position);
        transform.SetRotation(c.rotation);
        // In the "moved" and "turned" rows this sets the 60 degrees a new camera already has, so
        // the transform alone changes there.
        changed.SetFieldOfView(c.fieldOfView);
        changed.SetOrthographic(c.orthographic);
        Camera& fresh = MakeCamera("Fresh", c.position, c.rotation);
        fresh.SetFieldOfView(c.fieldOfView);
        fresh.SetOrthographic(c.orthographic);
        // The reference camera is cast first, so another camera's cast falls between the two casts
        // of the changed one.
        const CameraRay expected = fresh.ScreenPointToRay(point);
        const CameraRay actual = changed.ScreenPointToRay(point);
        // Both cameras are in the same state and should go through the same arithmetic, so the
        // tolerance can be much tighter than the default.
        ExpectNear(actual.origin, expected.origin, 1e-5f);
        ExpectNear(actual.direction, expected.direction, 1e-5f);
    }
    // Twelve cameras a unit apart, cast in turn twice: each ray starts at its own camera.
    std::vector<Camera*> row;
    // Pointers are kept while further cameras are made, which relies on cameras staying at their
    // addresses until the test ends.
    for (int i = 0; i < 12; ++i)
        row.push_back(&MakeCamera("Row", Vector3f(static_cast<float>(i), 0, 0), Quaternionf(0, 0, 0, 1)));
    // In the second round eleven other cameras have been cast since a camera's own last turn, so
    // its inverse may have been replaced and must then be rebuilt for the right camera.
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < 12; ++i)
        {
            SCOPED_TRACE(testing::Message() << "round " << round << " camera " << i);
            // These cameras look along +Z, so the near plane shifts the origin in z alone and x
            // names the camera the ray belongs to.
            EXPECT_NEAR(row[static_cast<size_t>(i)]->ScreenPointToRay(Vector2f(400, 300)).origin.x, static_cast<float>(i),
                        kTolerance);
        }
}

TEST_F(CameraTest, ConversionsFailSafelyWhenThereIsNoScreen)
{
    // A position away from the origin tells the two fallbacks apart: a failed point is the zero
    // vector, while a failed ray starts at the camera.
    Camera& camera = MakeCamera("Main", Vector3f(1, 2, 3));
    SetTestScreenSize(0, 0);
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(10, 10, 5)), Vector3f(0, 0, 0));
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Screen position out of view frustum (screen pos 10.000000, 10.000000, 5.000000) (Camera rect 0 0 0 0)"));
    // Without clearing, the entry from the failed point conversion would still be there and the
    // check for a silent ray below would fail.
    m_Log.Clear();
    const CameraRay ray = camera.ScreenPointToRay(Vector2f(10, 10));
    ExpectNear(ray.origin, Vector3f(1, 2, 3));
    ExpectNear(ray.direction, Vector3f(0, 0, 1));
    // An empty rect has no positive component: the ray fails silently.
    EXPECT_FALSE(m_Log.HasEntryContaining("out of view frustum"));
    // Viewport fractions of an empty rect are 0, not infinities.
    ExpectNear(camera.ScreenToViewportPoint(Vector3f(10, 10, 5)), Vector3f(0, 0, 5));
    // The depth needs no screen: 13 - 3 = 10 units ahead is still reported, while x and y fall
    // back to 0.
    ExpectNear(camera.WorldToViewportPoint(Vector3f(1, 2, 13)), Vector3f(0, 0, 10));
}

TEST_F(CameraTest, ConversionsFailWithTheRectWhenTheViewCannotBeInverted)
{
    Camera& camera = MakeCamera("Main", Vector3f(1, 2, 3));
    Matrix4x4f singular;
    // An all-zero matrix has no inverse, so the conversions fail although the screen and the pixel
    // rect are in order.
    singular.SetZero();
    camera.SetWorldToCameraMatrix(singular);
    ExpectNear(camera.ScreenToWorldPoint(Vector3f(400, 300, 5)), Vector3f(0, 0, 0));
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Screen position out of view frustum (screen pos 400.000000, 300.000000, 5.000000) (Camera rect 0 0 800 600)"));
    // Unlike with an empty rect, the ray logs its failure here, and its message gives two screen
    // components because a ray has no depth.
    const CameraRay ray = camera.ScreenPointToRay(Vector2f(400, 300));
    ExpectNear(ray.direction, Vector3f(0, 0, 1));
    EXPECT_TRUE(m_Log.HasEntryContaining(
        "Screen position out of view frustum (screen pos 400.000000, 300.000000) (Camera rect 0 0 800 600)"));
}

TEST_F(CameraTest, GateFitFillProjectsLikeNoneWhenSensorAndViewportAspectsAgree)
{
    SetTestScreenSize(900, 600); // 3:2, like the 36 x 24 sensor
    Camera& fill = MakeCamera("Fill");
    Camera& none = MakeCamera("None");
    for (Camera* camera : {&fill, &none})
    {
        camera->SetUsePhysicalProperties(true);
        // A shift in both axes makes the comparison below cover the off-centre entries too, which
        // would be 0 for a centred lens.
        camera->SetLensShift(Vector2f(0.1f, 0.05f));
    }
    fill.SetGateFit(kGateFitFill);
    none.SetGateFit(kGateFitNone);
    // At equal aspects, 900 / 600 = 36 / 24 = 1.5, filling crops nothing, so the two modes must
    // give the same matrix.
    EXPECT_TRUE(CompareApproximately(fill.GetProjectionMatrix(), none.GetProjectionMatrix(), 1e-5f));
    // The lens shift moves the projection centre.
    EXPECT_NEAR(fill.GetProjectionMatrix().Get(0, 2), 0.2f, 1e-5f);
    // Clip space is 2 units wide, so a shift given as a fraction of the sensor doubles on the way
    // into the matrix: 0.05 becomes 0.1, as 0.1 becomes 0.2 in x.
    EXPECT_NEAR(fill.GetProjectionMatrix().Get(1, 2), 0.1f, 1e-5f);
}

TEST_F(CameraTest, ExplicitProjectionDecidesPlanesAndSkyboxWhenSet)
{
    Camera& camera = MakeCamera("Main");
    // These planes differ from the 2 and 50 of the explicit matrix, so the checks can tell which
    // source was used.
    camera.SetNear(0.5f);
    camera.SetFar(200.0f);
    Matrix4x4f plain;
    plain.SetPerspective(60.0f, 1.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(plain);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-3f);
    // Entries (2, 2) = -52/48 and (2, 3) = -200/48 are enough to give both planes back. Far comes
    // from a division by the small difference 52/48 - 1, which magnifies rounding errors, hence
    // the wider tolerance.
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 1e-2f);
    // The skybox takes the explicit matrix with its own depth range.
    Matrix4x4f skybox = camera.GetSkyboxProjectionMatrix(1.0f);
    EXPECT_FLOAT_EQ(skybox.Get(0, 0), plain.Get(0, 0));
    // The depth terms use the argument 1 as near and the camera's own far of 200, not the 50 of
    // the explicit matrix: (200 + 1) / (200 - 1).
    EXPECT_NEAR(skybox.Get(2, 2), -201.0f / 199.0f, 1e-5f);

    Matrix4x4f offCentre = plain;
    // The shifted centre serves as a marker: it would show up in the skybox matrix below if the
    // explicit projection were still used there.
    offCentre.Get(0, 2) = 0.25f;
    offCentre.Get(2, 0) = 0.5f; // oblique: the skybox keeps the implicit projection
    camera.SetProjectionMatrix(offCentre);
    // With the oblique term present the planes are no longer taken from the matrix, and the
    // camera's own settings answer instead.
    EXPECT_FLOAT_EQ(camera.GetProjectionNear(), 0.5f);
    EXPECT_FLOAT_EQ(camera.GetProjectionFar(), 200.0f);
    skybox = camera.GetSkyboxProjectionMatrix(1.0f);
    EXPECT_EQ(skybox.Get(0, 2), 0.0f);

    camera.ResetProjectionMatrix();
    EXPECT_EQ(camera.GetProjectionMatrixMode(), kCameraProjectionImplicit);
    // No field of view was set, so this is the default of 60 degrees: the cotangent of half of it,
    // about 1.732.
    EXPECT_NEAR(camera.GetProjectionMatrix().Get(1, 1), 1.0f / std::tan(30.0f * 3.14159265f / 180.0f), 1e-4f);
}

TEST_F(CameraTest, FrustumSizeFollowsTheProjectionWhenMeasuredAtADistance)
{
    Camera& camera = MakeCamera("Main");
    camera.SetFieldOfView(90.0f);
    Vector2f size = camera.GetFrustumSizeAtDistance(10.0f);
    // Height is 2 * distance * tan(half the angle) = 2 * 10 * 1 = 20, and the width follows from
    // the 4:3 screen.
    EXPECT_NEAR(size.y, 20.0f, 1e-3f);
    EXPECT_NEAR(size.x, 20.0f * 4.0f / 3.0f, 1e-3f);
    camera.SetOrthographic(true);
    size = camera.GetFrustumSizeAtDistance(10.0f);
    // Here 10 is twice the orthographic size of 5 and not the distance, which has no influence in
    // this mode.
    EXPECT_NEAR(size.y, 10.0f, 1e-5f);
    EXPECT_NEAR(size.x, 10.0f * 4.0f / 3.0f, 1e-4f);
}

TEST_F(CameraTest, RenderLoopConversionsGiveCameraSpacePointsWhenAsked)
{
    Camera& camera = MakeCamera("Main");
    camera.SetFieldOfView(90.0f);
    camera.SetAspect(2.0f);
    Vector3f corners[4];
    camera.GetFrustumCorners(Rectf(0, 0, 1, 1), 10.0f, kCameraEyeMono, corners);
    // At distance 10 with 90 degrees and 2:1, the view is 40 wide and 20 high.
    ExpectNear(corners[0], Vector3f(-20, -10, 10));
    ExpectNear(corners[1], Vector3f(-20, 10, 10));
    ExpectNear(corners[2], Vector3f(20, 10, 10));
    ExpectNear(corners[3], Vector3f(20, -10, 10));
    camera.GetFrustumCorners(Rectf(0.5f, 0.5f, 0.5f, 0.5f), 2.0f, kCameraEyeMono, corners);
    // At distance 2 the whole view is 8 wide and 4 high, so its upper right quarter runs from the
    // axis at (0, 0) to (4, 2).
    ExpectNear(corners[0], Vector3f(0, 0, 2));
    ExpectNear(corners[2], Vector3f(4, 2, 2));

    const Vector3f centre = camera.ViewportToCameraPoint(Vector3f(0.5f, 0.5f, 7.0f));
    EXPECT_NEAR(centre.x, 0.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 0.0f, 1e-4f);
    EXPECT_EQ(centre.z, 7.0f);
}

TEST_F(CameraTest, RestoredMatrixStateUndoesAReplacementWhenRestored)
{
    Camera& camera = MakeCamera("Main", Vector3f(0, 0, 4));
    // The state must be saved before either matrix is replaced. It carries the modes as well as
    // the matrices, since both are expected to be implicit again after the restore.
    const Camera::MatrixState saved = camera.SaveMatrixState();
    Matrix4x4f other;
    other.SetOrtho(-1, 1, -1, 1, 0, 10);
    camera.SetProjectionMatrix(other);
    camera.SetWorldToCameraMatrix(Matrix4x4f::Identity);
    camera.RestoreMatrixState(saved);
    EXPECT_EQ(camera.GetProjectionMatrixMode(), kCameraProjectionImplicit);
    EXPECT_TRUE(camera.IsWorldToCameraImplicit());
    EXPECT_TRUE(camera.GetProjectionMatrix().IsPerspective());
    // The identity view set above would put the camera at the origin, so z = 4 shows that the
    // transform decides the view again.
    ExpectNear(camera.GetCameraToWorldMatrix().GetPosition(), Vector3f(0, 0, 4));
}
