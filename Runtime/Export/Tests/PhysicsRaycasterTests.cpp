// The canvas UI's physics ray casting over the core image's ray-cast cache: which entries the cache
// takes from what the physics images offer, the 3D and 2D physics ray casters (camera, layers, clip
// distance, ordering, the reused hit buffer, sorting from the sprite renderer) and the graphic ray
// caster's blocking by physics objects in front of a world-space canvas. A stand-in offers the casts
// with fixed hits, as a physics image would, so each test picks which modules are "in the build".
#include "Runtime/Export/Tests/UIControlFixture.h"

#include "Runtime/Camera/Camera.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/Canvas.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Quaternion.h"
#include "ScriptAPI/Core/ReflectionMethodsCache.h"
#include "ScriptAPI/Core/SpriteRenderer.h"
#include "ScriptAPI/Core/Transform.h"
#include "ScriptAPI/UI/EventSystems/PhysicsRaycaster.h"
#include "ScriptAPI/UI/EventSystems/Raycasters.h"
#include "ScriptAPI/UI/Image.h"
#include "ScriptAPI/UIModule/Canvas.h"
#include "ScriptAPI/UIModule/CanvasRenderer.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace PhysicsRaycasterTests
{
using QuarnEngine::PhysicsQueryModule;
using QuarnEngine::PhysicsRaycastHit;
using QuarnEngine::Ray;
using QuarnEngine::ReflectionMethodsCache;
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using QuarnEngine::UI::GraphicRaycaster;
using QuarnEngine::UI::Physics2DRaycaster;
using QuarnEngine::UI::PhysicsRaycaster;
using QuarnEngine::UI::RaycastResult;
using QuarnEngine::UI::RaycastResults;
using ScriptRuntime::Ref;
using HitArray = ReflectionMethodsCache::HitArray;
using Names = std::vector<std::string>;

Vector2f s_Screen(800.0f, 600.0f);
Vector2f TestScreen()
{
    return s_Screen;
}

// What one module's stand-in answers and what it was asked.
struct StandInWorld
{
    std::vector<PhysicsRaycastHit> hits;
    std::vector<float> distances;
    std::vector<int32_t> masks;
    std::vector<const HitArray*> buffers;

    Ref<HitArray> All(float distance, int32_t mask)
    {
        distances.push_back(distance);
        masks.push_back(mask);
        Ref<HitArray> found = HitArray::New(static_cast<int32_t>(hits.size()));
        for (size_t i = 0; i < hits.size(); ++i)
            (*found)[static_cast<int32_t>(i)] = hits[i];
        return found;
    }
    int32_t Into(const Ref<HitArray>& buffer, float distance, int32_t mask)
    {
        distances.push_back(distance);
        masks.push_back(mask);
        buffers.push_back(buffer.Get());
        int32_t count = 0;
        for (; count < buffer->Length() && count < static_cast<int32_t>(hits.size()); ++count)
            (*buffer)[count] = hits[static_cast<size_t>(count)];
        return count;
    }
};

StandInWorld s_World3D;
StandInWorld s_World2D;

// The casts a physics image offers, through the same seam; the 3D one's single cast under the 2D
// call type as well, which the cache must not take for the 2D entry.
void Offer3D()
{
    using Cache = ReflectionMethodsCache;
    Cache::RegisterOperation<bool(Ray, PhysicsRaycastHit&, float, int32_t)>(
        PhysicsQueryModule::ThreeD, Cache::kRaycast, [](Ray, PhysicsRaycastHit&, float, int32_t) { return false; });
    Cache::RegisterOperation<PhysicsRaycastHit(Vector2, Vector2, float, int32_t)>(
        PhysicsQueryModule::ThreeD, Cache::kRaycast, [](Vector2, Vector2, float, int32_t) { return PhysicsRaycastHit{}; });
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        PhysicsQueryModule::ThreeD, Cache::kRaycastAll, [](Ray, float d, int32_t m) { return s_World3D.All(d, m); });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        PhysicsQueryModule::ThreeD, Cache::kRaycastNonAlloc,
        [](Ray, Ref<HitArray> buffer, float d, int32_t m) { return s_World3D.Into(buffer, d, m); });
}

void Offer2D()
{
    using Cache = ReflectionMethodsCache;
    Cache::RegisterOperation<PhysicsRaycastHit(Vector2, Vector2, float, int32_t)>(
        PhysicsQueryModule::TwoD, Cache::kRaycast, [](Vector2, Vector2, float, int32_t) { return PhysicsRaycastHit{}; });
    // Under a name the cache does not ask for: never taken.
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        PhysicsQueryModule::TwoD, "RaycastAll", [](Ray, float, int32_t) { return HitArray::New(0); });
    Cache::RegisterOperation<Ref<HitArray>(Ray, float, int32_t)>(
        PhysicsQueryModule::TwoD, Cache::kGetRayIntersectionAll, [](Ray, float d, int32_t m) { return s_World2D.All(d, m); });
    Cache::RegisterOperation<int32_t(Ray, Ref<HitArray>, float, int32_t)>(
        PhysicsQueryModule::TwoD, Cache::kGetRayIntersectionNonAlloc,
        [](Ray, Ref<HitArray> buffer, float d, int32_t m) { return s_World2D.Into(buffer, d, m); });
}

// A camera at the origin looking along +z over an 800 x 600 screen (its rays start on the near plane,
// 1 ahead), a world-space canvas 10 units in front of it with one 4 x 4 image at its centre, and stand-in physics worlds that each test fills.
class PhysicsRaycasterTest : public UIControlTests::UIControlFixture
{
protected:
    void SetUp() override
    {
        UIControlFixture::SetUp();
        m_PreviousSource = SetCameraScreenSizeSource(&TestScreen);
        ReflectionMethodsCache::ResetForTests();
        s_World3D = StandInWorld{};
        s_World2D = StandInWorld{};
        m_CameraObject = Object("Camera");
        m_Camera = m_CameraObject->AddComponent<QuarnEngine::Camera>();
        m_Camera->set_nearClipPlane(1.0f);
        m_Camera->set_farClipPlane(101.0f);
    }
    void TearDown() override
    {
        ReflectionMethodsCache::ResetForTests();
        SetCameraScreenSizeSource(m_PreviousSource);
        UIControlFixture::TearDown();
    }

    PhysicsRaycastHit HitOn(const char* name, float distance)
    {
        Ref<QuarnEngine::GameObject> object = Object(name);
        return PhysicsRaycastHit{Vector3{1.0f, 2.0f, distance}, Vector3{0.0f, 0.0f, -1.0f}, distance,
                                 Ref<QuarnEngine::Component>(object->get_transform().Get())};
    }
    Ref<GraphicRaycaster> MakeWorldCanvas(QuarnEngine::RenderMode mode = QuarnEngine::RenderMode::WorldSpace)
    {
        Ref<QuarnEngine::GameObject> canvasObject = Object("Canvas");
        RectOf(canvasObject);
        Ref<QuarnEngine::Canvas> canvas = canvasObject->AddComponent<QuarnEngine::Canvas>();
        canvas->set_renderMode(mode);
        canvas->set_worldCamera(m_Camera);
        Ref<GraphicRaycaster> caster = canvasObject->AddComponent<GraphicRaycaster>();
        canvasObject->get_transform()->set_position(Vector3{0.0f, 0.0f, 10.0f});
        Ref<QuarnEngine::GameObject> imageObject = Object("Graphic", canvasObject);
        Ref<QuarnEngine::RectTransform> rect = RectOf(imageObject);
        rect->set_sizeDelta(Vector2{4.0f, 4.0f});
        rect->set_anchoredPosition(Vector2{0.0f, 0.0f});
        if (mode == QuarnEngine::RenderMode::ScreenSpaceOverlay)
            rect->set_sizeDelta(Vector2{4000.0f, 4000.0f});
        imageObject->AddComponent<QuarnEngine::CanvasRenderer>();
        imageObject->AddComponent<QuarnEngine::UI::Image>();
        GetCanvasManager()->RebuildElementOrder(*static_cast<::Canvas*>(canvas->GetCachedPtr()));
        return caster;
    }
    template <class Caster> Names Cast(const Ref<Caster>& caster, Vector2 at = Vector2{400.0f, 300.0f})
    {
        Ref<RaycastResults> results = ScriptRuntime::New<RaycastResults>();
        results->Add(RaycastResult{}); // a hit of another caster already listed
        caster->Raycast(Pointer(at), results);
        m_Results.clear();
        Names names;
        for (int32_t i = 1; i < results->Count(); ++i)
        {
            m_Results.push_back((*results)[i]);
            names.push_back((*results)[i].gameObject->get_name()->ToUtf8());
        }
        return names;
    }

    CameraScreenSizeSource m_PreviousSource = nullptr;
    Ref<QuarnEngine::GameObject> m_CameraObject;
    Ref<QuarnEngine::Camera> m_Camera;
    std::vector<RaycastResult> m_Results;
};

// Each entry is filled only from a module that offered an operation under the entry's name with
// exactly its call type; the cache is built once, so a later offer changes nothing.
TEST_F(PhysicsRaycasterTest, TheCacheTakesEachEntryFromTheModuleThatOffersItExactly)
{
    struct Case
    {
        const char* name;
        bool threeD;
        bool twoD;
    };
    const Case cases[] = {{"no physics", false, false}, {"3D only", true, false}, {"2D only", false, true}, {"both", true, true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReflectionMethodsCache::ResetForTests();
        if (c.threeD)
            Offer3D();
        if (c.twoD)
            Offer2D();
        ReflectionMethodsCache& cache = ReflectionMethodsCache::instance();
        EXPECT_EQ(bool(cache.raycast3DSingle), c.threeD);
        EXPECT_EQ(bool(cache.raycast3DAll), c.threeD);
        EXPECT_EQ(bool(cache.raycast3DNonAlloc), c.threeD);
        EXPECT_EQ(bool(cache.raycast2DSingle), c.twoD) << "the 3D module's cast of the 2D call type is not the 2D one";
        EXPECT_EQ(bool(cache.rayIntersection2DAll), c.twoD);
        EXPECT_EQ(bool(cache.rayIntersection2DNonAlloc), c.twoD);
        if (!c.twoD)
        {
            Offer2D();
            EXPECT_FALSE(ReflectionMethodsCache::instance().rayIntersection2DAll) << "built once, never retried";
        }
    }
}

// The physics casters' common refusals and their camera: none without any camera, the main camera
// without one of their own; the layer mask the camera's culling cuts; the distance to the far plane
// along the ray, infinite across the view; nothing for a pointer outside the camera's pixels.
TEST_F(PhysicsRaycasterTest, PhysicsCastersCastFromTheirCameraOnTheLayersItDraws)
{
    Offer3D();
    s_World3D.hits = {HitOn("Box", 5.0f)};
    Ref<PhysicsRaycaster> caster = m_CameraObject->AddComponent<PhysicsRaycaster>();
    EXPECT_EQ(caster->get_eventCamera().Get(), m_Camera.Get());
    EXPECT_EQ(caster->get_finalEventMask(), m_Camera->get_cullingMask());

    m_Camera->set_cullingMask(~(1 << 3));
    caster->set_eventMask(QuarnEngine::LayerMask{(1 << 3) | (1 << 4)});
    EXPECT_EQ(Cast(caster), Names{"Box"});
    EXPECT_EQ(s_World3D.masks.back(), 1 << 4) << "layer 3 is culled by the camera";
    EXPECT_NEAR(s_World3D.distances.back(), 100.0f, 1e-3f) << "far minus near over the ray's z";

    struct Edge
    {
        Vector2 at;
        bool hits;
    };
    const Edge edges[] = {{{0.0f, 0.0f}, true}, {{799.0f, 599.0f}, true}, {{800.0f, 300.0f}, false},
                          {{400.0f, 600.0f}, false}, {{-1.0f, 300.0f}, false}};
    for (const Edge& edge : edges)
    {
        SCOPED_TRACE(testing::Message() << edge.at.x << ", " << edge.at.y);
        EXPECT_EQ(Cast(caster, edge.at).size(), edge.hits ? 1u : 0u) << "the left and bottom edges are inside";
    }

    // A third of a turn about (1, 1, 1) takes the view axis exactly onto x.
    m_CameraObject->get_transform()->set_rotation(QuarnEngine::Quaternion{0.5f, 0.5f, 0.5f, 0.5f});
    Cast(caster);
    EXPECT_EQ(s_World3D.distances.back(), std::numeric_limits<float>::infinity()) << "a ray across the view";

    Ref<QuarnEngine::GameObject> bare = Object("Bare");
    Ref<PhysicsRaycaster> cameraless = bare->AddComponent<PhysicsRaycaster>();
    EXPECT_TRUE(cameraless->get_eventCamera().IsNull()) << "no main camera";
    EXPECT_EQ(cameraless->get_depth(), PhysicsRaycaster::kNoEventCameraDepth);
    EXPECT_EQ(cameraless->get_finalEventMask(), -1);
    const size_t casts = s_World3D.distances.size();
    EXPECT_EQ(Cast(cameraless), Names{});
    EXPECT_EQ(s_World3D.distances.size(), casts) << "nothing cast without a camera";

    // Tagged as the main camera, the camera serves the caster without one.
    m_CameraObject->SetActive(false);
    static_cast<::GameObject*>(m_CameraObject->GetCachedPtr())->SetTag(5);
    m_CameraObject->SetActive(true);
    m_CameraObject->get_transform()->set_rotation(QuarnEngine::Quaternion::get_identity());
    EXPECT_EQ(cameraless->get_eventCamera().Get(), m_Camera.Get());
    EXPECT_EQ(Cast(cameraless), Names{"Box"});
}

// 3D hits are appended nearest first with indices continuing the list; a buffer size above 0 casts
// into one buffer, made again only when the size changes; a module that is absent yields nothing.
TEST_F(PhysicsRaycasterTest, The3DCasterSortsItsHitsAndReusesItsBuffer)
{
    Ref<PhysicsRaycaster> caster = m_CameraObject->AddComponent<PhysicsRaycaster>();
    EXPECT_EQ(Cast(caster), Names{}) << "no 3D module";

    ReflectionMethodsCache::ResetForTests();
    Offer3D();
    s_World3D.hits = {HitOn("Five", 5.0f), HitOn("Two", 2.0f), HitOn("Nine", 9.0f)};
    ASSERT_EQ(Cast(caster), (Names{"Two", "Five", "Nine"}));
    for (size_t i = 0; i < m_Results.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(m_Results[i].index, static_cast<float>(i + 1));
        EXPECT_EQ(m_Results[i].raycaster.Get(), caster.Get());
        EXPECT_EQ(m_Results[i].worldNormal, (Vector3{0.0f, 0.0f, -1.0f}));
        EXPECT_EQ(m_Results[i].screenPosition, (Vector2{400.0f, 300.0f}));
        EXPECT_EQ(m_Results[i].sortingOrder, 0);
    }
    EXPECT_EQ(m_Results[0].distance, 2.0f);
    EXPECT_EQ(m_Results[0].worldPosition, (Vector3{1.0f, 2.0f, 2.0f}));

    caster->set_maxRayIntersections(4);
    EXPECT_EQ(Cast(caster), (Names{"Two", "Five", "Nine"}));
    Cast(caster);
    caster->set_maxRayIntersections(8);
    Cast(caster);
    Cast(caster);
    ASSERT_EQ(s_World3D.buffers.size(), 4u);
    EXPECT_EQ(s_World3D.buffers[0], s_World3D.buffers[1]) << "size 4 reused";
    EXPECT_NE(s_World3D.buffers[1], s_World3D.buffers[2]) << "made again for size 8";
    EXPECT_EQ(s_World3D.buffers[2], s_World3D.buffers[3]) << "size 8 reused";
    EXPECT_EQ(s_World3D.buffers[3]->Length(), 8);

    caster->set_maxRayIntersections(2);
    EXPECT_EQ(Cast(caster), (Names{"Two", "Five"})) << "as many as the buffer holds, then sorted";
}

// 2D hits keep the module's order, measure from the camera to the hit point flattened to z = 0, and
// rank by the sorting layer and order of the sprite renderer on the hit object (0 without one).
TEST_F(PhysicsRaycasterTest, The2DCasterRanksItsHitsByTheirSpriteRenderer)
{
    Ref<Physics2DRaycaster> caster = m_CameraObject->AddComponent<Physics2DRaycaster>();
    Offer3D();
    s_World3D.hits = {HitOn("Box", 1.0f)};
    EXPECT_EQ(Cast(caster), Names{}) << "no 2D module: the 3D casts are not used";

    ReflectionMethodsCache::ResetForTests();
    Offer2D();
    m_CameraObject->get_transform()->set_position(Vector3{0.0f, 0.0f, -10.0f});
    s_World2D.hits = {HitOn("Far", 7.0f), HitOn("Near", 3.0f)};
    Ref<QuarnEngine::SpriteRenderer> sprite =
        s_World2D.hits[0].collider->get_gameObject()->AddComponent<QuarnEngine::SpriteRenderer>();
    ASSERT_TRUE(static_cast<bool>(sprite));
    sprite->set_sortingOrder(12);
    for (int32_t size : {0, 4})
    {
        SCOPED_TRACE(size);
        caster->set_maxRayIntersections(size);
        ASSERT_EQ(Cast(caster), (Names{"Far", "Near"}));
        EXPECT_EQ(m_Results[0].sortingOrder, 12);
        EXPECT_EQ(m_Results[0].sortingLayer, sprite->get_sortingLayerID());
        EXPECT_EQ(m_Results[1].sortingOrder, 0);
        EXPECT_EQ(m_Results[1].index, 2.0f);
        EXPECT_EQ(m_Results[0].worldPosition, (Vector3{1.0f, 2.0f, 0.0f}));
        EXPECT_NEAR(m_Results[0].distance, std::sqrt(1.0f + 4.0f + 100.0f), 1e-4f);
    }
}

// Physics objects in front of a world-space canvas hide its graphic, behind it they do not; a 2D hit
// replaces the 3D distance even when farther; a module that is absent blocks nothing; an overlay canvas
// never casts.
TEST_F(PhysicsRaycasterTest, PhysicsObjectsInFrontOfAWorldCanvasBlockItsHits)
{
    using Blocking = GraphicRaycaster::BlockingObjects;
    Ref<GraphicRaycaster> caster = MakeWorldCanvas();
    ASSERT_EQ(Cast(caster), Names{"Graphic"}) << "the canvas's graphic under the centre";
    EXPECT_NEAR(m_Results[0].distance, 9.0f, 1e-3f) << "from the ray's start on the near plane";

    struct Case
    {
        const char* name;
        Blocking blocking;
        bool offer2D;
        std::vector<float> hits3D;
        std::vector<float> hits2D;
        bool shown;
    };
    const Case cases[] = {
        {"2D in front", Blocking::TwoD, true, {}, {5.0f}, false},
        {"2D behind", Blocking::TwoD, true, {}, {15.0f}, true},
        {"2D at the graphic", Blocking::TwoD, true, {}, {9.0f}, false},
        {"3D in front", Blocking::ThreeD, true, {4.0f}, {}, false},
        {"3D ignored by 2D blocking", Blocking::TwoD, true, {4.0f}, {}, true},
        {"all: a farther 2D hit wins", Blocking::All, true, {4.0f}, {20.0f}, true},
        {"all: a nearer 2D hit", Blocking::All, true, {20.0f}, {4.0f}, false},
        {"no blocking", Blocking::None, true, {4.0f}, {4.0f}, true},
        {"2D module absent", Blocking::TwoD, false, {}, {5.0f}, true},
        {"2D module absent, 3D still blocks", Blocking::All, false, {4.0f}, {5.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ReflectionMethodsCache::ResetForTests();
        Offer3D();
        if (c.offer2D)
            Offer2D();
        s_World3D.hits.clear();
        s_World2D.hits.clear();
        for (float d : c.hits3D)
            s_World3D.hits.push_back(HitOn("Box", d));
        for (float d : c.hits2D)
            s_World2D.hits.push_back(HitOn("Sprite", d));
        caster->set_blockingObjects(c.blocking);
        EXPECT_EQ(Cast(caster).size(), c.shown ? 1u : 0u);
    }
    EXPECT_NEAR(s_World2D.distances.back(), 100.0f, 1e-3f) << "the camera's clip distance along the ray";
    EXPECT_EQ(s_World2D.masks.back(), -1) << "the blocking mask, all layers";
}

TEST_F(PhysicsRaycasterTest, AnOverlayCanvasIsNeverBlocked)
{
    Offer3D();
    Offer2D();
    s_World3D.hits = {HitOn("Box", 0.5f)};
    s_World2D.hits = {HitOn("Sprite", 0.5f)};
    Ref<GraphicRaycaster> caster = MakeWorldCanvas(QuarnEngine::RenderMode::ScreenSpaceOverlay);
    caster->set_blockingObjects(GraphicRaycaster::BlockingObjects::All);
    ASSERT_EQ(Cast(caster).size(), 1u);
    EXPECT_EQ(m_Results[0].distance, 0.0f);
    EXPECT_TRUE(s_World3D.distances.empty() && s_World2D.distances.empty()) << "no physics cast at all";
}
} // namespace PhysicsRaycasterTests
