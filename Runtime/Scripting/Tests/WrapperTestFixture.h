#pragma once
// Fixture of the wrapper tests: the scripting fixture, whose manager maps the native types of module
// "Core" to the test script classes of their names (Object, GameObject, Component, Behaviour, the
// script behaviour stand-in, ScriptedTestComponent; their other subtypes take their nearest base's),
// and objects destroyed at its end.
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

#include <vector>

class Object;

namespace WrapperTests
{
class WrapperFixture : public ScriptingTests::ScriptingFixture
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Destroyed at the end of the test unless already gone.
    template <class T> T* Keep(T* object)
    {
        KeepID(reinterpret_cast<Object*>(object));
        return object;
    }

private:
    void KeepID(Object* object);
    std::vector<int32_t> m_Kept;
};
} // namespace WrapperTests
