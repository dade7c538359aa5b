#pragma once
// Test classes and a fixture for the game object, component, message and behaviour tests (how they
// are registered: at EnsureObjectModelForTests). Every test class writes what happens to it into one
// event log ("Awake8:A", "Update:B"...), so a test reads the order of calls across objects. Hooks let
// a test act from inside a call; the call runs a copy of the hook, so a hook may destroy the very
// object that runs it.
#include "Runtime/BaseClasses/BaseBehaviourManager.h"
#include "Runtime/BaseClasses/Behaviour.h"
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The shared test environment numbers the classes once; the object-model classes and the test
// classes below are registered by EnsureObjectModelForTests (from the fixture's SetUp) when the
// start-up has not registered them, the types renumbered, and the message system brought up the way
// the player starts it: identifiers registered and numbered, class handlers registered, callbacks
// resolved.
//
// The label the next test component takes in its constructor (then cleared), so that the calls
// made while a component is being added are logged under its label.
std::string TakeNextComponentLabel();
void SetNextComponentLabel(const char* label);

// A component that handles "OnLayersChanged", "OnDidAddComponent", "OnDidRemoveComponent",
// "OnApplicationQuit", "OnRectTransformDimensionsChange" and "OnRectTransformRemoved" and logs its
// lifecycle calls.
class RecorderComponent : public Component
{
    QUARN_DECLARE_OBJECT(RecorderComponent, Component)
public:
    RecorderComponent(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode), m_Label(TakeNextComponentLabel())
    {
    }
    static void RegisterMessageHandlers(MessageHandler& handler);

    uint32_t GetSupportedMessages() override { return m_SupportedMask; }
    void SupportedMessagesDidChange(uint32_t mask) override;
    void Deactivate(DeactivateOperation operation) override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void WillDestroyComponent() override;

    std::string m_Label;
    uint32_t m_SupportedMask = 0;
    // What the last message carried.
    const TypeRecord* m_LastDataType = nullptr;
    Object* m_LastDataObject = nullptr;
};

// Inherits every handler of RecorderComponent and registers none of its own.
class DerivedRecorderComponent : public RecorderComponent
{
    QUARN_DECLARE_OBJECT(DerivedRecorderComponent, RecorderComponent)
public:
    DerivedRecorderComponent(MemLabelId label, ObjectCreationMode mode) : RecorderComponent(label, mode) {}
};

// Handles no message.
class SilentComponent : public Component
{
    QUARN_DECLARE_OBJECT(SilentComponent, Component)
public:
    SilentComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
};

// Shaped like a script component: one general handler for every script message, and a can-handle
// query answered per instance.
class ScriptLikeComponent : public Component
{
    QUARN_DECLARE_OBJECT(ScriptLikeComponent, Component)
public:
    ScriptLikeComponent(MemLabelId label, ObjectCreationMode mode)
        : Component(label, mode), m_Label(TakeNextComponentLabel())
    {
    }
    static void RegisterMessageHandlers(MessageHandler& handler);

    std::string m_Label;
    bool m_ImplementsMessages = true;
};

// A native behaviour that can join the frame, fixed and late managers.
class TestBehaviour : public Behaviour
{
    QUARN_DECLARE_OBJECT(TestBehaviour, Behaviour)
public:
    TestBehaviour(MemLabelId label, ObjectCreationMode mode) : Behaviour(label, mode), m_Label(TakeNextComponentLabel())
    {
    }

    void Update() override;
    void FixedUpdate() override;
    void LateUpdate() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    std::string m_Label;
    int32_t m_ExecutionOrder = 0;
    bool m_UsesUpdate = true;
    bool m_UsesFixedUpdate = false;
    bool m_UsesLateUpdate = false;
    int32_t m_AddCount = 0;
    int32_t m_RemoveCount = 0;

    BehaviourListNode m_UpdateNode{this};
    BehaviourListNode m_FixedUpdateNode{this};
    BehaviourListNode m_LateUpdateNode{this};
};

// --- the shared log and hooks ---
std::vector<std::string>& ObjectModelEvents();
void LogObjectModelEvent(const std::string& event);
// Run from inside a recorder's message handler: (receiver, message name).
extern std::function<void(RecorderComponent&, const char*)> g_OnRecorderMessage;
// Run from inside a behaviour's update call: (behaviour, "Update" / "FixedUpdate" / "LateUpdate").
extern std::function<void(TestBehaviour&, const char*)> g_OnBehaviourCall;
// Run from inside a recorder's Deactivate, and from inside its AwakeFromLoad.
extern std::function<void(RecorderComponent&)> g_OnRecorderDeactivate;
extern std::function<void(RecorderComponent&, AwakeFromLoadMode)> g_OnRecorderAwake;

// Registers the object-model classes the engine's class list lacks and the test classes above,
// skipping any already registered. Returns whether it registered anything (the types then need
// numbering). A shared environment may call it before TypeManager::InitializeTypes.
bool RegisterObjectModelTestClasses();
// Registers and numbers what the tests need (once per process); see the header comment.
void EnsureObjectModelForTests();

// Destroys a game object the way the destroy path does: deactivates it, marks it and its
// descendants as being destroyed, then destroys the descendants, the components and the object.
void DestroyGameObjectForTest(GameObject* gameObject);

class ObjectModelTest : public testing::Test
{
protected:
    void SetUp() override;
    // Destroys every game object the test made that is still alive, clears hooks and the log.
    void TearDown() override;

    // A game object with a Transform, named `name`, active or not.
    GameObject* MakeGameObject(const char* name, bool active = true);
    // An inactive game object without any component (as loaded data may leave it).
    GameObject* MakeBareGameObject(const char* name);
    template <class T> T* Add(GameObject& gameObject, const char* label = "")
    {
        SetNextComponentLabel(label);
        T* component = static_cast<T*>(AddComponentForTest(gameObject, T::GetTypeStatic()));
        SetNextComponentLabel("");
        return component;
    }
    // A behaviour on its own new active game object, registered with the given execution order.
    TestBehaviour* MakeBehaviour(const char* label, int32_t executionOrder = 0);
    // Components and objects made outside a game object's list (left for TearDown to destroy).
    template <class T> T* Produce()
    {
        T* object = Object::Produce<T>();
        m_LooseObjects.push_back(object->GetInstanceID());
        return object;
    }
    Component* AddComponentForTest(GameObject& gameObject, const TypeRecord* type);

    std::vector<std::string> TakeEvents();

    LogCapture m_Log;

private:
    std::vector<int32_t> m_GameObjects;
    std::vector<int32_t> m_LooseObjects;
};
