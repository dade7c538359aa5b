// The 2D ray casts as script code makes them: the Physics2D and PhysicsScene2D overloads reaching the
// engine's queries through their natives, hits read back as colliders, the array, list and fresh-array
// forms, input no query takes, and the camera's mouse-event ray.
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/InputLegacy/CameraRaycastHelper.h"
#include "ScriptAPI/Physics2D/Collider2D.h"
#include "ScriptAPI/Physics2D/Physics2D.h"
#include "ScriptAPI/Physics2D/Physics2DModuleScripts.h"
#include "ScriptAPI/Physics2D/Tests/Physics2DWorldScriptTest.h"

#include <cmath>
#include <functional>
#include <limits>
#include <vector>

namespace Physics2DScriptTests
{
using QuarnEngine::ContactFilter2D;
using QuarnEngine::Physics2D;
using QuarnEngine::PhysicsScene2D;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using ScriptAPIFixtures::RaisedBy;
using Hit2D = QuarnEngine::RaycastHit2D;
using HitArray = System::Array<Hit2D>;
using HitList = System::Collections::Generic::List<Hit2D>;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

class Raycast2DScriptTest : public Physics2DWorldScriptTest
{
protected:
    // A static unit box at (x, y) and depth z.
    GameObject& Box(const char* name, float x, float y, float z = 0.0f)
    {
        GameObject& box = MakeBox(name, x, y, TestBox{}, false, false, false);
        box.QueryTransform()->SetPosition(Vector3f(x, y, z));
        return box;
    }
    static int32_t IDOf(GameObject& gameObject) { return ColliderOf(gameObject).GetInstanceID(); }
    static QuarnEngine::Ray MakeRay(Vector3 origin, Vector3 direction)
    {
        QuarnEngine::Ray ray{};
        ray.Ctor(origin, direction);
        return ray;
    }
    static std::vector<int32_t> IDs(const Ref<HitArray>& hits, int32_t count)
    {
        std::vector<int32_t> ids;
        for (int32_t i = 0; i < count; ++i)
            ids.push_back((*hits)[i].collider);
        return ids;
    }
    static ContactFilter2D NoFilter() { return ContactFilter2D{}; }
};

TEST_F(Raycast2DScriptTest, ScriptRaysGiveTheNearestHitAndItsColliderAndAllZeroForAMiss)
{
    GameObject& near = Box("near", 2, 0);
    GameObject& far = Box("far", 5, 0);
    Simulate(1);

    const Hit2D hit = Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0});
    EXPECT_EQ(hit.collider, IDOf(near));
    EXPECT_NEAR(hit.get_distance(), 1.5f, 0.02f);
    EXPECT_NEAR(hit.fraction, 1.5f, 0.02f); // an infinite ray: the fraction is the distance
    EXPECT_EQ(hit.get_collider().GetObject(), WrapperOf<QuarnEngine::Collider2D>(&ColliderOf(near)).GetObject());

    // The depth range of the layer-mask overloads: only "far" lies at depth 0 once "near" moves.
    near.QueryTransform()->SetPosition(Vector3f(2, 0, 3));
    Simulate(1);
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, -1, -1.0f, 1.0f).collider, IDOf(far));
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, -1, 2.0f).collider, IDOf(near));

    const Hit2D miss = Physics2D::Raycast(Vector2{0, 0}, Vector2{-1, 0}, 10.0f);
    EXPECT_EQ(miss.collider, 0);
    EXPECT_EQ(miss.get_distance(), 0.0f);
    EXPECT_TRUE(miss.get_collider().IsNull());

    // A collider destroyed after the query is no longer found.
    const Hit2D stale = Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, 10.0f);
    ASSERT_EQ(stale.collider, IDOf(near));
    DestroyObjectHighLevel(&ColliderOf(near));
    EXPECT_TRUE(stale.get_collider().IsNull());
}

TEST_F(Raycast2DScriptTest, ArrayAndListFormsFillTheCallersStorage)
{
    GameObject& a = Box("a", 2, 0);
    GameObject& b = Box("b", 4, 0);
    GameObject& c = Box("c", 6, 0);
    Simulate(1);
    const std::vector<int32_t> all{IDOf(a), IDOf(b), IDOf(c)};
    const PhysicsScene2D scene = Physics2D::get_defaultPhysicsScene();

    Ref<HitArray> one = HitArray::New(1);
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, NoFilter(), one), 1);
    EXPECT_EQ((*one)[0].collider, IDOf(a));
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, NoFilter(), HitArray::New(0), 10.0f), 0);
    Ref<HitArray> five = HitArray::New(5);
    const int32_t written = PhysicsScene2D{scene}.Raycast(Vector2{0, 0}, Vector2{1, 0}, 10.0f, NoFilter(), five);
    EXPECT_EQ(IDs(five, written), all);

    // A list of no capacity gets a fresh array of exactly the hit count; a roomier one keeps its own.
    Ref<HitList> list = ScriptRuntime::New<HitList>();
    list->Ctor();
    EXPECT_EQ(Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, NoFilter(), list, 10.0f), 3);
    EXPECT_EQ(list->Count(), 3);
    EXPECT_EQ(list->Capacity(), 3);
    EXPECT_EQ((*list)[2].collider, IDOf(c));
    Ref<HitList> roomy = ScriptRuntime::New<HitList>();
    roomy->Ctor(8);
    EXPECT_EQ(PhysicsScene2D{scene}.Raycast(Vector2{7, 0}, Vector2{-1, 0}, 10.0f, NoFilter(), roomy), 3);
    EXPECT_EQ(roomy->Capacity(), 8);
    EXPECT_EQ(roomy->Count(), 3);
    EXPECT_EQ((*roomy)[0].collider, IDOf(c));

    struct NullCase
    {
        const char* name;
        std::function<void()> call;
    };
    const NullCase nulls[] = {
        {"array", [] { Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, NoFilter(), Ref<HitArray>()); }},
        {"list", [] { Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, NoFilter(), Ref<HitList>(), 1.0f); }},
        {"intersection",
         [] { Physics2D::GetRayIntersectionNonAlloc(MakeRay(Vector3{0, 0, -10}, Vector3{0, 0, 1}), Ref<HitArray>()); }},
    };
    for (const NullCase& nullCase : nulls)
    {
        const ScriptAPIFixtures::Raised raised = RaisedBy(nullCase.call);
        EXPECT_EQ(raised.className, "ArgumentNullException") << nullCase.name;
        EXPECT_EQ(raised.paramName, "results") << nullCase.name;
    }
}

TEST_F(Raycast2DScriptTest, FilterOverloadsHandTheirFilterOnWithAnInvertedDepthRange)
{
    GameObject& inside = Box("inside", 2, 0, 1);
    Box("deeper", 4, 0, 9);
    GameObject& trigger = MakeBox("trigger", 6, 0, TestBox{}, false, true, false);
    Simulate(1);
    // Depth 5 down to -5, trigger colliders left out: the engine orders the range it is given.
    ContactFilter2D filter{};
    filter.m_UseDepth = true;
    filter.m_MinDepth = 5;
    filter.m_MaxDepth = -5;
    struct Overload
    {
        const char* name;
        std::function<std::vector<int32_t>()> cast;
    };
    const Overload overloads[] = {
        {"array",
         [&]
         {
             Ref<HitArray> hits = HitArray::New(4);
             return IDs(hits, Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, filter, hits));
         }},
        {"array and distance",
         [&]
         {
             Ref<HitArray> hits = HitArray::New(4);
             return IDs(hits, Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, filter, hits, 10.0f));
         }},
        {"list",
         [&]
         {
             Ref<HitList> list = ScriptRuntime::New<HitList>();
             list->Ctor();
             std::vector<int32_t> ids;
             for (int32_t i = 0; i < Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, filter, list, 10.0f); ++i)
                 ids.push_back((*list)[i].collider);
             return ids;
         }},
    };
    for (const Overload& overload : overloads)
        EXPECT_EQ(overload.cast(), (std::vector<int32_t>{IDOf(inside)})) << overload.name;
    filter.m_UseTriggers = true;
    Ref<HitArray> hits = HitArray::New(4);
    EXPECT_EQ(IDs(hits, Physics2D::Raycast(Vector2{0, 0}, Vector2{1, 0}, filter, hits)),
              (std::vector<int32_t>{IDOf(inside), IDOf(trigger)}));
}

TEST_F(Raycast2DScriptTest, RayIntersectionsComeInTheRaysDepthOrder)
{
    GameObject& low = Box("low", 0, 0, -2);
    GameObject& high = Box("high", 0, 0, 4);
    Box("beside", 5, 0, 1);
    Simulate(1);

    Ref<HitArray> forward = Physics2D::GetRayIntersectionAll(MakeRay(Vector3{0, 0, -10}, Vector3{0, 0, 1}));
    EXPECT_EQ(IDs(forward, forward->Length()), (std::vector<int32_t>{IDOf(low), IDOf(high)}));
    EXPECT_NEAR((*forward)[0].get_distance(), 8.0f, 1e-4f);
    Ref<HitArray> back = HitArray::New(4);
    const int32_t count =
        Physics2D::GetRayIntersectionNonAlloc(MakeRay(Vector3{0, 0, 10}, Vector3{0, 0, -1}), back, 100.0f, -1);
    EXPECT_EQ(IDs(back, count), (std::vector<int32_t>{IDOf(high), IDOf(low)}));

    // A ray that keeps its depth crosses no collider: an empty array, not null.
    Ref<HitArray> flat = Physics2D::GetRayIntersectionAll(MakeRay(Vector3{-5, 0, 0}, Vector3{1, 0, 0}), 20.0f);
    ASSERT_FALSE(flat.IsNull());
    EXPECT_EQ(flat->Length(), 0);
}

// The module's offers to the core image's ray-cast cache answer as the script casts do, as records
// flattened to z = 0; into a caller's buffer as many hits as it holds.
TEST_F(Raycast2DScriptTest, TheOffersToTheRayCastCacheAnswerAsTheScriptCasts)
{
    using QuarnEngine::ReflectionMethodsCache;
    ReflectionMethodsCache::ResetForTests();
    QuarnEngine::RegisterPhysics2DQueryOperations();
    ReflectionMethodsCache& cache = ReflectionMethodsCache::instance();
    ASSERT_TRUE(cache.raycast2DSingle && cache.rayIntersection2DAll && cache.rayIntersection2DNonAlloc);
    EXPECT_FALSE(cache.raycast3DSingle || cache.raycast3DAll) << "the 3D entries are the 3D module's";
    GameObject& low = Box("low", 0, 0, -2);
    GameObject& high = Box("high", 0, 0, 4);
    Simulate(1);

    const QuarnEngine::Ray ray = MakeRay(Vector3{0, 0, -10}, Vector3{0, 0, 1});
    const Ref<ReflectionMethodsCache::HitArray> all = cache.rayIntersection2DAll(ray, kInf, -1);
    ASSERT_EQ(all->Length(), 2);
    EXPECT_EQ((*all)[0].collider->GetInstanceID(), IDOf(low));
    EXPECT_EQ((*all)[1].collider->GetInstanceID(), IDOf(high));
    EXPECT_NEAR((*all)[0].distance, 8.0f, 1e-4f);
    EXPECT_EQ((*all)[0].point.z, 0.0f);
    const Ref<ReflectionMethodsCache::HitArray> one = ReflectionMethodsCache::HitArray::New(1);
    EXPECT_EQ(cache.rayIntersection2DNonAlloc(ray, one, kInf, -1), 1);
    EXPECT_EQ((*one)[0].collider->GetInstanceID(), IDOf(low));

    const Hit2D expected = Physics2D::Raycast(Vector2{-5, 0}, Vector2{1, 0}, kInf, -1);
    const QuarnEngine::PhysicsRaycastHit single = cache.raycast2DSingle(Vector2{-5, 0}, Vector2{1, 0}, kInf, -1);
    ASSERT_TRUE(static_cast<bool>(single.collider));
    EXPECT_EQ(single.collider->GetInstanceID(), expected.collider);
    EXPECT_EQ(single.distance, expected.distance);
    EXPECT_EQ(single.point.x, expected.point.x);
    EXPECT_FALSE(cache.raycast2DSingle(Vector2{-5, 9}, Vector2{1, 0}, kInf, -1).collider) << "a miss has no collider";
    ReflectionMethodsCache::ResetForTests();
}

TEST_F(Raycast2DScriptTest, BadRaysAndUnknownScenesGiveNoHits)
{
    Box("box", 0, 0);
    Simulate(1);
    struct BadRay
    {
        const char* name;
        Vector2 origin;
        Vector2 direction;
        float distance;
        int32_t scene;
    };
    const BadRay cases[] = {
        {"NaN origin", {kNaN, 0}, {1, 0}, 10.0f, 0},
        {"infinite origin", {-kInf, 0}, {1, 0}, 10.0f, 0},
        {"NaN direction", {-3, 0}, {kNaN, 0}, 10.0f, 0},
        {"infinite direction", {-3, 0}, {kInf, 0}, 10.0f, 0},
        {"NaN distance", {-3, 0}, {1, 0}, kNaN, 0},
        {"1e-30 ray", {-3, 0}, {1, 0}, 1e-30f, 0},
        {"1e-30 direction", {-3, 0}, {1e-30f, 0}, 1e-30f, 0},
        {"unknown scene", {-3, 0}, {1, 0}, 10.0f, 77},
    };
    for (const BadRay& bad : cases)
    {
        const PhysicsScene2D scene{bad.scene};
        EXPECT_EQ(PhysicsScene2D{scene}.Raycast(bad.origin, bad.direction, bad.distance).collider, 0) << bad.name;
        Ref<HitList> list = ScriptRuntime::New<HitList>();
        list->Ctor();
        EXPECT_EQ(PhysicsScene2D{scene}.Raycast(bad.origin, bad.direction, bad.distance, NoFilter(), list), 0)
            << bad.name;
        Ref<HitArray> hits = Physics2D::GetRayIntersectionAll_Internal(
            scene, Vector3{bad.origin.x, bad.origin.y, -5}, Vector3{bad.direction.x, bad.direction.y, 1},
            bad.distance, -1);
        ASSERT_FALSE(hits.IsNull()) << bad.name;
    }
    // A sane ray still hits afterwards.
    EXPECT_NE(Physics2D::Raycast(Vector2{-3, 0}, Vector2{1, 0}, 10.0f).collider, 0);
}
} // namespace Physics2DScriptTests

namespace Physics2DScriptTests
{
// The camera's mouse-event ray into the 2D world, through the legacy input module's script class.
class CameraRay2DScriptTest : public Raycast2DScriptTest
{
protected:
    Camera& MakeCamera()
    {
        const char* const components[] = {"Transform", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents("camera", true, 0, components);
        m_Objects.push_back(gameObject.GetInstanceID());
        gameObject.QueryTransform()->SetPosition(Vector3f(0, 0, -10));
        return *static_cast<Camera*>(AddComponent(gameObject, Camera::GetTypeStatic()));
    }
    ScriptingObjectPtr Cast(Camera& camera, Vector3f origin, Vector3f direction, float distance = 100.0f)
    {
        const QuarnEngine::Ray ray{{origin.x, origin.y, origin.z}, {direction.x, direction.y, direction.z}};
        return QuarnEngine::CameraRaycastHelper::RaycastTry2D(WrapperOf<QuarnEngine::Camera>(&camera), ray, distance, 0)
            .Get();
    }
    ScriptingObjectPtr WrapperOfObject(GameObject& gameObject)
    {
        return WrapperOf<QuarnEngine::GameObject>(&gameObject).GetObject();
    }
};

TEST_F(CameraRay2DScriptTest, TheCameraRayAnswersTheHitBodysGameObjectOnTheEventLayersOnly)
{
    Camera& camera = MakeCamera();
    camera.SetCullingMask(~0u);
    camera.SetEventMask(~0u);
    GameObject& body = MakeBox("body", 0, 0, TestBox{}, true, false, false);
    GameObject& still = Box("still", 4, 0);
    GameObject& hidden = Box("hidden", 8, 0);
    hidden.SetLayer(5);
    GameObject& ignored = Box("ignored", 12, 0);
    ignored.SetLayer(2);
    Simulate(1);
    const Vector3f forward(0, 0, 1);

    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), forward), WrapperOfObject(body));
    EXPECT_EQ(Cast(camera, Vector3f(4, 0, -10), Vector3f(0, 0, 5)), WrapperOfObject(still)); // normalised
    EXPECT_EQ(Cast(camera, Vector3f(8, 0, -10), forward), WrapperOfObject(hidden));
    camera.SetEventMask(~(1u << 5));
    EXPECT_EQ(Cast(camera, Vector3f(8, 0, -10), forward), nullptr); // outside the event mask
    EXPECT_EQ(Cast(camera, Vector3f(12, 0, -10), forward), nullptr); // layer 2 never
    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), Vector3f(0, 0, 1e-6f)), nullptr);
    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), forward, 1e-8f), nullptr);
    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), forward, kNaN), nullptr);
    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), forward, 5.0f), nullptr); // short of depth 0

    // Without the module: null.
    IPhysics2D* module = GetPhysicsManager2DModule();
    SetPhysicsManager2DModule(nullptr);
    EXPECT_EQ(Cast(camera, Vector3f(0, 0, -10), forward), nullptr);
    SetPhysicsManager2DModule(module);

    EXPECT_EQ(RaisedBy([&] {
                  const CameraRay ray{Vector3f(0, 0, -10), forward};
                  CameraRaycastHelperBindings::RaycastTry2D_Injected(nullptr, &ray, 100.0f, 0);
              }).className,
              "NullReferenceException");
}
} // namespace Physics2DScriptTests
