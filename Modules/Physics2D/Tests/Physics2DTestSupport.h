#pragma once
// What the 2D physics module's tests share: objects made for one test and destroyed after it, a
// record of what the 2D physics manager's hooks were asked, and the log of the test. The binary's
// environment starts the object model.
#include "Modules/Physics2D/Public/Physics2DManagerHooks.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Logging/Sink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace Physics2DTests
{
// What the manager was asked while the recorder's hooks were installed.
struct ManagerRecord
{
    int initializeCalls = 0;
    int cleanupCalls = 0;
    std::vector<Vector2f> gravities;
};

class Physics2DTest : public testing::Test
{
protected:
    void TearDown() override
    {
        SetPhysics2DManagerHooks(nullptr);
        for (Object* object : m_Made)
            DestroySingleObject(object);
        m_Made.clear();
    }

    // Made by the factory and reset, as the data builder makes objects.
    template <class T> T& MakeReset()
    {
        T& object = MakeLoose<T>();
        object.Reset();
        return object;
    }
    // Made by the factory only, as the loader makes objects before reading them.
    template <class T> T& MakeLoose()
    {
        T* object = Object::Produce<T>();
        m_Made.push_back(object);
        return *object;
    }

    // Installs hooks that write into m_Manager.
    void InstallRecordingManager();

    LogCapture m_Log;
    ManagerRecord m_Manager;

private:
    std::vector<Object*> m_Made;
};
} // namespace Physics2DTests
