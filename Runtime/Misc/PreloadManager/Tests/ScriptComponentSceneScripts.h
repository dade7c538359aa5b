#pragma once
// Script classes of the scene-load tests of script components (image "SceneScripts.dll"): a
// component whose stored fields a scene load must keep, and that notes what its Awake saw. The
// module is generated from this header (Tests/Generated/ScriptComponentSceneScripts.cpp).
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <atomic>
#include <cstdint>

namespace SceneScriptTests
{
using ScriptRuntime::Ref;
using System::Array;

class StoredKeeper : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(StoredKeeper, QuarnEngine::MonoBehaviour)

public:
    void Ctor()
    {
        QuarnEngine::MonoBehaviour::Ctor();
        if (!CurrentThread::IsMainThread())
            ++s_ConstructedOffMainThread;
    }

    int32_t m_Count = 7; // the script constructor's value, kept when the data has none
    Ref<System::String> m_Title;
    Ref<Array<int32_t>> m_Scores;
    Ref<QuarnEngine::Object> m_Target;
    Ref<StoredKeeper> m_Partner;

    // What Awake found: the stored fields are read before the behaviour wakes.
    SCRIPT_HIDDEN int32_t CountSeenByAwake() const { return m_CountSeenByAwake; }
    // Instances whose script constructor ran off the main thread (a loading thread).
    SCRIPT_HIDDEN static inline std::atomic<int32_t> s_ConstructedOffMainThread{0};

private:
    void Awake() { m_CountSeenByAwake = m_Count; }
    int32_t m_CountSeenByAwake = -1;
};

void RegisterSceneScripts();
} // namespace SceneScriptTests
