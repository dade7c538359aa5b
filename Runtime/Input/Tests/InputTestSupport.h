#pragma once
// Fixtures of the time and input tests: an engine clock that moves only when a test says so,
// managers created into their table slots; object transfers over a byte array come with it.
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/Object.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/Serialize/Tests/ObjectTransferTestSupport.h"
#include "Runtime/Utilities/TimeSinceStartup.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// While it lives, the engine clock reads what the test set; it starts at 1000 s so that a reset
// at a non-zero clock is exercised.
class FakeEngineClock
{
public:
    FakeEngineClock();
    ~FakeEngineClock();
    FakeEngineClock(const FakeEngineClock&) = delete;
    FakeEngineClock& operator=(const FakeEngineClock&) = delete;

    void Advance(double seconds);
    double Now() const;

private:
    const EngineClockSource* m_Previous;
};

// A manager of class T created, registered and put in its slot; destroyed at scope end (which
// must also empty the slot).
template <class T> class ScopedManager
{
public:
    explicit ScopedManager(int32_t slot)
    {
        m_Manager = Object::Produce<T>(0, kMemBaseObject, ObjectCreationMode::Default);
        m_Manager->Reset();
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        SetManagerInContext(slot, m_Manager);
    }
    ~ScopedManager()
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
    }
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;

    T* operator->() const { return m_Manager; }
    T& operator*() const { return *m_Manager; }
    T* Get() const { return m_Manager; }
    void Destroy()
    {
        DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }

private:
    T* m_Manager = nullptr;
};
