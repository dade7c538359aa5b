#pragma once
// QuarnEngine.Playables.PlayableHandle: the script-side name of one playable of a playable graph, a
// plain 16-byte value {node, version} that native code shares. Copies name the same playable; a
// handle whose playable was destroyed stays a value but every native call through it raises. Its
// members forward to the playable natives, which check the handle first. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine::Playables
{
enum class PlayState : int32_t
{
    Paused = 0,
    Playing = 1,
    Delayed = 2,
};

// How an evaluation walks a playable's inputs: all of them, or only the one matching its output port.
enum class PlayableTraversalMode : int32_t
{
    Mix = 0,
    Passthrough = 1,
};

// What a playable's local time does at its duration.
enum class DirectorWrapMode : int32_t
{
    Hold = 0,
    Loop = 1,
    None = 2,
};

struct PlayableHandle
{
    SCRIPT_STRUCT(PlayableHandle)
    void* m_Node;
    uint32_t m_Version;

    static PlayableHandle get_Null();

    bool IsValid() const;
    ScriptRuntime::Ref<System::Type> GetPlayableType() const;
    void SetScriptInstance(ScriptRuntime::Ref<System::Object> scriptInstance) const;
    ScriptRuntime::Ref<System::Object> GetScriptInstance() const;
    PlayState GetPlayState() const;
    void Play() const;
    void Pause() const;
    void SetSpeed(double value) const;
    double GetTime() const;
    void SetTime(double value) const;
    bool IsDone() const;
    double GetDuration() const;
    void SetDuration(double value) const;
    void SetPropagateSetTime(bool value) const;
    int32_t GetInputCount() const;
    void SetInputCount(int32_t value) const;
    void SetTraversalMode(PlayableTraversalMode mode) const;
    DirectorWrapMode GetTimeWrapMode() const;
    void SetTimeWrapMode(DirectorWrapMode mode) const;
    PlayableHandle GetInputHandle(int32_t index) const;
    void SetInputWeightFromIndex(int32_t index, float weight) const;
    float GetInputWeightFromIndex(int32_t index) const;
    // By the input playable: its first input entry gets the weight.
    void SetInputWeight(PlayableHandle input, float weight) const;

    // The input's handle; the null handle, without an exception, for an index out of range.
    PlayableHandle GetInput(int32_t index) const;
    // Raises IndexOutOfRangeException for a negative index or one not below the input count; with
    // acceptAny, -1 passes (a connection to the next free input).
    bool CheckInputBounds(int32_t inputIndex) const;
    bool CheckInputBounds(int32_t inputIndex, bool acceptAny) const;
    // By index, after the bounds check.
    bool SetInputWeight(int32_t inputIndex, float weight) const;
    float GetInputWeight(int32_t inputIndex) const;

    // Same node and same version; no native call, so two handles of one destroyed playable still
    // compare equal.
    static bool op_Equality(PlayableHandle x, PlayableHandle y);
    static bool CompareVersion(PlayableHandle lhs, PlayableHandle rhs);
    bool Equals(PlayableHandle other) const;
    // False for null and for anything but a boxed PlayableHandle.
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    friend bool operator==(PlayableHandle a, PlayableHandle b) { return CompareVersion(a, b); }

    // The class library's pointer hash XOR its unsigned-int hash, shared by the output handle.
    SCRIPT_HIDDEN static int32_t HashOf(const void* node, uint32_t version);
};

static_assert(sizeof(PlayableHandle) == 16 && offsetof(PlayableHandle, m_Version) == 8,
              "native code reads the handle as a node pointer and a 32-bit version");
} // namespace QuarnEngine::Playables

SCRIPT_ENUM(QuarnEngine::Playables::PlayState)
SCRIPT_ENUM(QuarnEngine::Playables::PlayableTraversalMode)
SCRIPT_ENUM(QuarnEngine::Playables::DirectorWrapMode)
