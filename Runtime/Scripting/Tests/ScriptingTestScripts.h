#pragma once
// Script classes the scripting tests drive, called by the engine only through the access layer. Mover
// derives from the test copy of the engine's behaviour base (TestCoreModuleScripts.h), whose native pointer is
// its first field. The module "Game.dll" is generated from this header (Tests/Generated/ScriptingTestGame.cpp).
// The model for script-side code is StandIns/ScriptRuntime/Tests/SampleBehaviour.h.
#include "Runtime/Scripting/Tests/TestCoreModuleScripts.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace Game
{
using ScriptRuntime::New;
using ScriptRuntime::Out;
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

class Mover : public QuarnEngine::ScriptedBehaviour
{
    SCRIPT_CLASS(Mover, QuarnEngine::ScriptedBehaviour)

public:
    void Ctor();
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
                                 MoverState state, int64_t big, void* pointer, uint64_t huge, Out<int32_t> doubled);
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

    static inline Ref<Mover> s_Registry;
    SCRIPT_HIDDEN static inline void (*s_NativeCall)(Mover* self) = nullptr; // tests: the native CallNative calls

private:
    void Awake() { m_State = MoverState::Moving; }
    void Explode();
};

// Overrides Update: the engine's call through ScriptedBehaviour.Update lands here.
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

// Static methods called by name at load moments; each reports its name to the test's hook.
class LoadProbe : public System::Object
{
    SCRIPT_CLASS(LoadProbe, System::Object)

public:
    static void First() { Report("First"); }
    static void Second() { Report("Second"); }
    static void Engine() { Report("Engine"); }
    static void Throws();

    SCRIPT_HIDDEN static inline void (*s_OnCall)(const char* name) = nullptr;

private:
    SCRIPT_HIDDEN static void Report(const char* name)
    {
        if (s_OnCall != nullptr)
            s_OnCall(name);
    }
};

// A class path of three levels: Route/Leg/Stop.
class Route : public System::Object
{
    SCRIPT_CLASS(Route, System::Object)

public:
    class Leg : public System::Object
    {
        SCRIPT_CLASS(Leg, System::Object)

    public:
        class Stop : public System::Object
        {
            SCRIPT_CLASS(Stop, System::Object)
        };
    };
};

// The module "Game.dll", after the core module's classes; once per process.
void RegisterTestScripts();
} // namespace Game

SCRIPT_ENUM(Game::MoverState)
