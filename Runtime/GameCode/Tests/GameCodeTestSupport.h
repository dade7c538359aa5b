#pragma once
// Shared set-up of the game-code tests: the object model and the script runtime start once per
// test binary (never torn down). The fixture makes game objects with transforms and destroys what
// is left of them at the end, and captures the log.
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class Transform;

// A component holding two references and a value; it logs the messages and wake-ups it receives.
class ReferrerComponent : public Component
{
    QUARN_DECLARE_OBJECT(ReferrerComponent, Component)
    // m_First, m_Second ("PPtr<Object>"), m_Value ("int").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ReferrerComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;

    PPtr<Object> m_First;
    PPtr<Object> m_Second;
    int32_t m_Value = 0;
    // Set before cloning: the copy destroys its game object when it wakes up.
    static bool s_DestroyGameObjectOnWake;
};

// A named asset holding one reference and a value.
class ReferrerAsset : public NamedObject
{
    QUARN_DECLARE_OBJECT(ReferrerAsset, NamedObject)
    // The name, then m_Target ("PPtr<Object>") and m_Value ("int").
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    ReferrerAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}

    PPtr<Object> m_Target;
    int32_t m_Value = 0;
};

// A behaviour that can be switched on and off (registers with no manager).
class SwitchableBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(SwitchableBehaviour, Behaviour)
public:
    SwitchableBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    void AddToManager() override {}
    void RemoveFromManager() override {}

protected:
    ~SwitchableBehaviour() override = default;
};

// What the test components logged ("Awake4:<game object name>", "OnTransformChildrenChanged:<name>").
std::vector<std::string>& GameCodeEvents();

class GameCodeTest : public testing::Test
{
protected:
    void TearDown() override;

    // A game object with a transform, under parent's transform when given, activated when asked.
    GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool active = true);
    // Destroys the game objects the test made that are still alive.
    void DestroyMadeObjects();

    LogCapture m_Log;
    std::vector<int32_t> m_Made;
};

Transform& TransformOf(GameObject& gameObject);

// While it lives, the engine clock reads what the test set (starting at 1000 s).
class FakeEngineClock
{
public:
    FakeEngineClock();
    ~FakeEngineClock();
    FakeEngineClock(const FakeEngineClock&) = delete;
    FakeEngineClock& operator=(const FakeEngineClock&) = delete;
    void Advance(double seconds);
};

// A manager of class T created into its table slot; destroyed (leaving the slot) at scope end.
template <class T> class ScopedManager
{
public:
    explicit ScopedManager(int32_t slot)
    {
        m_Manager = Object::Produce<T>();
        m_Manager->Reset();
        m_Manager->AwakeFromLoad(AwakeFromLoadMode::Default);
        SetManagerInContext(slot, m_Manager);
    }
    ~ScopedManager() { Destroy(); }
    ScopedManager(const ScopedManager&) = delete;
    ScopedManager& operator=(const ScopedManager&) = delete;
    T* operator->() const { return m_Manager; }
    T& operator*() const { return *m_Manager; }
    T* Get() const { return m_Manager; }
    void Destroy()
    {
        if (m_Manager != nullptr)
            DestroySingleObject(m_Manager);
        m_Manager = nullptr;
    }

private:
    T* m_Manager = nullptr;
};
