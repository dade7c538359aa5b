#pragma once
// Starting scene loads: resolving a scene by name or build index to its files through the build
// settings, creating the scene record and its load operation and queuing it in the preload manager
// (with an unused-asset unload behind every single-mode load), and the blocking form the player's
// first scene uses. The scene records and their lists are the scene manager's.
//
// Threads: main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

class LoadSceneOperation;
class QuarnScene;

struct ResolvedSceneFiles
{
    core::string scenePath;
    core::string levelFile;
    core::string sharedAssetsFile;
    int32_t buildIndex = -1;
};

// By build index (>= 0) or, with -1, by name or path. False when neither resolves.
bool ResolveSceneFiles(const char* name, int32_t buildIndex, ResolvedSceneFiles& files);

// The script API's load: the script mode 1 is additive, anything else single. Null, with the
// error logged, when the scene is not in the build settings.
LoadSceneOperation* LoadSceneAsyncNameIndex(const char* name, int32_t buildIndex, int32_t scriptMode,
                                            int32_t localPhysicsMode, bool mustCompleteNextFrame);

// internalMode: 0 single, 1 additive, 2 the player's first scene. The operation (with the caller's
// reference) and the new scene (*scene, held by the scene list).
LoadSceneOperation* CreateSceneAndLoadAsync(const char* scenePath, const char* levelFile, const char* sharedAssetsFile,
                                            int32_t buildIndex, int32_t internalMode, int32_t localPhysicsMode,
                                            bool mustCompleteNextFrame, QuarnScene** scene = nullptr);
// The same, waited for; the loaded scene (or null when nothing could be created).
QuarnScene* LoadSceneBlocking(const char* scenePath, const char* levelFile, const char* sharedAssetsFile,
                              int32_t buildIndex, int32_t internalMode, int32_t localPhysicsMode);
