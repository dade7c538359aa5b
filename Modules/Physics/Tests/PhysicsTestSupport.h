#pragma once
// What the 3D physics module's tests share: the binary's environment (the object model started, so
// the manager's class initialiser has started the kit and made the default scene), objects made for
// one test and destroyed after it, a registered physics manager, and the test's log.
#include "Modules/Physics/PhysXContext.h"
#include "Modules/Physics/Public/PhysicMaterial.h"
#include "Modules/Physics/Public/PhysicsManager.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

namespace PhysicsTests
{
class PhysicsTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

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
    // A reset manager in slot 9.
    PhysicsManager& RegisterManager();
    // Ends the kit (the class cleanup) for the rest of the test; TearDown starts it again.
    void StopKit();
    int CountEntries(const char* text) const;

    LogCapture m_Log;
    std::vector<Object*> m_Made;
    bool m_KitStopped = false;
};
} // namespace PhysicsTests
