#pragma once
// A behaviour-like script class written the way script-side code is written over the runtime, and
// called by the engine only through the access layer: the model later script-side code follows.
// Mover derives from a stand-in of the engine's behaviour base (EngineObject -> Behaviour), whose
// native pointer is its first field. The classes of the engine's core module that the scripting
// layer calls (StackTraceUtility, QuarnException) are mirrored here the way the script API will
// define them, registered under "QuarnEngine.CoreModule.dll".
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace ScriptingTestEngine
{
using ScriptRuntime::Ref;

// QuarnEngine.Object: the script wrapper of a native engine object.
class EngineObject : public System::Object
{
    SCRIPT_CLASS(EngineObject, System::Object)

public:
    void* m_CachedPtr = nullptr;
};

// QuarnEngine.Behaviour: the base of script components.
class Behaviour : public EngineObject
{
    SCRIPT_CLASS(Behaviour, EngineObject)

public:
    virtual void Update() {}
};

class QuarnException : public System::Exception
{
    SCRIPT_CLASS(QuarnException, System::Exception)
};

class StackTraceUtility : public System::Object
{
    SCRIPT_CLASS(StackTraceUtility, System::Object)

public:
    // The script stack of the calling thread without this method's own frame.
    static Ref<System::String> ExtractStackTrace();
    static void ExtractStringFromExceptionInternal(Ref<System::Object> exception, Ref<System::String>& message,
                                                   Ref<System::String>& stackTrace);
    static inline bool s_FailExtraction = false; // tests: the extractor throws
};
} // namespace ScriptingTestEngine

namespace Game
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

struct Vector2
{
    SCRIPT_STRUCT(Vector2)
    float x;
    float y;
    void Scale(float factor)
    {
        x *= factor;
        y *= factor;
    }
};

enum class MoverState : int32_t
{
    Idle = 0,
    Moving = 1,
    Arrived = 2,
};

class Mover : public ScriptingTestEngine::Behaviour
{
    SCRIPT_CLASS(Mover, ScriptingTestEngine::Behaviour)

public:
    void Ctor();
    void Awake() { m_State = MoverState::Moving; }
    void Update() override;
    int32_t GetUpdateCount() { return m_UpdateCount; }
    bool IsMoving() { return m_State == MoverState::Moving; }
    float GetSpeed() { return m_Speed; }
    Vector2 GetPosition() { return m_Position; }
    void Fail(); // raises InvalidOperationException two frames down
    void SetFlag(bool& flag) { flag = !flag; }
    // Twelve typed parameters, the last one written back.
    Ref<System::String> Describe(bool flag, int32_t count, float scale, Ref<System::String> label,
                                 Ref<System::Object> any, Vector2 point, Ref<System::Array<int32_t>> values,
                                 MoverState state, int64_t big, void* pointer, uint64_t huge, int32_t& doubled);
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    // Calls the native function tests install, then touches its own fields.
    void CallNative();
    void LeaveRegistry(); // drops the last counted reference to itself while running
    void Subscribe(Ref<System::Action<int32_t>> listener) { m_Moved += listener; }
    void Unsubscribe(Ref<System::Action<int32_t>> listener) { m_Moved -= listener; }
    void RaiseMoved()
    {
        if (m_Moved)
            m_Moved->Invoke(m_UpdateCount);
    }

    float m_Speed = 0.0f;
    Vector2 m_Position{};
    MoverState m_State = MoverState::Idle;
    int32_t m_UpdateCount = 0;
    int32_t m_AfterNative = 0;
    Ref<System::Action<int32_t>> m_Moved;

    static Ref<Mover> s_Registry;
    static inline void (*s_NativeCall)(Mover* self) = nullptr;

private:
    void Explode();
};

// Overrides Update: the engine's call through Behaviour.Update lands here.
class FastMover : public Mover
{
    SCRIPT_CLASS(FastMover, Mover)

public:
    void Update() override;
};

class Counter : public System::Object
{
    SCRIPT_CLASS(Counter, System::Object)

public:
    void OnMoved(int32_t count) { m_Total += count; }
    int32_t m_Total = 0;
};

// A class path of three levels: Route/Leg/Stop.
class Route : public System::Object
{
    SCRIPT_CLASS(Route, System::Object)
};
class Leg : public System::Object
{
    SCRIPT_CLASS(Leg, System::Object)
};
class Stop : public System::Object
{
    SCRIPT_CLASS(Stop, System::Object)
};

// "QuarnEngine.dll" (the main engine assembly, empty here), "QuarnEngine.CoreModule.dll" and
// "Assembly-CSharp.dll"; once per process, after the runtime started.
void RegisterTestScripts();
} // namespace Game

SCRIPT_ENUM(Game::MoverState)
