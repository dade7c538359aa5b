// The level editor's fit tools over a level root found through the level object loader: fitted sizes
// (width by 1.77 against height), the view point with the largest index fitted with one warning, the
// centred object, boundary markers spawned under their container (twice gives four; replacing removes
// the old ones first), zoom limits, and a missing root (one error, nothing changed).
#include "Game/EditorTools/FitTools/BoundaryMarkerTool.h"
#include "Game/EditorTools/FitTools/LevelFitTool.h"
#include "Game/EditorTools/FitTools/ObjectCentreTool.h"
#include "Game/EditorTools/FitTools/ViewPointFitTool.h"
#include "Game/EditorTools/FitTools/ZoomLimitFitTool.h"

#include "Game/Camera/BoundaryMarker.h"
#include "Game/Camera/CameraViewPoint.h"
#include "Game/Camera/Zoom/CameraZoomLimits.h"
#include "Game/LevelData/LevelObjectKey.h"
#include "Game/LevelLoading/LevelObjectLoader.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/ThumbnailSceneFixture.h"
#include "Libraries/StandardScripts/Pooling/ObjectPoolController.h"

#include <gtest/gtest.h>

namespace GameTests
{
namespace LevelFitToolsTests
{
using namespace Brenvik;
using QuarnEngine::GameObject;
using QuarnEngine::Vector3;

// Runs the fit tools on levels of known size and compares sizes, positions and log counts with
// values worked out by hand. A test gives the loader a root, creates a tool with MakeTool and
// calls its action; the tool reaches the root through LevelObjectLoader's static instance and
// finds the objects it changes in the scene. SetUp therefore has to install the instance before a
// tool runs. Where a tool must leave an object alone, the tests look for the components' starting
// values, maximumSize 30 and baseSize 20.
class LevelFitToolsTest : public ThumbnailSceneFixture
{
public:
    void SetUp() override
    {
        ThumbnailSceneFixture::SetUp();
        Ref<GameObject> holder = Make("loader");
        // Inactive, so that the loader does not wake; the instance is set by hand instead.
        holder->SetActive(false);
        m_Loader = holder->AddComponent<LevelObjectLoader>();
        LevelObjectLoader::set_Instance(m_Loader);
    }
    void TearDown() override
    {
        // The instance is static and outlives the fixture, so it is cleared before the base
        // teardown. The tools belong to no scene object, so those that MakeTool recorded are
        // destroyed here too.
        LevelObjectLoader::instance = nullptr;
        for (Ref<QuarnEngine::ScriptableObject>& tool : m_Tools)
            QuarnEngine::Object::DestroyImmediate(tool);
        ThumbnailSceneFixture::TearDown();
    }
    // A marker prefab below an inactive holder, as an asset is outside the scene: its instances are active.
    Ref<GameObject> MakeMarkerPrefab(const char* name)
    {
        Ref<GameObject> holder = Make("prefabs");
        holder->SetActive(false);
        Ref<GameObject> prefab = Make(name, holder);
        prefab->AddComponent<BoundaryMarker>();
        return prefab;
    }
    // The loader's root, with one box spanning the rectangle.
    Ref<GameObject> MakeLevel(float minX, float minY, float maxX, float maxY)
    {
        Ref<GameObject> root = Make("Level Objects");
        MakeBox("ground", root, minX, minY, maxX, maxY);
        m_Loader->root = root;
        return root;
    }
    template <class T> Ref<T> MakeTool()
    {
        Ref<T> tool = ScriptRuntime::Cast<T>(
            QuarnEngine::ScriptableObject::CreateInstance(ScriptRuntime::TypeOf<T>()).Get());
        m_Tools.push_back(Ref<QuarnEngine::ScriptableObject>(tool));
        return tool;
    }
    Ref<CameraViewPoint> MakeViewPoint(int32_t index)
    {
        Ref<CameraViewPoint> point = Make("view point")->AddComponent<CameraViewPoint>();
        point->viewId = index;
        // No level in these tests has its centre here, so a view point left alone can be told from
        // a moved one.
        point->get_transform()->set_position(Vector3{-7.0f, -7.0f, -7.0f});
        return point;
    }

    Ref<LevelObjectLoader> m_Loader;
    std::vector<Ref<QuarnEngine::ScriptableObject>> m_Tools;
};

TEST_F(LevelFitToolsTest, TheFittedSizeIsTheLargerOfWidthBy177AndHeightHalvedTimesTheFactor)
{
    struct Case
    {
        float width, height, expected;
    };
    // 40 / 1.77 = 22.6 exceeds the height 10 and halves to 11.3; 10 / 1.77 = 5.6 loses to 20,
    // which gives 10; 17.7 / 1.77 = 10 ties with the height and gives 5.
    const Case cases[] = {{40.0f, 10.0f, 40.0f / 1.77f * 0.5f}, {10.0f, 20.0f, 10.0f}, {17.7f, 10.0f, 5.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.width);
        EXPECT_NEAR(LevelFitTool::FittedSize(c.width, c.height, 1.0f), c.expected, 1e-4f);
        MakeLevel(0.0f, 0.0f, c.width, c.height);
        Ref<CameraZoomLimits> limits = Make("limits")->AddComponent<CameraZoomLimits>();
        Ref<ZoomLimitFitTool> tool = MakeTool<ZoomLimitFitTool>();
        tool->FitZoomLimits();
        EXPECT_FLOAT_EQ(limits->minimumSize, 15.0f);
        // The tool applies a factor of its own, 1.35, to the size for factor 1: 11.3 becomes about
        // 15.25.
        EXPECT_NEAR(limits->maximumSize, c.expected * 1.35f, 1e-4f);
        // The tool is not told which limits to fit, so this round's must be gone at once, or the
        // next tool could find the old ones instead of the new.
        QuarnEngine::Object::DestroyImmediate(limits->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(m_Loader->root);
    }
    EXPECT_NEAR(LevelFitTool::FittedSize(40.0f, 10.0f, 1.0f), 11.3f, 0.01f);
}

TEST_F(LevelFitToolsTest, OnlyTheViewPointWithTheLargestIndexIsFittedWithOneWarning)
{
    MakeLevel(-10.0f, 0.0f, 30.0f, 10.0f);
    Ref<CameraViewPoint> first = MakeViewPoint(0);
    Ref<CameraViewPoint> second = MakeViewPoint(2);
    Ref<ViewPointFitTool> tool = MakeTool<ViewPointFitTool>();
    tool->FitViewPoints();
    // The box from -10 to 30 and 0 to 10 has its centre at (10, 5). The depth goes from -7 to 0,
    // whereas the object centre tool keeps it.
    const Vector3 moved = second->get_transform()->get_position();
    EXPECT_FLOAT_EQ(moved.x, 10.0f);
    EXPECT_FLOAT_EQ(moved.y, 5.0f);
    EXPECT_FLOAT_EQ(moved.z, 0.0f);
    // The level is 40 by 10, so the size is 11.3 * 1.15, about 13.0.
    EXPECT_NEAR(second->baseSize, 40.0f / 1.77f * 0.5f * 1.15f, 1e-4f);
    EXPECT_FLOAT_EQ(first->get_transform()->get_position().x, -7.0f);
    EXPECT_FLOAT_EQ(first->baseSize, 20.0f);
    EXPECT_EQ(CountOf(m_Log, LogType::Warning), 1);
    EXPECT_EQ(CountLogged(ViewPointFitTool::kSeveral), 1);
}

TEST_F(LevelFitToolsTest, TheCentredObjectKeepsItsDepth)
{
    MakeLevel(0.0f, -4.0f, 8.0f, 0.0f);
    Ref<GameObject> centre = Make(ObjectCentreTool::kCentredName);
    centre->get_transform()->set_position(Vector3{50.0f, 50.0f, 3.0f});
    MakeTool<ObjectCentreTool>()->CentreObject();
    const Vector3 p = centre->get_transform()->get_position();
    EXPECT_FLOAT_EQ(p.x, 4.0f);
    EXPECT_FLOAT_EQ(p.y, -2.0f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
}

TEST_F(LevelFitToolsTest, MarkersArePlacedAtTheWidenedCornersUnderTheirContainer)
{
    Ref<GameObject> root = MakeLevel(0.0f, 0.0f, 20.0f, 10.0f);
    Ref<BoundaryMarkerTool> tool = MakeTool<BoundaryMarkerTool>();
    tool->markerPrefab = MakeMarkerPrefab("Corner Marker");
    tool->PlaceMarkers();
    tool->PlaceMarkers();
    Ref<QuarnEngine::Transform> container = root->get_transform()->Find(System::String::FromUtf8(BoundaryMarkerTool::kContainerName));
    ASSERT_FALSE(container.IsNull());
    ASSERT_EQ(container->get_childCount(), 4) << "placed twice without replacing";
    // Children 2 and 3 are the second run's pair, again 5 outside the box. Had the first pair
    // counted towards the extent, these would have moved out to -10 and 30.
    const Vector3 low = container->GetChild(2)->get_position();
    const Vector3 high = container->GetChild(3)->get_position();
    EXPECT_FLOAT_EQ(low.x, -5.0f);
    EXPECT_FLOAT_EQ(low.y, -5.0f);
    EXPECT_FLOAT_EQ(high.x, 25.0f);
    EXPECT_FLOAT_EQ(high.y, 15.0f);
    EXPECT_FLOAT_EQ(high.z, 0.0f);
    Ref<GameObject> marker = container->GetChild(0)->get_gameObject();
    // The object's name and its key both equal the prefab's name, with no suffix for a copy.
    EXPECT_EQ(marker->get_name()->ToUtf8(), "Corner Marker");
    ASSERT_FALSE(marker->GetComponent<LevelObjectKey>().IsNull());
    EXPECT_EQ(marker->GetComponent<LevelObjectKey>()->key->ToUtf8(), "Corner Marker");

    tool->replaceExisting = true;
    tool->PlaceMarkers();
    // The count is read right after the call, so the four old markers must be gone at once and not
    // at the end of the frame: 4 - 4 + 2 = 2.
    EXPECT_EQ(container->get_childCount(), 2) << "the old markers went first";
}

// The markers are level objects the level's spawner makes: a prefab with a pool hands out its own
// instances.
TEST_F(LevelFitToolsTest, MarkersOfAPooledPrefabAreInstancesOfItsPool)
{
    Ref<GameObject> root = MakeLevel(0.0f, 0.0f, 20.0f, 10.0f);
    Ref<GameObject> prefab = MakeMarkerPrefab("Pooled Marker");
    // This component is the difference from the plain prefab: the instances now come from a pool,
    // yet their name and key must turn out the same.
    prefab->AddComponent<Ostrevan::PoolableObject>();
    Ref<BoundaryMarkerTool> tool = MakeTool<BoundaryMarkerTool>();
    tool->markerPrefab = prefab;
    tool->PlaceMarkers();
    Ref<QuarnEngine::Transform> container = root->get_transform()->Find(System::String::FromUtf8(BoundaryMarkerTool::kContainerName));
    ASSERT_FALSE(container.IsNull());
    ASSERT_EQ(container->get_childCount(), 2);
    for (int32_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i);
        Ref<GameObject> marker = container->GetChild(i)->get_gameObject();
        EXPECT_EQ(marker->get_name()->ToUtf8(), "Pooled Marker");
        ASSERT_FALSE(marker->GetComponent<LevelObjectKey>().IsNull());
        EXPECT_EQ(marker->GetComponent<LevelObjectKey>()->key->ToUtf8(), "Pooled Marker");
        Ref<Ostrevan::PoolableObject> pooled = marker->GetComponent<Ostrevan::PoolableObject>();
        ASSERT_FALSE(pooled.IsNull());
        ASSERT_TRUE(pooled->get_IsPooled()) << "made by the prefab's pool";
        // Being pooled is not enough: the pool must belong to this very prefab.
        EXPECT_EQ(pooled->get_Pool()->get_Prefab(), prefab);
    }
    // The controller is reset through a static call, so that this test's pools do not carry over
    // into later ones.
    Ostrevan::ObjectPoolController::ResetForTests();
}

TEST_F(LevelFitToolsTest, WithoutARootEachToolLogsOneErrorAndChangesNothing)
{
    Ref<CameraZoomLimits> limits = Make("limits")->AddComponent<CameraZoomLimits>();
    Ref<CameraViewPoint> point = MakeViewPoint(0);
    // The loader is there, but its root was never set. There is no object to centre and no marker
    // prefab either, yet the four errors are all kNoRoot, so the missing root is what stops each
    // tool.
    MakeTool<ZoomLimitFitTool>()->FitZoomLimits();
    MakeTool<ViewPointFitTool>()->FitViewPoints();
    MakeTool<ObjectCentreTool>()->CentreObject();
    MakeTool<BoundaryMarkerTool>()->PlaceMarkers();
    EXPECT_EQ(CountLogged(LevelFitTool::kNoRoot), 4);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 4);
    EXPECT_FLOAT_EQ(limits->maximumSize, 30.0f);
    EXPECT_FLOAT_EQ(point->baseSize, 20.0f);
}

TEST_F(LevelFitToolsTest, ALevelWithoutAnExtentStopsTheToolsSilently)
{
    m_Loader->root = Make("Level Objects");
    Ref<CameraZoomLimits> limits = Make("limits")->AddComponent<CameraZoomLimits>();
    MakeTool<ZoomLimitFitTool>()->FitZoomLimits();
    EXPECT_FLOAT_EQ(limits->maximumSize, 30.0f);
    Ref<ZoomLimitFitTool> noLimits = MakeTool<ZoomLimitFitTool>();
    QuarnEngine::Object::DestroyImmediate(limits->get_gameObject());
    // The root still has no extent, yet the missing limits are reported, so their absence is
    // noticed before the empty extent ends the run. A total of one error also shows that the
    // earlier run logged none.
    noLimits->FitZoomLimits();
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(CountLogged(ZoomLimitFitTool::kNoLimits), 1);
}
} // namespace LevelFitToolsTests
} // namespace GameTests
