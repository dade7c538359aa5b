#pragma once
// Fixture of the tests that drive the script API's scene and resource classes through the loading
// machinery: the scene-loading fixture with the engine's script module registered, every native
// bound, the loading hooks installed and a scripting manager whose assemblies are the engine's.
#include "Runtime/Misc/PreloadManager/Tests/SceneLoadTestSupport.h"

#include <functional>

class ScriptAPILoadTest : public SceneLoadTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    // Frames of the preload manager until `done` answers true (at most a few seconds).
    static void RunUntil(const std::function<bool()>& done);

    SceneLoadTestScriptingManager* m_Scripting = nullptr;
    LogCapture m_Log;
};
