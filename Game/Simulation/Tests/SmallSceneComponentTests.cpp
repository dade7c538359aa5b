// The small behaviours beside the physics components: the reset key (R and Escape in one frame restart
// the world once, with the recorded transforms back first; a snapshot added when the object has none),
// the canvas camera assigner (a set world camera untouched, a destroyed canvas looked up on the object,
// a never-set canvas a null reference), facing away from the main camera, and the mesh assigner with and
// without a filter.
#include "Game/Simulation/ResettableObject.h"
#include "Game/Simulation/SceneBehaviours/CanvasCameraAssigner.h"
#include "Game/Simulation/SceneBehaviours/FaceAwayFromCamera.h"
#include "Game/Simulation/SceneBehaviours/MeshAssigner.h"
#include "Game/Simulation/SceneBehaviours/PhysicsResetKey.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Scripting/ScriptBindingObjects.h"
#include "ScriptAPI/Core/Camera.h"
#include "ScriptAPI/Core/Mesh.h"
#include "ScriptAPI/Core/Object.h"

#include <gtest/gtest.h>

#include <cmath>

namespace GameTests
{
namespace SmallSceneComponentTests
{
using QuarnEngine::Vector3;

constexpr uint32_t kMainCameraTag = 5; // the tag manager's built-in "MainCamera"

class SmallSceneComponentTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeSimulation();
        RunFrame();
    }
    // All the keys go down before the frame runs, so they count as pressed in the same frame. The
    // second frame runs with them released, so the next call with the same key is a new press and
    // not a key still held.
    void Press(std::initializer_list<int32_t> keys)
    {
        for (int32_t key : keys)
            GetInputManager().SetKeyState(key, true);
        RunFrame();
        for (int32_t key : keys)
            GetInputManager().SetKeyState(key, false);
        RunFrame();
    }
    Ref<QuarnEngine::Camera> MakeMainCamera(Vector3 at)
    {
        Ref<QuarnEngine::GameObject> go = Make("Main Camera");
        Ref<QuarnEngine::Camera> camera = go->AddComponent<QuarnEngine::Camera>();
        go->get_transform()->set_position(at);
        ::GameObject& native = GetNativeOfScriptObject<::GameObject>(go.Get());
        native.SetTag(kMainCameraTag);
        native.SetActive(false);
        native.SetActive(true); // a tagged object joins the tagged list on activation
        return camera;
    }
};

TEST_F(SmallSceneComponentTest, TheResetKeysRestartTheWorldOnceAFrameFromTheRecordedPlacement)
{
    Ref<QuarnEngine::GameObject> moved = Make("moved");
    moved->AddComponent<Brenvik::ResettableObject>();
    // Placed before the frame in which the key component starts, because that start records this
    // position as the one to return to.
    moved->get_transform()->set_localPosition({1.0f, 2.0f, 0.0f});
    Ref<QuarnEngine::GameObject> holder = Make("reset key");
    Ref<Brenvik::PhysicsResetKey> key = holder->AddComponent<Brenvik::PhysicsResetKey>();
    RunFrame();
    // Start made the snapshot the object lacked and recorded the placement.
    ASSERT_TRUE(key->snapshot);
    EXPECT_EQ(holder->GetComponent<Brenvik::TransformSnapshot>().Get(), key->snapshot.Get());

    struct Case
    {
        std::initializer_list<int32_t> keys;
        int restarts;
    };
    // The third row is the one that matters most: both keys in one frame must still give one
    // restart, not two. The last row presses a key that is neither of them and must change
    // nothing.
    const Case cases[] = {{{Brenvik::PhysicsResetKey::kResetKey}, 1},
                          {{Brenvik::PhysicsResetKey::kEscapeKey}, 1},
                          {{Brenvik::PhysicsResetKey::kResetKey, Brenvik::PhysicsResetKey::kEscapeKey}, 1},
                          {{32}, 0}};
    for (const Case& c : cases)
    {
        // Moved away before each press, so a position of (1, 2) afterwards can only come from the
        // restore, and (7, -3) shows that nothing was put back.
        moved->get_transform()->set_localPosition({7.0f, -3.0f, 0.0f});
        // The version is a running count shared by all worlds, so only its change over the press
        // says how many restarts there were.
        const int32_t before = Brenvik::FarseerWorld::get_WorldVersion();
        Press(c.keys);
        EXPECT_EQ(Brenvik::FarseerWorld::get_WorldVersion() - before, c.restarts);
        const Vector3 at = moved->get_transform()->get_localPosition();
        EXPECT_EQ(at.x, c.restarts > 0 ? 1.0f : 7.0f);
        EXPECT_EQ(at.y, c.restarts > 0 ? 2.0f : -3.0f);
    }
    EXPECT_TRUE(m_World->get_World());
}

TEST_F(SmallSceneComponentTest, TheCanvasAssignerGivesACanvasWithoutACameraTheMainOne)
{
    Ref<QuarnEngine::Camera> main = MakeMainCamera({});
    // Has a camera component but not the main camera's tag, so the assigner must not pick it by
    // itself.
    Ref<QuarnEngine::Camera> other = Make("other camera")->AddComponent<QuarnEngine::Camera>();

    Ref<QuarnEngine::GameObject> ui = Make("ui");
    Ref<QuarnEngine::Canvas> canvas = ui->AddComponent<QuarnEngine::Canvas>();
    Ref<Brenvik::CanvasCameraAssigner> assigner = ui->AddComponent<Brenvik::CanvasCameraAssigner>();
    assigner->canvas = canvas;
    assigner->AssignCamera();
    EXPECT_EQ(canvas->get_worldCamera().Get(), main.Get());

    canvas->set_worldCamera(other);
    assigner->AssignCamera();
    EXPECT_EQ(canvas->get_worldCamera().Get(), other.Get()) << "a camera already set stays";

    // A destroyed canvas is replaced by the object's own.
    Ref<QuarnEngine::GameObject> elsewhere = Make("elsewhere");
    Ref<QuarnEngine::Canvas> gone = elsewhere->AddComponent<QuarnEngine::Canvas>();
    // The assigner below still holds a reference to this canvas, but the object behind it is
    // destroyed. That case has to lead to a lookup on the assigner's own object.
    QuarnEngine::Object::DestroyImmediate(gone);
    Ref<QuarnEngine::GameObject> second = Make("second ui");
    Ref<QuarnEngine::Canvas> own = second->AddComponent<QuarnEngine::Canvas>();
    Ref<Brenvik::CanvasCameraAssigner> looking = second->AddComponent<Brenvik::CanvasCameraAssigner>();
    looking->canvas = gone;
    looking->AssignCamera();
    // The canvas that was found is also stored in the field, replacing the destroyed one, and is
    // then given the main camera like any other canvas without one.
    EXPECT_EQ(looking->canvas.Get(), own.Get());
    EXPECT_EQ(own->get_worldCamera().Get(), main.Get());

    // A canvas that was never set is treated differently from a destroyed one: there is no lookup,
    // and the call ends in an exception.
    Ref<Brenvik::CanvasCameraAssigner> unset = Make("unset")->AddComponent<Brenvik::CanvasCameraAssigner>();
    EXPECT_THROW(unset->AssignCamera(), ScriptRuntime::ManagedException);
}

TEST_F(SmallSceneComponentTest, FacingAwayPointsPlusZFromTheMainCameraAndNeedsOne)
{
    Ref<Brenvik::FaceAwayFromCamera> facing = Make("facing")->AddComponent<Brenvik::FaceAwayFromCamera>();
    facing->get_transform()->set_position({3.0f, 0.0f, 4.0f});
    // Called before a main camera exists and before any frame runs, since LateUpdate would make
    // the same call by itself.
    EXPECT_THROW(facing->Face(), ScriptRuntime::ManagedException);

    MakeMainCamera({0.0f, 0.0f, 0.0f});
    RunFrame(); // LateUpdate faces
    // The direction from the camera at the origin to the object is (3, 0, 4), whose length is 5,
    // so the forward vector must be (0.6, 0, 0.8). Pointing towards the camera would give the same
    // numbers with a minus sign.
    const Vector3 forward = facing->get_transform()->get_forward();
    EXPECT_NEAR(forward.x, 0.6f, 1e-5f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.8f, 1e-5f);
}

TEST_F(SmallSceneComponentTest, TheMeshAssignerStoresTheMeshAndShowsItThroughAFilterWhenThereIsOne)
{
    Ref<QuarnEngine::Mesh> mesh = ScriptRuntime::New<QuarnEngine::Mesh>();
    Ref<Brenvik::MeshAssigner> alone = Make("alone")->AddComponent<Brenvik::MeshAssigner>();
    // No filter is set here, so the mesh is only stored; a missing filter must not make the call
    // fail.
    alone->set_mesh(mesh);
    EXPECT_EQ(alone->get_mesh().Get(), mesh.Get());

    Ref<QuarnEngine::GameObject> shown = Make("shown");
    Ref<Brenvik::MeshAssigner> assigner = shown->AddComponent<Brenvik::MeshAssigner>();
    // The assigner does not look for the filter itself in this test; the field is filled by hand
    // before the mesh is set, because setting the mesh is what passes it on.
    assigner->meshFilter = shown->AddComponent<QuarnEngine::MeshFilter>();
    assigner->set_mesh(mesh);
    EXPECT_EQ(assigner->meshFilter->get_sharedMesh().Get(), mesh.Get());
}
} // namespace SmallSceneComponentTests
} // namespace GameTests
