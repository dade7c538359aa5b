#pragma once
// QuarnEngine.Playables.PlayableOutputHandle: the script-side name of one output of a playable graph,
// a plain 16-byte value {node, version} that native code shares (the frame record carries one). Its
// members forward to the output natives, which check the handle first. Main thread.
#include "ScriptAPI/Core/Playables/PlayableHandle.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstddef>
#include <cstdint>

namespace QuarnEngine
{
class Object;
}

namespace QuarnEngine::Playables
{
class INotification;
class INotificationReceiver;

struct PlayableOutputHandle
{
    SCRIPT_STRUCT(PlayableOutputHandle)
    void* m_Node;
    uint32_t m_Version;

    static PlayableOutputHandle get_Null();

    bool IsValid() const;
    ScriptRuntime::Ref<System::Type> GetPlayableOutputType() const;
    // The bound object is kept by instance ID: null and destroyed objects store 0.
    void SetReferenceObject(ScriptRuntime::Ref<QuarnEngine::Object> target) const;
    void SetUserData(ScriptRuntime::Ref<QuarnEngine::Object> target) const;
    PlayableHandle GetSourcePlayable() const;
    // The null handle clears the source.
    void SetSourcePlayable(PlayableHandle target) const;
    int32_t GetSourceOutputPort() const;
    void SetSourceOutputPort(int32_t port) const;
    void SetWeight(float weight) const;
    void PushNotification(PlayableHandle origin, ScriptRuntime::Ref<INotification> notification,
                          ScriptRuntime::Ref<System::Object> context) const;
    void AddNotificationReceiver(ScriptRuntime::Ref<INotificationReceiver> receiver) const;

    // Same node and same version, with no native call.
    static bool op_Equality(PlayableOutputHandle lhs, PlayableOutputHandle rhs);
    static bool CompareVersion(PlayableOutputHandle lhs, PlayableOutputHandle rhs);
    bool Equals(PlayableOutputHandle other) const;
    // False for null and for anything but a boxed PlayableOutputHandle (a playable handle of the same
    // bits included).
    bool Equals(ScriptRuntime::Ref<System::Object> other) const;
    int32_t GetHashCode() const;
    friend bool operator==(PlayableOutputHandle a, PlayableOutputHandle b) { return CompareVersion(a, b); }
};

static_assert(sizeof(PlayableOutputHandle) == 16 && offsetof(PlayableOutputHandle, m_Version) == 8,
              "native code reads the handle as a node pointer and a 32-bit version");
} // namespace QuarnEngine::Playables
