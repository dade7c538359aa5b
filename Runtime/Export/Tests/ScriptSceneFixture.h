#pragma once
// Fixture of the script API tests over engine objects: a script manager over the core script module
// (so engine objects get script objects of their own classes), game objects destroyed at the end,
// and the log captured. Main thread.
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

class MonoManager;
class Object;

namespace ExportTests
{
class ScriptSceneFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Destroyed (with everything on it) at the end of the test unless already gone.
    void Keep(Object* object);
    // The object's script object as T; null when it has none or it is not a T.
    template <class T> ScriptRuntime::Ref<T> WrapperOf(Object* object)
    {
        return ScriptRuntime::As<T>(GetOrCreateScriptingWrapper(object));
    }

    LogCapture m_Log;
    MonoManager* m_ScriptManager = nullptr;

private:
    std::vector<int32_t> m_Kept;
};
} // namespace ExportTests
