// QuarnEngine.Camera from script code over engine cameras: settings written and read back through the
// natives, point conversions agreeing with the engine camera's own, the main, current and all cameras,
// and the errors raised for null cameras and bad arrays.
#include "Runtime/Export/Tests/ScriptSceneFixture.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/ImageFilters.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullDeviceCaps.h"
#include "Runtime/GfxDeviceNull/GfxDeviceNull.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Math/Quaternionf.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/Export/Tests/GameObjectTestScripts.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace CameraScriptTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;
using ScriptCamera = QuarnEngine::Camera;
using Eye = QuarnEngine::Camera::MonoOrStereoscopicEye;

// MakeCamera gives this tag to the cameras that get_main is expected to find.
constexpr uint16_t kMainCameraTag = 5;
// The null entry marks the end of the list, so it has to stay last.
const char* const kCameraComponents[] = {"Transform", "Camera", nullptr};

// The screen size the cameras are told while the fixture is up. The expected pixel numbers in the
// tests follow from 800 by 600.
Vector2f s_Screen(800.0f, 600.0f);
Vector2f TestScreen()
{
    return s_Screen;
}

Vector3f ToNative(Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}

// Exact on purpose: the script call is expected to pass on the engine's own result, so even a
// rounding difference counts as a failure.
void ExpectSame(Vector3 script, const Vector3f& engine)
{
    EXPECT_EQ(script.x, engine.x);
    EXPECT_EQ(script.y, engine.y);
    EXPECT_EQ(script.z, engine.z);
}

// For values worked out by hand or sent through several matrices, where rounding is expected. The
// round trip from screen to world and back passes a wider tolerance.
void ExpectNear(Vector3 actual, Vector3 expected, float tolerance = 1e-3f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The exception's class name when the call raises, else "".
std::string RaisedBy(const std::function<void()>& call, std::string* message = nullptr)
{
    // Only script exceptions are turned into a name. Any other C++ exception passes through and
    // fails the test that made the call.
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        // Written only when the call raises; otherwise the caller's string keeps what it had.
        if (message != nullptr)
            *message = exception.Get()->GetMessage()->ToUtf8();
        return exception.Get()->GetClass()->GetName();
    }
    return std::string();
}

// Puts the cameras on a fixed screen size and clears the process-wide state that rendering tests
// touch: the current camera and the three static camera delegates.
class CameraScriptTest : public ExportTests::ScriptSceneFixture
{
protected:
    void SetUp() override
    {
        ScriptSceneFixture::SetUp();
        s_Screen = Vector2f(800.0f, 600.0f);
        // Setting a source returns the one before it, which TearDown puts back.
        m_PreviousSource = SetCameraScreenSizeSource(&TestScreen);
    }
    void TearDown() override
    {
        // Cleared before the base fixture takes the scene down, so that the render manager does
        // not go on naming a camera of this test. The manager may be absent, hence the check.
        if (RenderManager* manager = GetRenderManagerPtr())
            manager->SetCurrentCamera(nullptr);
        ScriptCamera::onPreCull = nullptr;
        ScriptCamera::onPreRender = nullptr;
        ScriptCamera::onPostRender = nullptr;
        ScriptSceneFixture::TearDown();
        SetCameraScreenSizeSource(m_PreviousSource);
    }

    // A camera on its own active game object at `position` turned by `rotation`, with its script object.
    Camera& MakeCamera(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                       const Quaternionf& rotation = Quaternionf(0, 0, 0, 1), uint16_t tag = 0)
    {
        GameObject& gameObject = CreateGameObjectWithComponents(name, false, 0, kCameraComponents);
        Keep(&gameObject);
        gameObject.SetTag(tag);
        gameObject.Activate(); // a tagged object joins the tagged list on activation
        gameObject.QueryTransform()->SetPositionAndRotation(position, rotation);
        // The game object owns the camera, so the reference is good only until that object is
        // destroyed.
        return *gameObject.QueryComponent<Camera>();
    }
    // Asking twice for the same camera gives the same script object, which lets tests compare the
    // references for identity.
    Ref<ScriptCamera> ScriptOf(Camera& camera) { return WrapperOf<ScriptCamera>(&camera); }

    CameraScreenSizeSource m_PreviousSource = nullptr;
};

TEST_F(CameraScriptTest, ScriptObjectOfAnEngineCameraIsAQuarnEngineCameraWhenAskedFor)
{
    Camera& camera = MakeCamera("Camera");
    Ref<ScriptCamera> script = ScriptOf(camera);
    ASSERT_FALSE(script.IsNull());
    // Checks the exact class, so a wrapper of a base component type would not do.
    EXPECT_EQ(script->GetClass(), ScriptCamera::StaticClass());
    // The script object finds its engine camera through this pointer; it is what each call from
    // script ends up using.
    EXPECT_EQ(script->GetCachedPtr(), static_cast<void*>(&camera));
}

TEST_F(CameraScriptTest, SettingsWrittenFromScriptReachTheEngineCameraAndReadBack)
{
    Camera& camera = MakeCamera("Camera");
    Ref<ScriptCamera> script = ScriptOf(camera);

    // Values are checked on the engine camera as well as through the script getter. A setter and
    // getter that were wrong in the same way would agree with each other but not with the engine.
    script->set_nearClipPlane(0.5f);
    script->set_farClipPlane(250.0f);
    EXPECT_EQ(camera.GetNear(), 0.5f);
    EXPECT_EQ(camera.GetFar(), 250.0f);
    EXPECT_EQ(script->get_nearClipPlane(), 0.5f);
    EXPECT_EQ(script->get_farClipPlane(), 250.0f);

    // The engine clamps the field of view.
    const struct
    {
        float written;
        float stored;
    } fovs[] = {{45.0f, 45.0f}, {0.0f, 0.00001f}, {200.0f, 179.0f}, {-5.0f, 0.00001f}};
    // The stored value stays between 0.00001 and 179: 45 passes unchanged, 0 and -5 are raised to
    // the lower end, and 200 comes down to 179.
    for (const auto& c : fovs)
    {
        SCOPED_TRACE(c.written);
        script->set_fieldOfView(c.written);
        EXPECT_EQ(camera.GetFieldOfView(), c.stored);
        EXPECT_EQ(script->get_fieldOfView(), c.stored);
    }

    script->set_orthographic(true);
    script->set_orthographicSize(7.5f);
    EXPECT_TRUE(camera.GetOrthographic());
    EXPECT_TRUE(script->get_orthographic());
    EXPECT_EQ(script->get_orthographicSize(), 7.5f);

    script->set_depth(-3.0f);
    EXPECT_EQ(camera.GetDepth(), -3.0f);
    EXPECT_EQ(script->get_depth(), -3.0f);

    // No viewport has been set yet, so the whole 800 by 600 screen counts and the ratio is about
    // 1.333.
    EXPECT_FLOAT_EQ(script->get_aspect(), 800.0f / 600.0f) << "follows the viewport until set";
    script->set_aspect(2.0f);
    EXPECT_EQ(camera.GetAspect(), 2.0f);
    // Once written, the aspect no longer follows the viewport.
    EXPECT_FALSE(camera.IsAspectImplicit());

    // Turns off bit 5 alone: all ones without 0x20 is 0xFFFFFFDF. Script holds the mask as a
    // signed integer and the engine as an unsigned one, with the same bits.
    script->set_cullingMask(-1 ^ (1 << 5));
    EXPECT_EQ(camera.GetCullingMask(), 0xFFFFFFDFu);
    EXPECT_EQ(script->get_cullingMask(), -1 ^ (1 << 5));
    EXPECT_EQ(script->get_eventMask(), -1);

    script->set_clearFlags(QuarnEngine::CameraClearFlags::SolidColor);
    EXPECT_EQ(camera.GetClearFlags(), static_cast<uint32_t>(kCameraClearSolidColor));
    // Written as SolidColor and read as Color: the enumeration has two names for the one value.
    EXPECT_EQ(script->get_clearFlags(), QuarnEngine::CameraClearFlags::Color);

    script->set_backgroundColor(QuarnEngine::Color{0.25f, 0.5f, 0.75f, 1.0f});
    EXPECT_EQ(camera.GetBackgroundColor().r, 0.25f);
    EXPECT_EQ(camera.GetBackgroundColor().g, 0.5f);
    EXPECT_EQ(camera.GetBackgroundColor().b, 0.75f);
    EXPECT_EQ(camera.GetBackgroundColor().a, 1.0f);

    // Motion vectors without depth get depth added, with a warning, not an exception.
    script->set_depthTextureMode(QuarnEngine::DepthTextureMode::MotionVectors);
    // 5 is 4 and 1 together, the mode that was asked for and the depth mode added to it.
    EXPECT_EQ(static_cast<int32_t>(script->get_depthTextureMode()), 5);

    script->set_useOcclusionCulling(false);
    EXPECT_FALSE(camera.GetUseOcclusionCulling());
    EXPECT_TRUE(camera.GetUseJitteredProjectionForTransparent()) << "transparents follow the jitter by default";
    script->set_useJitteredProjectionMatrixForTransparentRendering(false);
    EXPECT_FALSE(camera.GetUseJitteredProjectionForTransparent());
    // Compared with the engine camera only, so the test does not fix which default it has.
    EXPECT_EQ(script->get_allowHDR(), camera.GetAllowHDR());
    EXPECT_EQ(script->get_targetDisplay(), 0);
    ExpectSame(script->get_velocity(), Vector3f(0, 0, 0));
}

TEST_F(CameraScriptTest, ViewportRectsReadBackAsTheEngineComputesThemWhenSetFromScript)
{
    Camera& camera = MakeCamera("Camera");
    Ref<ScriptCamera> script = ScriptOf(camera);
    // Fractions of the screen: it starts half way across and a quarter of the way up, and covers
    // half of each side.
    QuarnEngine::Rect half{0.5f, 0.25f, 0.5f, 0.5f};
    script->set_rect(half);
    const Rectf stored = camera.GetNormalizedViewportRect();
    EXPECT_EQ(stored.x, 0.5f);
    EXPECT_EQ(stored.y, 0.25f);
    EXPECT_EQ(stored.width, 0.5f);
    EXPECT_EQ(stored.height, 0.5f);
    QuarnEngine::Rect read = script->get_rect();
    EXPECT_EQ(read.m_XMin, 0.5f);
    EXPECT_EQ(read.m_Height, 0.5f);

    QuarnEngine::Rect pixels = script->get_pixelRect();
    // x is 0.5 * 800 = 400 and y is 0.25 * 600 = 150; the size is 0.5 * 800 = 400 by 0.5 * 600 =
    // 300.
    EXPECT_EQ(pixels.m_XMin, 400.0f);
    EXPECT_EQ(pixels.m_YMin, 150.0f);
    EXPECT_EQ(pixels.m_Width, 400.0f);
    EXPECT_EQ(pixels.m_Height, 300.0f);
    EXPECT_EQ(script->get_pixelWidth(), 400);
    EXPECT_EQ(script->get_pixelHeight(), 300);
}

TEST_F(CameraScriptTest, MatricesFromScriptAreTheEngineCamerasAndAnExplicitProjectionHoldsUntilReset)
{
    // Moved and turned by 45 degrees about y (sine and cosine of 22.5 degrees), so that the view
    // matrix and its inverse differ and a mix-up of the two would be seen.
    Camera& camera = MakeCamera("Camera", Vector3f(1, 2, 3), Quaternionf(0, 0.3826834f, 0, 0.9238795f));
    Ref<ScriptCamera> script = ScriptOf(camera);
    const QuarnEngine::Matrix4x4 worldToCamera = script->get_worldToCameraMatrix();
    const QuarnEngine::Matrix4x4 cameraToWorld = script->get_cameraToWorldMatrix();
    const QuarnEngine::Matrix4x4 projection = script->get_projectionMatrix();
    const Matrix4x4f engineWorldToCamera = camera.GetWorldToCameraMatrix();
    const Matrix4x4f engineCameraToWorld = camera.GetCameraToWorldMatrix();
    const Matrix4x4f engineProjection = camera.GetProjectionMatrix();
    // 64 bytes are the sixteen floats. Comparing memory also demands the same element order on
    // both sides, so a transposed copy fails.
    EXPECT_EQ(std::memcmp(&worldToCamera, &engineWorldToCamera, 64), 0);
    EXPECT_EQ(std::memcmp(&cameraToWorld, &engineCameraToWorld, 64), 0);
    EXPECT_EQ(std::memcmp(&projection, &engineProjection, 64), 0);

    QuarnEngine::Matrix4x4 explicitProjection = projection;
    // Doubling one element gives a matrix that can be told from the computed one by m00 alone.
    explicitProjection.m00 *= 2.0f;
    script->set_projectionMatrix(explicitProjection);
    script->set_fieldOfView(30.0f); // ignored while the explicit matrix holds
    EXPECT_EQ(script->get_projectionMatrix().m00, explicitProjection.m00);
    script->ResetProjectionMatrix();
    EXPECT_EQ(camera.GetProjectionMatrixMode(), kCameraProjectionImplicit);
    // After the reset the projection is computed from the camera's settings again, so the doubled
    // element must be gone.
    EXPECT_NE(script->get_projectionMatrix().m00, explicitProjection.m00);
}

// Every conversion through script code gives exactly what the engine camera gives, over a table of
// camera set-ups and points.
TEST_F(CameraScriptTest, PointConversionsAgreeWithTheEngineCameraWhenCalledFromScript)
{
    struct Setup
    {
        const char* what;
        Vector3f position;
        Quaternionf rotation;
        bool orthographic;
        // Read as the orthographic size when the flag above is set, otherwise as the field of view
        // in degrees.
        float fovOrSize;
        Rectf viewport;
    };
    const Setup setups[] = {
        {"perspective at the origin", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), false, 60.0f, Rectf(0, 0, 1, 1)},
        {"perspective moved and turned", Vector3f(3, -2, 10), Quaternionf(0, 0.3826834f, 0, 0.9238795f), false, 35.0f,
         Rectf(0, 0, 1, 1)},
        {"orthographic", Vector3f(0, 5, -10), Quaternionf(0, 0, 0, 1), true, 5.0f, Rectf(0, 0, 1, 1)},
        {"perspective in a sub-viewport", Vector3f(0, 0, -5), Quaternionf(0, 0, 0, 1), false, 60.0f,
         Rectf(0.25f, 0.5f, 0.5f, 0.5f)},
    };
    // The points include awkward ones: (0, 0, -5) is behind the camera at the origin and is the
    // very position of the sub-viewport camera.
    const Vector3 worldPoints[] = {{0, 0, 5}, {1, 2, 8}, {-4, 3, 20}, {0, 0, -5}, {2, -1, 0.5f}};
    // The screen centre, two opposite corners and a position between pixels, each with its own
    // distance in z.
    const Vector3 screenPoints[] = {{400, 300, 10}, {0, 0, 1}, {800, 600, 50}, {123.5f, 456.25f, 3}};

    for (const Setup& setup : setups)
    {
        SCOPED_TRACE(setup.what);
        // Each set-up gets a new camera, so no setting carries over from the row before.
        Camera& camera = MakeCamera(setup.what, setup.position, setup.rotation);
        Ref<ScriptCamera> script = ScriptOf(camera);
        script->set_orthographic(setup.orthographic);
        if (setup.orthographic)
            script->set_orthographicSize(setup.fovOrSize);
        else
            script->set_fieldOfView(setup.fovOrSize);
        script->set_rect(QuarnEngine::Rect{setup.viewport.x, setup.viewport.y, setup.viewport.width,
                                           setup.viewport.height});
        for (Vector3 p : worldPoints)
        {
            SCOPED_TRACE(testing::Message() << "world " << p.x << "," << p.y << "," << p.z);
            ExpectSame(script->WorldToScreenPoint(p), camera.WorldToScreenPoint(ToNative(p)));
            ExpectSame(script->WorldToViewportPoint(p), camera.WorldToViewportPoint(ToNative(p)));
            // Asking for the mono eye has to give the same as naming no eye.
            ExpectSame(script->WorldToScreenPoint(p, Eye::Mono), camera.WorldToScreenPoint(ToNative(p)));
        }
        for (Vector3 s : screenPoints)
        {
            SCOPED_TRACE(testing::Message() << "screen " << s.x << "," << s.y << "," << s.z);
            ExpectSame(script->ScreenToWorldPoint(s), camera.ScreenToWorldPoint(ToNative(s)));
            ExpectSame(script->ScreenToViewportPoint(s), camera.ScreenToViewportPoint(ToNative(s)));
            // The script's result is fed to both sides below, so the viewport conversion is
            // compared on one identical input.
            const Vector3 viewport = script->ScreenToViewportPoint(s);
            ExpectSame(script->ViewportToWorldPoint(viewport), camera.ViewportToWorldPoint(ToNative(viewport)));
            // Round trip through the world and back.
            ExpectNear(script->WorldToScreenPoint(script->ScreenToWorldPoint(s)), s, 2e-2f);

            const QuarnEngine::Ray ray = script->ScreenPointToRay(Vector2{s.x, s.y}, Eye::Mono);
            const CameraRay engineRay = camera.ScreenPointToRay(Vector2f(s.x, s.y));
            ExpectSame(ray.m_Origin, engineRay.origin);
            ExpectSame(ray.m_Direction, engineRay.direction);
            // A Vector3 position drops z; no eye means the camera's own view.
            const QuarnEngine::Ray fromVector3 = script->ScreenPointToRay(Vector3{s.x, s.y, 123.0f});
            // The 123 in z must leave no trace: the ray equals the one made from x and y alone.
            ExpectSame(fromVector3.m_Origin, engineRay.origin);
            ExpectSame(fromVector3.m_Direction, engineRay.direction);
        }
    }
}

TEST_F(CameraScriptTest, ConversionsPlaceKnownPointsWhereTheViewPutsThem)
{
    Camera& camera = MakeCamera("Camera", Vector3f(0, 0, -10));
    Ref<ScriptCamera> script = ScriptOf(camera);
    // The camera looks down +z from z = -10: the world origin is the screen centre, 10 units away.
    ExpectNear(script->WorldToScreenPoint(Vector3{0, 0, 0}), Vector3{400, 300, 10});
    // The same point as a fraction of the viewport: 400 / 800 and 300 / 600. The distance stays in
    // world units.
    ExpectNear(script->WorldToViewportPoint(Vector3{0, 0, 0}), Vector3{0.5f, 0.5f, 10});
    // z is the distance from the camera, not a world coordinate: -10 + 4 = -6.
    ExpectNear(script->ViewportToWorldPoint(Vector3{0.5f, 0.5f, 4}), Vector3{0, 0, -6});
    // The pixel rect's corner is the viewport origin; z passes unchanged.
    ExpectSame(script->ScreenToViewportPoint(Vector3{0, 0, 7}), Vector3f(0, 0, 7));
    // A ray starts on the near plane, not at the camera.
    const QuarnEngine::Ray ray = script->ScreenPointToRay(Vector3{400, 300, 0});
    ExpectNear(ray.m_Origin, Vector3{0, 0, -10 + camera.GetNear()});
    ExpectNear(ray.m_Direction, Vector3{0, 0, 1});
    // The camera's own position projects with w = 0: the zero point.
    ExpectSame(script->WorldToScreenPoint(Vector3{0, 0, -10}), Vector3f(0, 0, 0));
}

TEST_F(CameraScriptTest, MainIsTheFirstEnabledTaggedCameraWhenAskedFromScript)
{
    EXPECT_TRUE(ScriptCamera::get_main().IsNull()) << "no camera at all";
    MakeCamera("Untagged");
    EXPECT_TRUE(ScriptCamera::get_main().IsNull()) << "cameras exist, none tagged";
    // Made before the enabled one and carrying the same tag, so a search that did not look at the
    // enabled state could return it.
    Camera& disabled = MakeCamera("Disabled main", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), kMainCameraTag);
    Camera& main = MakeCamera("Main", Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), kMainCameraTag);
    disabled.SetEnabled(false);

    Ref<ScriptCamera> found = ScriptCamera::get_main();
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(found->GetCachedPtr(), static_cast<void*>(&main));
    // Both references must be the same object, not just two wrappers of one camera.
    EXPECT_EQ(found, ScriptOf(main)) << "the camera's one script object";

    main.SetEnabled(false);
    EXPECT_TRUE(ScriptCamera::get_main().IsNull()) << "searched anew on every call";
    disabled.SetEnabled(true);
    // The tag alone was never lost: enabling the camera again is enough for it to be found.
    EXPECT_EQ(ScriptCamera::get_main(), ScriptOf(disabled));
}

TEST_F(CameraScriptTest, CurrentIsTheRenderManagersCurrentCameraWhenSet)
{
    // Relies on no camera being current at the start, which is why TearDown sets it back to null.
    EXPECT_TRUE(ScriptCamera::get_current().IsNull());
    Camera& camera = MakeCamera("Current");
    GetRenderManagerPtr()->SetCurrentCamera(&camera);
    EXPECT_EQ(ScriptCamera::get_current(), ScriptOf(camera));
}

TEST_F(CameraScriptTest, AllCamerasListsTheRegisteredCamerasInDepthOrder)
{
    // Counted first, so the test does not depend on the scene being without cameras.
    const int32_t before = ScriptCamera::get_allCamerasCount();
    Camera& back = MakeCamera("Back");
    Camera& front = MakeCamera("Front");
    Camera& disabled = MakeCamera("Disabled");
    disabled.SetEnabled(false);
    ScriptOf(front)->set_depth(5.0f);
    ScriptOf(back)->set_depth(-5.0f);
    // Three cameras were made but the disabled one is not listed, hence two more.
    ASSERT_EQ(ScriptCamera::get_allCamerasCount(), before + 2);

    Ref<System::Array<ScriptCamera>> all = ScriptCamera::get_allCameras();
    ASSERT_EQ(all->Length(), before + 2);
    // The cameras are looked up by identity, as others may stand in the list. A position still at
    // -1 after the loop means the camera is missing and stops the test.
    int32_t backAt = -1, frontAt = -1;
    for (int32_t i = 0; i < all->Length(); ++i)
    {
        if ((*all)[i] == ScriptOf(back))
            backAt = i;
        if ((*all)[i] == ScriptOf(front))
            frontAt = i;
    }
    ASSERT_GE(backAt, 0);
    ASSERT_GE(frontAt, 0);
    EXPECT_LT(backAt, frontAt) << "ascending depth";
}

TEST_F(CameraScriptTest, GetAllCamerasFillsFromTheStartAndRefusesAShortArray)
{
    MakeCamera("One");
    MakeCamera("Two");
    // At least 2, from the cameras just made, so the array that is one short still has an element
    // 0 to hold the marker.
    const int32_t count = ScriptCamera::get_allCamerasCount();
    Camera& markerCamera = MakeCamera("Marker");
    markerCamera.SetEnabled(false); // not among the registered cameras, only a marker in the array
    Ref<ScriptCamera> marker = ScriptOf(markerCamera);
    // Making the marker camera must not change the count, or the array lengths below would be off
    // by one.
    ASSERT_EQ(ScriptCamera::get_allCamerasCount(), count);

    // Exactly long enough.
    Ref<System::Array<ScriptCamera>> exact = System::Array<ScriptCamera>::New(count);
    EXPECT_EQ(ScriptCamera::GetAllCameras(exact), count);
    for (int32_t i = 0; i < count; ++i)
        EXPECT_FALSE((*exact)[i].IsNull());

    // Longer: the elements after the cameras keep their contents.
    Ref<System::Array<ScriptCamera>> longer = System::Array<ScriptCamera>::New(count + 2);
    (*longer)[count + 1] = marker;
    EXPECT_EQ(ScriptCamera::GetAllCameras(longer), count);
    // The first element past the cameras was never assigned and has to stay null, which shows that
    // filling stops at the count.
    EXPECT_TRUE((*longer)[count].IsNull());
    EXPECT_EQ((*longer)[count + 1], marker);

    // One short: ArgumentException, nothing written.
    Ref<System::Array<ScriptCamera>> shorter = System::Array<ScriptCamera>::New(count - 1);
    (*shorter)[0] = marker;
    EXPECT_EQ(RaisedBy([&] { ScriptCamera::GetAllCameras(shorter); }), "ArgumentException");
    // The marker is still in place, so the length is checked before the first camera is written.
    EXPECT_EQ((*shorter)[0], marker);

    // The script method raises a different class for null than the native function does when
    // called directly, as the next test shows.
    EXPECT_EQ(RaisedBy([&] { ScriptCamera::GetAllCameras(nullptr); }), "NullReferenceException");
}

TEST_F(CameraScriptTest, NativesRaiseForNullOrDestroyedCamerasAndNullArrays)
{
    Camera& camera = MakeCamera("Doomed");
    Ref<ScriptCamera> script = ScriptOf(camera);
    // Destroys the engine side only. The script object lives on through this reference but no
    // longer has a camera behind it.
    DestroyObjectHighLevel(&camera.GetGameObject());
    ASSERT_FALSE(script.IsNull());
    // Each kind of call is tried, a getter, a conversion and a setter, because each has to look
    // for the missing camera by itself.
    EXPECT_EQ(RaisedBy([&] { script->get_fieldOfView(); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { script->WorldToScreenPoint(Vector3{0, 0, 1}); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { script->set_rect(QuarnEngine::Rect{0, 0, 1, 1}); }), "NullReferenceException");

    // The native itself refuses a null array with the parameter name "cam".
    ScriptBindingTypes::QuarnEngine_Camera__GetAllCamerasImpl* impl = &CameraBindings::GetAllCamerasImpl;
    std::string message;
    // Called through the function pointer, so the checks in the script method GetAllCameras do not
    // run first.
    EXPECT_EQ(RaisedBy([&] { impl(nullptr); }, &message), "ArgumentNullException");
    EXPECT_NE(message.find("cam"), std::string::npos) << message;

    // Called directly with an array shorter than the camera list, it writes only what fits.
    MakeCamera("First");
    MakeCamera("Second");
    // With fewer than two cameras, an array of one would not be short and the next check would
    // prove nothing.
    ASSERT_GE(ScriptCamera::get_allCamerasCount(), 2);
    Ref<System::Array<ScriptCamera>> one = System::Array<ScriptCamera>::New(1);
    // The result is the number written, not the number of cameras there are.
    EXPECT_EQ(impl(one->Object()), 1);
    EXPECT_FALSE((*one)[0].IsNull());
}

TEST_F(CameraScriptTest, CopyFromTakesTheOtherCamerasSettingsAndOnlyLogsANullSource)
{
    Camera& source = MakeCamera("Source", Vector3f(4, 5, 6));
    Camera& target = MakeCamera("Target");
    ScriptOf(source)->set_fieldOfView(33.0f);
    ScriptOf(source)->set_depth(2.0f);
    // Both values were changed on the source first, so finding them on the target shows they were
    // copied and not already there.
    ScriptOf(target)->CopyFrom(ScriptOf(source));
    EXPECT_EQ(target.GetFieldOfView(), 33.0f);
    EXPECT_EQ(target.GetDepth(), 2.0f);

    // Emptied so that the message found below can only come from the copy that follows.
    m_Log.Clear();
    // An empty name means nothing was raised: a null source is reported in the log alone.
    EXPECT_EQ(RaisedBy([&] { ScriptOf(target)->CopyFrom(nullptr); }), "");
    EXPECT_TRUE(m_Log.HasEntryContaining("Camera to copy from must not be null")) << m_Log.GetConsoleText().c_str();
    // The target keeps what it took from the earlier copy; the refused one resets nothing.
    EXPECT_EQ(target.GetFieldOfView(), 33.0f);
}

// A handler that counts the cameras it was called with.
int32_t s_Calls = 0;
// Kept for comparing only. It does not hold the script object, so it must not be used once the
// test's own reference is gone.
ScriptCamera* s_LastCamera = nullptr;
void CountCall(Ref<ScriptCamera> camera)
{
    ++s_Calls;
    s_LastCamera = camera.Get();
}

TEST_F(CameraScriptTest, CameraEventsCallTheirHandlersOnlyWhenOneIsAttached)
{
    Camera& camera = MakeCamera("Rendering");
    Ref<ScriptCamera> script = ScriptOf(camera);
    // The counter is shared and not cleared by the fixture, so the test sets it to zero itself.
    s_Calls = 0;
    ScriptCamera::FireOnPreCull(script); // nothing attached: nothing happens
    ScriptCamera::FireOnPreRender(script);
    ScriptCamera::FireOnPostRender(script);
    EXPECT_EQ(s_Calls, 0);

    // Adding to an empty delegate is allowed and gives one with this single handler; the fixture's
    // TearDown takes it off again.
    ScriptCamera::onPreRender += System::Action<Ref<ScriptCamera>>::Static<&CountCall>();
    ScriptCamera::FireOnPreCull(script);
    // A handler on one event does not hear the others.
    EXPECT_EQ(s_Calls, 0);
    ScriptCamera::FireOnPreRender(script);
    EXPECT_EQ(s_Calls, 1);
    EXPECT_EQ(s_LastCamera, script.Get());
}
} // namespace CameraScriptTests

namespace CameraScriptTests
{
// The three handlers below add the name of their event, so one comparison checks the order and the
// number of calls together. Tests clear it before rendering.
std::vector<std::string> s_Delegates;
void RecordPreCull(Ref<ScriptCamera>)
{
    s_Delegates.push_back("onPreCull");
}
void RecordPreRender(Ref<ScriptCamera>)
{
    s_Delegates.push_back("onPreRender");
}
void RecordPostRender(Ref<ScriptCamera>)
{
    s_Delegates.push_back("onPostRender");
}

TEST_F(CameraScriptTest, RenderingACameraFiresTheStaticPreCullPreRenderAndPostRenderDelegatesOnceInThatOrder)
{
    GfxDeviceNull device(kGfxRendererOpenGLES3);
    // The null device is a local of the test, so the device in use before has to be put back
    // before the function ends.
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    Camera& camera = MakeCamera("Rendering");
    camera.SetAllowHDR(false);
    s_Delegates.clear();
    const Ref<System::Action<Ref<ScriptCamera>>> cull = ScriptCamera::onPreCull;
    const Ref<System::Action<Ref<ScriptCamera>>> pre = ScriptCamera::onPreRender;
    const Ref<System::Action<Ref<ScriptCamera>>> post = ScriptCamera::onPostRender;
    // Assigned and not added, so only the recording handlers run during the render; the delegates
    // saved above are put back afterwards.
    ScriptCamera::onPreCull = System::Action<Ref<ScriptCamera>>::Static<&RecordPreCull>();
    ScriptCamera::onPreRender = System::Action<Ref<ScriptCamera>>::Static<&RecordPreRender>();
    ScriptCamera::onPostRender = System::Action<Ref<ScriptCamera>>::Static<&RecordPostRender>();
    // Renders this one camera directly, without the render manager choosing cameras, so one call
    // must give each event once.
    camera.CustomRender(CameraRenderFlags::kSetViewport, nullptr, 0, Camera::DefaultPerformRenderFunction::Instance());
    EXPECT_EQ(s_Delegates, (std::vector<std::string>{"onPreCull", "onPreRender", "onPostRender"}));
    ScriptCamera::onPreCull = cull;
    ScriptCamera::onPreRender = pre;
    ScriptCamera::onPostRender = post;
    SetGfxDevice(previous);
}

TEST_F(CameraScriptTest, TargetTextureFromScriptMovesTheCameraOffScreenAndRenderDrawsIntoIt)
{
    GfxDeviceNull device(kGfxRendererOpenGLES3);
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    Camera& camera = MakeCamera("Rendering");
    camera.SetAllowHDR(false);
    // An engine object made by hand, which the test destroys itself at the end.
    RenderTexture* texture = Object::Produce<RenderTexture>();
    texture->Reset();
    texture->SetWidth(40);
    texture->SetHeight(20);
    Ref<ScriptCamera> script = ScriptOf(camera);
    EXPECT_EQ(script->get_targetTexture().Get(), nullptr);
    Ref<QuarnEngine::RenderTexture> wrapper = WrapperOf<QuarnEngine::RenderTexture>(texture);
    script->set_targetTexture(wrapper);
    // The getter returns the very wrapper that was set, not a second one for the same texture.
    EXPECT_EQ(script->get_targetTexture().Get(), wrapper.Get());
    EXPECT_EQ(camera.GetTargetTexture(), texture);
    RenderManager& manager = *GetRenderManagerPtr();
    // Setting a target puts the camera on the manager's off-screen list. The size is asserted
    // because the next line reads element 0.
    ASSERT_EQ(manager.GetOffScreenCameraIDs().size(), 1u);
    EXPECT_EQ(manager.GetOffScreenCameraIDs()[0], camera.GetInstanceID());
    // The pixel size now comes from the 40 by 20 texture and no longer from the 800 wide screen.
    EXPECT_EQ(script->get_pixelWidth(), 40);

    // A disabled camera renders from script too.
    camera.SetEnabled(false);
    s_Delegates.clear();
    const Ref<System::Action<Ref<ScriptCamera>>> pre = ScriptCamera::onPreRender;
    ScriptCamera::onPreRender = System::Action<Ref<ScriptCamera>>::Static<&RecordPreRender>();
    script->Render();
    ScriptCamera::onPreRender = pre;
    // One entry shows that the call really rendered, and did so once, although the camera is
    // disabled.
    EXPECT_EQ(s_Delegates, std::vector<std::string>{"onPreRender"});
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the active target is restored";
    // Detached before the texture is destroyed, so the camera is never left pointing at a dead
    // target; this also takes it off the off-screen list.
    script->set_targetTexture(nullptr);
    EXPECT_TRUE(manager.GetOffScreenCameraIDs().empty());
    DestroySingleObject(texture);
    SetGfxDevice(previous);
}

TEST_F(CameraScriptTest, ABehaviourWithOnRenderImageOnTheCameraRunsAsItsFinalEffectOnTheCamerasImage)
{
    GfxDeviceNull device(kGfxRendererOpenGLES3);
    GfxDevice* previous = GetUncheckedGfxDevice();
    SetGfxDevice(&device);
    // The null device's formats, so that the stack's intermediate can be made.
    const GraphicsCaps savedCaps = GetGraphicsCaps();
    FillNullDeviceCaps(GetGraphicsCaps(), false);
    // The lookup the engine's graphics start-up installs.
    SetCameraImageFilterLookup(&FindCameraImageFilters);
    Camera& camera = MakeCamera("Effects");
    camera.SetAllowHDR(false);
    Ref<QuarnEngine::GameObject> gameObject = WrapperOf<QuarnEngine::GameObject>(camera.GetGameObjectPtr());
    // Adding the component is all it takes: the behaviour enters the camera's filter list when it
    // is enabled, with no call from the test.
    Ref<GameObjectTestScripts::ImageEffectProbe> probe =
        gameObject->AddComponent<GameObjectTestScripts::ImageEffectProbe>();
    // It has to be in the final list and not in the opaque one, as the two are kept apart.
    ASSERT_EQ(camera.GetImageFilters().GetFinalFilters().size(), 1u) << "the behaviour joined on enabling";
    EXPECT_TRUE(camera.GetImageFilters().GetOpaqueFilters().empty());

    GetRenderManagerPtr()->RenderCameras(0);

    EXPECT_EQ(probe->m_Calls, 1);
    ASSERT_FALSE(probe->m_Source.IsNull()) << "the camera's image, in the stack's intermediate";
    // The probe holds a script texture; its cached pointer leads to the engine texture whose size
    // can be compared.
    auto* source = static_cast<RenderTexture*>(probe->m_Source->GetCachedPtr());
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->GetWidth(), camera.GetPixelWidth());
    EXPECT_TRUE(probe->m_Destination.IsNull()) << "the last camera's effect writes the back buffer";

    probe->set_enabled(false);
    EXPECT_FALSE(camera.HasImageFilters()) << "a disabled behaviour leaves the list";
    GetRenderManagerPtr()->RenderCameras(0);
    // Still 1 after a second frame, so the disabled behaviour was not called again.
    EXPECT_EQ(probe->m_Calls, 1);
    // Lookup, capabilities and device are process-wide, and the fixture's TearDown above restores
    // none of them, so the test does it here.
    SetCameraImageFilterLookup(nullptr);
    GetGraphicsCaps() = savedCaps;
    SetGfxDevice(previous);
}
} // namespace CameraScriptTests
