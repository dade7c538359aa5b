#pragma once
// Fixture of the scene-loading tests: the object model, the script runtime, the awake order and
// the asynchronous reads once per binary; per test a folder of generated data files (the build's
// scene list in the build settings, "level<n>" and "sharedassets<n>.assets" reached through path
// remaps), a fresh persistent manager and preload manager, and an empty active scene standing for
// the player's.
#include "Runtime/LogSink/LogCapture.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingManager.h"

class GameObject;
class LoadSceneOperation;
class QuarnScene;

// A scripting manager the scene-loading tests make when a test needs script classes found by name.
class SceneLoadTestScriptingManager : public ScriptingManager
{
    QUARN_DECLARE_OBJECT(SceneLoadTestScriptingManager, ScriptingManager)
public:
    SceneLoadTestScriptingManager(MemLabelId label, ObjectCreationMode mode) : ScriptingManager(label, mode) {}

protected:
    ~SceneLoadTestScriptingManager() override = default;
};
// The binary's test class list registers it (MiscTestClasses.h).
void RegisterSceneLoadTestClasses();

// Updates the preload manager like frames (1 ms apart) until the operation is done, at most
// maxFrames times; the number of updates it took.
int RunLoadUntilDone(LoadSceneOperation& operation, int maxFrames = 5000);

class SceneLoadTest : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // The build's scenes, in order ("Assets/Scenes/<name>.quarn").
    void SetBuildScenes(const std::vector<std::string>& names);
    // Writes "level<index>" with root game objects of those names (a child "<name>.Child" under
    // each), and "sharedassets<index>.assets" whose preload data names one asset, "Shared<index>",
    // and the bundles the scene depends on.
    void WriteScene(int32_t index, const std::vector<std::string>& roots,
                    const std::vector<std::string>& bundleDependencies = {});
    std::string PathOf(const std::string& file) const { return m_Folder + "/" + file; }
    // The scene's root game objects' names, in root order.
    static std::vector<std::string> RootNames(const QuarnScene& scene);
    // The live game object or named asset of that name, or null.
    static Object* FindNamed(const char* name);

    std::string m_Folder;
    QuarnScene* m_PlayerScene = nullptr;
};
