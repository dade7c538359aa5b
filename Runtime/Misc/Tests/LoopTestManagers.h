#pragma once
// The managers a whole player-loop frame needs beside the script manager: a time manager stepping fixed
// updates by the frame period and a delayed-call manager (coroutines wait in it), each in its table slot.
// Created in a fixture's SetUp, destroyed in its TearDown before the script fixture's (which destroys the
// game objects the frames ran) or else with the fixture.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"

#include <cstdint>

class LoopTestManagers
{
public:
    LoopTestManagers() = default;
    ~LoopTestManagers() { Destroy(); }
    LoopTestManagers(const LoopTestManagers&) = delete;
    LoopTestManagers& operator=(const LoopTestManagers&) = delete;

    void Create(double framePeriod)
    {
        Destroy();
        m_Time = Make<TimeManager>(kTimeManagerSlot);
        m_Time->SetFixedDeltaTime(static_cast<float>(framePeriod));
        m_Time->AwakeFromLoad(AwakeFromLoadMode::Default);
        m_Delayed = Make<DelayedCallManager>(kDelayedCallManagerSlot);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    // Once script code reached a safe point; a second call finds nothing.
    void Destroy()
    {
        if (m_Time == nullptr)
            return;
        ScriptingReachSafePoint();
        DestroySingleObject(m_Delayed);
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Time);
        SetManagerInContext(kTimeManagerSlot, nullptr);
        m_Delayed = nullptr;
        m_Time = nullptr;
    }

    TimeManager& Time() { return *m_Time; }
    DelayedCallManager& Delayed() { return *m_Delayed; }

private:
    template <class T> static T* Make(int32_t slot)
    {
        T* manager = Object::Produce<T>();
        manager->Reset();
        SetManagerInContext(slot, manager);
        return manager;
    }

    TimeManager* m_Time = nullptr;
    DelayedCallManager* m_Delayed = nullptr;
};
