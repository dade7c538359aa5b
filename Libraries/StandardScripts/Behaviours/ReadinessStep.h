#pragma once
// ReadinessStep<T>: the library's generic readiness wait, which components of type T yield first in
// their initialisation routine: it ends once the library considers T ready, that is once nothing holds T
// back (Hold and Release count the holders: code preparing what T's components read, a table being
// filled, holds T while it works). With waitFrame the step lasts into the next frame at least. A type
// that is ready, asked without waitFrame, gets the completed routine: the step costs no frame. Main thread.
#include "Libraries/StandardScripts/Behaviours/BehaviourWaits.h"
#include "Libraries/StandardScripts/Routines/Routine.h"

#include <cstdint>

namespace Ostrevan
{
// The wait a ReadinessStep gives while its type is held (or a frame is asked for).
class ReadinessWaitRoutine final : public WaitingRoutine
{
    SCRIPT_CLASS(ReadinessWaitRoutine, WaitingRoutine)

public:
    bool Step() override;
    Ref<WaitingRoutine> Copy() override;

    SCRIPT_HIDDEN const int32_t* m_Holds = nullptr; // the type's holder count, static storage
    bool m_WaitFrame = false;
};

template <class T> class ReadinessStep
{
public:
    static Ref<System::Object> Wait(bool waitFrame)
    {
        if (IsReady() && !waitFrame)
            return Ref<System::Object>(Routine::get_Completed());
        Ref<ReadinessWaitRoutine> routine = ScriptRuntime::New<ReadinessWaitRoutine>();
        routine->m_Holds = &s_Holds;
        routine->m_WaitFrame = waitFrame;
        return Ref<System::Object>(routine);
    }
    static bool IsReady() { return s_Holds == 0; }
    static void Hold() { ++s_Holds; }
    // A release without a hold changes nothing.
    static void Release()
    {
        if (s_Holds > 0)
            --s_Holds;
    }

private:
    static inline int32_t s_Holds = 0;
};
} // namespace Ostrevan
