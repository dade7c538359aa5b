#pragma once
// One scene: its identity (a handle from the instance-ID counter, so it never equals an object's instance ID; path,
// name, build index, shared-assets file), its loading state, its four level game managers, the list of its root
// transforms in insertion order and the objects of its file that are not part of the game-object hierarchy.
// Reference-counted: the scene manager's lists and a scene's load operation hold references, the last release frees it.
// Each root transform carries its list node and a pointer back to the scene.
//
// Threads: main thread; a load operation's loading thread writes the owned-object list while the scene loads (nothing
// else touches it meanwhile).
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/LinkedList.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

class AwakeFromLoadQueue;
class Object;
class Transform;

class QuarnScene
{
public:
    enum class LoadingState : int32_t
    {
        NotLoaded = 0,
        Loading = 1,
        Loaded = 2,
        Unloading = 3,
    };
    static constexpr uint64_t kDefaultSceneCullingMask = 0x8000000000000000ull;
    static constexpr int32_t kLevelManagerCount = 4; // manager-context slots 20 to 23

    // Reference count 1.
    static QuarnScene* Create(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex,
                              const char* sharedAssetsFile = "");
    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // Frees the scene at the last release; its roots stay alive and lose their scene.
    void Release();

    int32_t GetHandle() const { return m_Handle; }
    const char* GetPath() const { return m_Path.c_str(); }
    // The last component of the path without its extension.
    const char* GetName() const { return m_Name.c_str(); }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    LoadingState GetLoadingState() const { return m_LoadingState; }
    void SetLoadingState(LoadingState state) { m_LoadingState = state; }
    bool IsLoaded() const { return m_LoadingState == LoadingState::Loaded; }
    uint64_t GetSceneCullingMask() const { return m_SceneCullingMask; }
    void SetSceneCullingMask(uint64_t mask) { m_SceneCullingMask = mask; }
    MemLabelId GetMemoryLabel() const { return m_Label; }
    // "sharedassets<build index>.assets", or empty.
    const char* GetSharedAssetsFile() const { return m_SharedAssetsFile.c_str(); }
    // The scene's own physics scenes (handles of the 2D and 3D physics modules), -1 while it has none
    // and uses the modules' default scenes.
    int32_t GetPhysicsScene2D() const { return m_PhysicsScene2D; }
    int32_t GetPhysicsScene3D() const { return m_PhysicsScene3D; }
    // The scene owns the handle from now on: its last release destroys that physics scene (unless it
    // is the module's default one).
    void SetPhysicsScene2D(int32_t handle) { m_PhysicsScene2D = handle; }
    void SetPhysicsScene3D(int32_t handle) { m_PhysicsScene3D = handle; }

    // The scene file's objects outside the game-object hierarchy (written by its load operation).
    dynamic_array<int32_t>& GetOwnedObjects() { return m_OwnedObjects; }
    const dynamic_array<int32_t>& GetOwnedObjects() const { return m_OwnedObjects; }

    // The level game manager of a manager-context slot (20 to 23), or null.
    Object* GetLevelManager(int32_t slot) const;
    int32_t GetLevelManagerID(int32_t index) const { return m_LevelGameManagers[index]; }
    // From the loaded objects' managers bucket (null: none loaded): one manager per level slot whose
    // class exists; a slot without one gets a fresh manager. A second manager of a slot is logged.
    void ExtractLevelGameManagers(const AwakeFromLoadQueue* loaded);
    // Puts the live managers into manager-context slots 20 to 23.
    void RegisterLevelGameManagers() const;
    // Destroys the managers and forgets them.
    void DestroyLevelGameManagers();

    // Appends the transform to the scene's roots unless it is in a root list already.
    static void AddRootTransform(QuarnScene& scene, Transform& transform);
    // Unlinks the transform from its root list (when linked) and clears its scene.
    static void RemoveRootTransform(Transform& transform);
    size_t GetRootCount() const { return m_Roots.Count(); }
    // Null past the end.
    Transform* GetFirstRoot() const;
    Transform* GetNextRoot(const Transform& root) const;
    // Every root leaves this scene's list (the objects stay, in no scene).
    void ForgetRoots();
    // Every root of `source` moves to the end of this scene's roots.
    void TakeRootsFrom(QuarnScene& source);

private:
    QuarnScene(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex, const char* sharedAssetsFile);
    ~QuarnScene();
    friend class RuntimeSceneManager;

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsFile;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState = LoadingState::NotLoaded;
    int32_t m_LevelGameManagers[kLevelManagerCount] = {};
    List<Transform> m_Roots;
    uint64_t m_SceneCullingMask = kDefaultSceneCullingMask;
    int32_t m_PhysicsScene3D = -1;
    int32_t m_PhysicsScene2D = -1;
    dynamic_array<int32_t> m_OwnedObjects;
};
