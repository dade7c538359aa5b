#pragma once
// A benchmark's scene, made and set up (its Create) on first use and kept for the whole process: the
// benchmarks of a binary share it, and making it again for each would time the set-up.
template <class Scene> Scene& SceneBuiltOnce()
{
    static Scene* const s_Scene = [] {
        Scene* scene = new Scene();
        scene->Create();
        return scene;
    }();
    return *s_Scene;
}
