#pragma once
// One scene: its identity (a handle from the instance-ID counter, so it never equals an object's
// instance ID; path, name, build index), its loading state and the list of its root transforms in
// insertion order. Reference-counted: the scene manager's lists hold references, the last release
// frees it. Each root transform carries its list node and a pointer back to the scene.
//
// Threads: main thread.
#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/LinkedList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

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

    // Reference count 1.
    static QuarnScene* Create(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex);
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

    // Appends the transform to the scene's roots unless it is in a root list already.
    static void AddRootTransform(QuarnScene& scene, Transform& transform);
    // Unlinks the transform from its root list (when linked) and clears its scene.
    static void RemoveRootTransform(Transform& transform);
    size_t GetRootCount() const { return m_Roots.Count(); }
    // Null past the end.
    Transform* GetFirstRoot() const;
    Transform* GetNextRoot(const Transform& root) const;
    // Every root of `source` moves to the end of this scene's roots.
    void TakeRootsFrom(QuarnScene& source);

private:
    QuarnScene(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex);
    ~QuarnScene();
    friend class RuntimeSceneManager;

    MemLabelId m_Label;
    std::atomic<int32_t> m_RefCount{1};
    int32_t m_Handle;
    core::string m_Path;
    core::string m_Name;
    int32_t m_BuildIndex;
    LoadingState m_LoadingState = LoadingState::NotLoaded;
    List<Transform> m_Roots;
    uint64_t m_SceneCullingMask = kDefaultSceneCullingMask;
};
