#pragma once
// A behaviour-like script class written the way script-side code is written over the runtime: the
// model for the script-side subsystems. EngineObject and Behaviour stand in for the engine script
// API's bases (which live with the engine's script API, not here).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Sample
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using System::Collections::IEnumerator;

// The script-side wrapper of a native engine object: the native pointer is its first field (offset 16).
class EngineObject : public System::Object
{
    SCRIPT_CLASS(EngineObject, System::Object)

public:
    void* m_CachedPtr = nullptr;
};

class Behaviour : public EngineObject
{
    SCRIPT_CLASS(Behaviour, EngineObject)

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

class Mover : public Behaviour, public IMovable
{
    SCRIPT_CLASS(Mover, Behaviour)

public:
    // Script constructor: field initialisers and the constructor body of the original.
    void Ctor();

    void Awake();
    void Update() override;
    Vector2 GetPosition() override { return m_Position; }
    void SetSpeed(float speed);
    bool TryGetFollowed(Ref<Mover>& followed); // an out parameter
    void Fail();                               // raises InvalidOperationException
    void LeaveRegistry();                      // drops the last reference to itself while running

    Ref<IEnumerator> Patrol(float pause); // an iterator method (coroutine)
    Ref<IEnumerator> Turn();

    // Event: listeners get the update count.
    Ref<System::Action<int32_t>> m_Moved;

    float m_Speed = 0.0f;
    Vector2 m_Position{};
    MoverState m_State = MoverState::Idle;
    Ref<Mover> m_Follow;
    Ref<System::String> m_DisplayName;
    Ref<System::Collections::Generic::List<Mover>> m_Convoy;
    int32_t m_UpdateCount = 0;

    static Ref<Mover> s_Registry; // a static root
};

// A listener that subscribes a member function to a mover's event.
class Counter : public System::Object
{
    SCRIPT_CLASS(Counter, System::Object)

public:
    void OnMoved(int32_t count) { m_Total += count; }
    int32_t m_Total = 0;
};

class SerializeFieldAttribute : public System::Attribute
{
    SCRIPT_CLASS(SerializeFieldAttribute, System::Attribute)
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

// The module's registration list ("Assembly-CSharp.dll"), called once after the runtime started.
void RegisterSampleScripts();
} // namespace Sample

SCRIPT_ENUM(Sample::MoverState)
