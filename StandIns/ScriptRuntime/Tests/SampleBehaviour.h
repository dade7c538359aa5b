#pragma once
// The model of script-side code: a behaviour-like script class written the way every script class is
// written over the runtime (see README.md beside the runtime). Declared once, here: the registration is
// generated from this header (Tests/Generated/SampleScripts.cpp, by Tools/ScriptRegistrationGenerator).
// Behaviour stands in for the engine script API's behaviour base, which derives from the production
// QuarnEngine::Object.
#include "ScriptAPI/Core/Object.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Sample
{
using ScriptRuntime::New;
using ScriptRuntime::Out;
using ScriptRuntime::Ref;
using System::Collections::IEnumerator;

class Behaviour : public QuarnEngine::Object
{
    SCRIPT_CLASS(Behaviour, QuarnEngine::Object)

public:
    virtual void Update() {}
    bool m_Enabled = false;
};

struct Vector2
{
    SCRIPT_STRUCT(Vector2)
    float x;
    float y;
};

enum class MoverState : int32_t
{
    Idle = 0,
    Moving = 1,
    Arrived = 2,
};

class IMovable
{
    SCRIPT_INTERFACE(IMovable)

public:
    virtual Vector2 GetPosition() = 0;
};

// A yield instruction: the engine's scheduler reads Seconds from the first field.
class WaitForSeconds : public System::Object
{
    SCRIPT_CLASS(WaitForSeconds, System::Object)

public:
    void Ctor(float seconds)
    {
        Object::Ctor();
        m_Seconds = seconds;
    }
    float m_Seconds = 0.0f;
};

class SerializeField : public System::Attribute
{
    SCRIPT_CLASS(SerializeField, System::Attribute)
};

class RangeAttribute : public System::Attribute
{
    SCRIPT_CLASS(RangeAttribute, System::Attribute)

public:
    void Ctor(float min, float max)
    {
        Attribute::Ctor();
        m_Min = min;
        m_Max = max;
    }
    float m_Min = 0.0f;
    float m_Max = 0.0f;
};

class Mover : public Behaviour, public IMovable
{
    SCRIPT_CLASS(Mover, Behaviour)

public:
    // Script constructor: field initialisers and the constructor body of the original.
    void Ctor();

    void Update() override;
    Vector2 GetPosition() override { return m_Position; }
    void SetSpeed(float speed);
    bool TryGetFollowed(Out<Ref<Mover>> followed);
    void Fail();          // raises InvalidOperationException
    void LeaveRegistry(); // drops the last reference to itself while running
    int32_t GetUpdateCount() const { return m_UpdateCount; }
    Ref<IEnumerator> Patrol(float pause); // an iterator method (coroutine)

    // Event: listeners get the update count.
    Ref<System::Action<int32_t>> m_Moved;

    SCRIPT_ATTR(SerializeField) SCRIPT_ATTR(Range(0.0f, 10.0f)) float m_Speed = 0.0f;
    Vector2 m_Position{};
    MoverState m_State = MoverState::Idle;
    Ref<Mover> m_Follow;
    Ref<System::String> m_DisplayName;
    Ref<System::Collections::Generic::List<Mover>> m_Convoy;

    static inline Ref<Mover> s_Registry; // a static root

private:
    void Awake();
    Ref<IEnumerator> Turn();

    int32_t m_UpdateCount = 0;
};

// A listener that subscribes a member function to a mover's event.
class Counter : public System::Object
{
    SCRIPT_CLASS(Counter, System::Object)

public:
    void OnMoved(int32_t count) { m_Total += count; }
    int32_t m_Total = 0;
};

// The module "Game.dll", after QuarnEngine::RegisterCoreModuleScripts(); once, after the runtime started.
void RegisterSampleScripts();
} // namespace Sample

SCRIPT_ENUM(Sample::MoverState)
