/*
 * Gives canvas tests a fixture that fixes the screen at one size and builds the objects they need.
 * SetUp puts TestScreen in place of the camera's screen size source and TearDown puts the earlier
 * one back, so canvases sized during a test get 800 x 600. The makers hang canvases and renderers
 * on active game objects, optionally under a parent, which is how tests build their hierarchies.
 * RunCanvasFrame then drives the canvas manager through one frame without a player loop.
 */
#pragma once
// Game objects with rect transforms carrying canvases, canvas renderers and canvas groups, for the canvas
// module's tests; the screen is 800 x 600.
#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasGroup.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Graphics/Mesh/Mesh.h"

#include <vector>

namespace CanvasTests
{
inline Vector2f TestScreen()
{
    return Vector2f(800.0f, 600.0f);
}

class CanvasTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    CanvasTest() : ScriptAPIFixture({"QuarnEngine.TextRenderingModule.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_PreviousSource = SetCameraScreenSizeSource(&TestScreen);
        ASSERT_NE(GetCanvasManager(), nullptr);
    }
    void TearDown() override
    {
        // The meshes are not passed to Keep, so they are destroyed here, after the base teardown,
        // and the screen source goes back last.
        ScriptAPIFixture::TearDown();
        for (Mesh* mesh : m_Meshes)
            DestroySingleObject(mesh);
        SetCameraScreenSizeSource(m_PreviousSource);
    }

    template <class T> T& Add(GameObject& gameObject)
    {
        // The cast is unchecked: it relies on T::GetTypeStatic naming T itself.
        return *static_cast<T*>(AddComponent(gameObject, T::GetTypeStatic()));
    }

    Canvas& MakeCanvas(const char* name, CanvasRenderMode mode, Transform* parent = nullptr)
    {
        GameObject& gameObject = MakeGameObject(name, parent, true);
        Canvas& canvas = Add<Canvas>(gameObject);
        canvas.SetRenderMode(mode);
        return canvas;
    }

    CanvasRenderer& MakeRenderer(const char* name, Transform* parent)
    {
        return Add<CanvasRenderer>(MakeGameObject(name, parent, true));
    }

    Camera& MakeCamera(const Vector3f& position)
    {
        const char* const components[] = {"Transform", "Camera", nullptr};
        GameObject& gameObject = CreateGameObjectWithComponents("Camera", false, 0, components);
        Keep(&gameObject);
        gameObject.Activate();
        gameObject.QueryTransform()->SetPosition(position);
        return *gameObject.QueryComponent<Camera>();
    }

    // A mesh of `subMeshes` sub-meshes, each the two triangles over the same four corners of a square.
    Mesh& MakeMesh(int32_t subMeshes, float size = 10.0f)
    {
        Mesh* mesh = Object::Produce<Mesh>();
        m_Meshes.push_back(mesh);
        const Vector3f corners[4] = {Vector3f(0, 0, 0), Vector3f(0, size, 0), Vector3f(size, size, 0), Vector3f(size, 0, 0)};
        mesh->SetVertices(corners, 4);
        // The count comes first, so that each i below names an existing sub-mesh. Both triangles
        // share the diagonal from corner 0 to corner 2, and tests rely on this corner order.
        mesh->SetSubMeshCount(subMeshes);
        const uint32_t indices[6] = {0, 1, 2, 0, 2, 3};
        for (int32_t i = 0; i < subMeshes; ++i)
            mesh->SetIndices(indices, 6, i, MeshTopology::Triangles);
        return *mesh;
    }

    static Transform& TransformOf(const Component& component) { return *component.GetGameObject().QueryTransform(); }

    // One frame's canvas work: the rect transforms, the camera canvases, then the update with its sync.
    static void RunCanvasFrame()
    {
        CanvasManager& manager = *GetCanvasManager();
        // Sizes are settled before camera canvases are placed, and both before the update reads
        // the transforms.
        manager.UpdateCanvasRectTransforms();
        manager.PlaceCameraCanvases();
        manager.UpdateCanvases();
    }

    std::vector<Mesh*> m_Meshes;
    CameraScreenSizeSource m_PreviousSource = nullptr;
};
} // namespace CanvasTests
