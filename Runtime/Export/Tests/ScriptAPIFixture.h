#pragma once
// Tests of script-side engine classes calling their natives: a script manager in slot 5 over the core
// module and the feature modules a fixture names (so native objects get wrappers of their script
// classes) and an input manager, for one test; the game objects a test makes are destroyed after it.
// The binary's environment has started the object model and the runtime and registered the bindings.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

class InputManager;
class MonoManager;
class Transform;

namespace ScriptAPIFixtures
{
class ScriptAPIFixture : public testing::Test
{
protected:
    ScriptAPIFixture() = default;
    // The script manager also lists these feature-module images ("QuarnEngine.<Module>Module.dll"),
    // after the core module, so that their native classes get wrappers of their script classes.
    explicit ScriptAPIFixture(std::vector<const char*> featureModules) : m_FeatureModules(std::move(featureModules)) {}

    void SetUp() override;
    void TearDown() override;

    // An active game object with a transform (a rectangle transform when asked), under the parent.
    GameObject& MakeGameObject(const char* name, Transform* parent = nullptr, bool rectTransform = false);
    // The script wrapper of a native object, as script code receives it.
    template <class T> ScriptRuntime::Ref<T> WrapperOf(::Object* object)
    {
        return ScriptRuntime::Cast<T>(WrapperObjectOf(object));
    }

    // Destroyed (with everything on it) at the end of the test unless already gone.
    void Keep(::Object* object);

    LogCapture m_Log;
    InputManager* m_Input = nullptr;
    MonoManager* m_ScriptManager = nullptr;

private:
    static System::Object* WrapperObjectOf(::Object* object);

    std::vector<const char*> m_FeatureModules;
    std::vector<int32_t> m_Made;
};

// The managed exception a call raises: its class name ("" when none) and message.
struct Raised
{
    std::string className;
    std::string message;
    std::string paramName;
};
Raised Describe(const ScriptRuntime::ManagedException& exception);
template <class Call> Raised RaisedBy(Call&& call)
{
    try
    {
        call();
    }
    catch (const ScriptRuntime::ManagedException& exception)
    {
        return Describe(exception);
    }
    return Raised{};
}
} // namespace ScriptAPIFixtures
