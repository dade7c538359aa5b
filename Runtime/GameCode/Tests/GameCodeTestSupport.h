#pragma once
// Shared set-up of the game-code tests: the object model and the script runtime start once per
// test binary (never torn down). The fixture makes game objects with transforms and destroys what
// is left of them at the end, and captures the log.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Transform;

class GameCodeTest : public testing::Test
{
protected:
    void TearDown() override;

    // A game object with a transform, under parent's transform when given, activated when asked.
    GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool active = true);
    // Destroys the game objects the test made that are still alive.
    void DestroyMadeObjects();

    LogCapture m_Log;
    std::vector<int32_t> m_Made;
};

Transform& TransformOf(GameObject& gameObject);
