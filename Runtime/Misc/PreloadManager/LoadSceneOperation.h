#pragma once
// LoadSceneOperation: loads one scene. On the loading thread it reads the scene's preload list
// (the shared-assets file's PreloadData), the shared-assets file and the level file; on the main
// thread it integrates the costly assets a few milliseconds per frame, then, once scene activation
// is allowed, replaces (single) or joins (additive) the loaded scenes and wakes every object of the
// scene together, in awake order.
//
// Created and queued by the scene loading (SceneLoading.h). Threads: Perform on the loading
// thread; everything else on the main thread.
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Misc/PreloadManager/LoadOperation.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"

class QuarnScene;

class LoadSceneOperation : public LoadOperation
{
public:
    enum Mode : int32_t
    {
        kSingle = 0,
        kAdditive = 1,
        kFirstScene = 2,
    };
    // (build index, scene name, thread work ms, main-thread integration ms, time-sliced ms, total ms)
    using TimingListeners = CallbackArray<int32_t, const char*, float, float, float, float>;

    static LoadSceneOperation* Create(MemLabelId label);
    static TimingListeners& GetTimingListeners();

    // Takes a reference on the scene.
    void SetScene(QuarnScene* scene);
    QuarnScene* GetScene() const { return m_Scene; }
    void SetLevelFile(const char* path) { m_LevelFile = path; }
    const core::string& GetLevelFile() const { return m_LevelFile; }
    void SetMode(Mode mode) { m_Mode = mode; }
    Mode GetMode() const { return m_Mode; }
    void SetMustCompleteNextFrame(bool value) { m_MustCompleteNextFrame = value; }

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow; }
    bool MustCompleteNextFrame() override { return m_MustCompleteNextFrame; }
    void SetFinalTiming(float threadWork, float integration, float timeSliced, float total) override;
    void Perform() override;
    // The awake queue's integration, held back once after the loading thread finished, so a scene
    // completes at the earliest in the step after the one that found the loading over.
    bool IntegrateTimeSliced(int32_t budgetMilliseconds) override;
    void IntegrateMainThread() override;

protected:
    explicit LoadSceneOperation(MemLabelId label);
    ~LoadSceneOperation() override;

private:
    void ReadPreloadList(dynamic_array<int32_t>& preload);
    void ActivateScene();
    void CompleteAdditive();
    void CompleteSingle();
    void CompleteFirstScene();

    QuarnScene* m_Scene = nullptr; // one reference
    core::string m_LevelFile;
    AwakeFromLoadQueue m_AwakeFromLoadQueue;
    Mode m_Mode = kSingle;
    bool m_AllowSceneActivation = true;
    bool m_DelayedOnce = false;
    bool m_MustCompleteNextFrame = false;
};
