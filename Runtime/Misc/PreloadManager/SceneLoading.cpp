/*
 * Turns a scene name or build index into file paths, creates the scene and queues the operation
 * that loads it. LoadSceneAsyncNameIndex resolves the request through ResolveSceneFiles and passes
 * the result to CreateSceneAndLoadAsync, which LoadSceneBlocking also uses with paths it is given.
 * The scene is registered as loading before the preload manager gets the operation, as work may
 * begin right after queuing. Callers receive a reference to the operation and have to release it.
 */
#include "Runtime/Misc/PreloadManager/SceneLoading.h"

#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Misc/PreloadManager/LoadSceneOperation.h"
#include "Runtime/Misc/PreloadManager/PreloadManager.h"
#include "Runtime/Misc/PreloadManager/UnloadUnusedAssetsOperation.h"
#include "Runtime/BaseClasses/SceneManager/LoadSceneParameters.h"
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"
#include "Runtime/BaseClasses/SceneManager/SceneManager.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/IAssetBundle.h"

namespace SceneLoadingCpp
{
// A scene inside a loaded bundle counts only while both of its files are open through the bundle;
// it has no build index.
bool FindSceneInLoadedBundle(const char* name, ResolvedSceneFiles& files)
{
    IAssetBundle* bundles = GetIAssetBundle();
    if (bundles == nullptr)
        return false;
    // Filled locally and copied out only on success, so a failed bundle lookup leaves the caller's
    // files empty for the build settings lookup that follows.
    ResolvedSceneFiles found;
    if (!bundles->GetSceneFilePaths(name, found.scenePath, found.levelFile, found.sharedAssetsFile))
        return false;
    PersistentManager& manager = GetPersistentManager();
    if (!manager.IsStreamLoadedExternally(found.levelFile.c_str()) ||
        !manager.IsStreamLoadedExternally(found.sharedAssetsFile.c_str()))
        return false;
    files = found;
    files.buildIndex = -1;
    return true;
}
} // namespace SceneLoadingCpp

// An index of -1 means look up by name: loaded bundles first, so a bundle scene wins over a build
// scene of the same name, then the build settings. With another index the name is ignored. On
// false, files may be partly filled and must not be used.
bool ResolveSceneFiles(const char* name, int32_t buildIndex, ResolvedSceneFiles& files)
{
    files = ResolvedSceneFiles();
    if (buildIndex == -1 && name != nullptr && name[0] != '\0' && SceneLoadingCpp::FindSceneInLoadedBundle(name, files))
        return true;
    const BuildSettings* build = GetBuildSettingsIfPresent();
    if (build == nullptr)
        return false;
    if (buildIndex == -1)
    {
        // A null or empty name stays at -1 and fails just below, like a name the build settings do
        // not know.
        buildIndex = name != nullptr && name[0] != '\0' ? build->FindSceneBuildIndex(name) : -1;
        files.buildIndex = buildIndex;
        if (buildIndex < 0)
            return false;
    }
    else if (buildIndex < 0 || buildIndex >= build->GetSceneCount())
    {
        // With three scenes, indices 0 to 2 pass, while 3 and -2 end here.
        return false;
    }
    files.buildIndex = buildIndex;
    files.scenePath = build->GetScenePathAt(buildIndex);
    files.levelFile = build->GetLevelFileName(buildIndex);
    // Fails only when both are empty; a scene with just one of the two paths still resolves.
    if (files.scenePath.empty() && files.levelFile.empty())
        return false;
    // Derived from the index found, not the one passed in: a name found at index 2 gives
    // sharedassets2.assets.
    files.sharedAssetsFile = Format("sharedassets%d.assets", buildIndex);
    return true;
}

// Returns null after logging an error when the scene cannot be resolved, and null without one when
// there is no scene manager.
LoadSceneOperation* LoadSceneAsyncNameIndex(const char* name, int32_t buildIndex, int32_t scriptMode,
                                            int32_t localPhysicsMode, bool mustCompleteNextFrame)
{
    ResolvedSceneFiles files;
    if (!ResolveSceneFiles(name, buildIndex, files))
    {
        // The message follows what the caller asked by: an index of 0 or more is reported even if
        // a name came with it, then a non-empty name, and the last form is left for a request with
        // neither.
        if (buildIndex >= 0)
            ErrorString(Format("Scene with build index: %d couldn't be loaded because it has not been added to the "
                               "build settings.\nTo add a scene to the build settings use the menu File->Build "
                               "Settings...",
                               buildIndex)
                            .c_str());
        else if (name != nullptr && name[0] != '\0')
            ErrorString(Format("Scene '%s' couldn't be loaded because it has not been added to the build settings "
                               "or the AssetBundle has not been loaded.\nTo add a scene to the build settings use "
                               "the menu File->Build Settings...",
                               name)
                            .c_str());
        else
            ErrorString(
                Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex)
                    .c_str());
        return nullptr;
    }
    // Only 1 means additive; other values load as single, and kFirstScene cannot be requested
    // through here.
    const int32_t internalMode = scriptMode == 1 ? LoadSceneOperation::kAdditive : LoadSceneOperation::kSingle;
    return CreateSceneAndLoadAsync(files.scenePath.c_str(), files.levelFile.c_str(), files.sharedAssetsFile.c_str(),
                                   files.buildIndex, internalMode, localPhysicsMode, mustCompleteNextFrame);
}

// Without a scene manager this returns null and leaves sceneOut unwritten, so callers should
// initialise it. internalMode is cast unchecked and must be a LoadSceneOperation::Mode value.
LoadSceneOperation* CreateSceneAndLoadAsync(const char* scenePath, const char* levelFile, const char* sharedAssetsFile,
                                            int32_t buildIndex, int32_t internalMode, int32_t localPhysicsMode,
                                            bool mustCompleteNextFrame, QuarnScene** sceneOut)
{
    RuntimeSceneManager* scenes = GetSceneManager();
    if (scenes == nullptr)
        return nullptr;
    QuarnScene* scene = scenes->CreateScene(scenePath, buildIndex, sharedAssetsFile, kMemSceneManager);
    // Bit 0 and bit 1: the scene simulates in a 2D and a 3D physics scene of its own, which it
    // releases with itself; without the module it stays on the default one.
    if ((localPhysicsMode & kLocalPhysicsMode2D) != 0)
    {
        if (IPhysics2D* physics = GetPhysicsManager2DModule())
            scene->SetPhysicsScene2D(physics->CreatePhysicsScene());
    }
    if ((localPhysicsMode & kLocalPhysicsMode3D) != 0)
    {
        if (IPhysics* physics = GetPhysicsModule())
            scene->SetPhysicsScene3D(physics->CreatePhysicsScene());
    }
    // The operation is fully set up before AddToQueue, because a running loading thread may call
    // Perform on it at once, and later changes would race with that.
    LoadSceneOperation* operation = LoadSceneOperation::Create(kMemSceneManager);
    operation->SetScene(scene);
    operation->SetLevelFile(levelFile);
    operation->SetMode(static_cast<LoadSceneOperation::Mode>(internalMode));
    operation->SetMustCompleteNextFrame(mustCompleteNextFrame);
    scenes->AddLoadingScene(*scene);
    GetPreloadManager().AddToQueue(operation);
    // Comes after the load has been queued, and only for single mode; additive and first-scene
    // loads create no unload operation. Its result is not needed here, so the reference from
    // Create is let go immediately.
    if (internalMode == LoadSceneOperation::kSingle)
        UnloadUnusedAssetsOperation::Create(true, false)->Release();
    // A plain pointer: no reference is taken for the caller here.
    if (sceneOut != nullptr)
        *sceneOut = scene;
    return operation;
}

// Meant for the main thread, since the wait integrates operations on the calling thread.
QuarnScene* LoadSceneBlocking(const char* scenePath, const char* levelFile, const char* sharedAssetsFile,
                              int32_t buildIndex, int32_t internalMode, int32_t localPhysicsMode)
{
    QuarnScene* scene = nullptr;
    LoadSceneOperation* operation = CreateSceneAndLoadAsync(scenePath, levelFile, sharedAssetsFile, buildIndex,
                                                            internalMode, localPhysicsMode, true, &scene);
    if (operation == nullptr)
        return nullptr;
    // Waits for everything pending, not just this scene, so other loads complete as well,
    // including those whose activation is held back.
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    // Gives up the reference that came with the operation, which had to last through the wait; the
    // queue drops its own separately.
    operation->Release();
    return scene;
}
