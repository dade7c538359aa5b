#pragma once
// The per-thread shadow stack of script frames, for stack traces in script names. Every engine call
// into script code pushes the called method; script code may push its own frames with SCRIPT_FRAME()
// (cheap: one pointer store). Never keep a ScriptFrame alive across co_yield: frames are strictly
// nested on one thread, and a suspended coroutine is not on it.
#include "StandIns/ScriptRuntime/Ref.h"

#include <cstdint>

namespace System
{
class Object;
class String;
}

namespace ScriptRuntime
{
class Method;

class ScriptFrame
{
public:
    explicit ScriptFrame(const Method* method);
    // The engine's call of a method on target: the frame holds the target for the call (a root for
    // other threads' drains and the cycle collector) in place of a counted reference.
    ScriptFrame(const Method* method, System::Object* target);
    // A C++ function signature as __PRETTY_FUNCTION__ gives it ("void Game::Mover::Update()"); shown
    // as "Game.Mover:Update()". The text must outlive the frame (string literals do).
    explicit ScriptFrame(const char* functionSignature);
    ~ScriptFrame();
    ScriptFrame(const ScriptFrame&) = delete;
    ScriptFrame& operator=(const ScriptFrame&) = delete;

    // False for frames deeper than the recorded ones: their target is not a root, so callers count it.
    bool RecordsTarget() const;

private:
    int32_t m_Depth; // depth before the push; the pop truncates to it, so a missed pop cannot stack up
};

// The calling thread's script frames, innermost first, one per line: "Namespace.Class:Method(Params)".
// skipFrames leaves out that many innermost frames.
Ref<System::String> CaptureStackTrace(int32_t skipFrames = 0);
int32_t GetShadowStackDepth();
} // namespace ScriptRuntime

#define SCRIPT_FRAME_CONCAT_INNER(a, b) a##b
#define SCRIPT_FRAME_CONCAT(a, b) SCRIPT_FRAME_CONCAT_INNER(a, b)
// At the top of a script method body: records the method on the shadow stack for the call.
#define SCRIPT_FRAME() ::ScriptRuntime::ScriptFrame SCRIPT_FRAME_CONCAT(scriptFrame, __LINE__)(__PRETTY_FUNCTION__)
