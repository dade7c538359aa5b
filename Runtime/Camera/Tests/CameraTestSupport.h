#pragma once
// The camera tests' fixture: the engine's object model once per process, an 800 x 600 screen, and
// cameras on their own active game objects (destroyed after the test).
#include "Runtime/Camera/Camera.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/Math/Quaternionf.h"

#include <gtest/gtest.h>

#include <vector>

// The components of a light's game object, for CreateActiveGameObjectWithComponents.
inline const char* const kLightObjectComponents[] = {"Transform", "Light", nullptr};

class GameObject;

void SetTestScreenSize(float width, float height);

class CameraTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;
    // A reset camera with a transform at `position` turned by `rotation`, on an active game object.
    Camera& MakeCamera(const char* name, const Vector3f& position = Vector3f(0, 0, 0),
                       const Quaternionf& rotation = Quaternionf(0, 0, 0, 1));
    GameObject& GameObjectOf(Camera& camera);
    // A reset camera on no game object, for reading stored data into (destroyed after the test).
    Camera& MakeLooseCamera();

    std::vector<GameObject*> m_Made;
    std::vector<Camera*> m_Loose;
    LogCapture m_Log;
    CameraScreenSizeSource m_PreviousSource = nullptr;
};
