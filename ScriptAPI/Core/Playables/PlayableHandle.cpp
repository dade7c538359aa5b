/*
 * Implements the playable handle as a thin layer over the engine's playable natives, plus a little
 * logic of its own. Most methods pass the address of the handle and their arguments to one bound
 * native and cast the result back to the script type. The weight accessors that take an index go
 * through CheckInputBounds first, which reads the live input count from the native side.
 * Comparison and hashing use just the stored node and version, so they work without reaching the
 * engine.
 */
#include "ScriptAPI/Core/Playables/PlayableHandle.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"

#include <string>

namespace QuarnEngine::Playables
{
namespace PlayableHandleNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// One name yields both the variable and the signature text, so they cannot drift apart. The handle
// reference is the first parameter of each native, which is why params carries its own leading
// comma: SetSpeed_Injected with ",System.Double" declares s_SetSpeed_Injected, bound to a text
// ending in "SetSpeed_Injected(QuarnEngine.Playables.PlayableHandle&,System.Double)".
#define QUARN_PLAYABLE_NATIVE(name, params)                                                                            \
    InternalCall<QuarnEngine_Playables_PlayableHandle__##name> s_##name(                                               \
        "QuarnEngine.Playables.PlayableHandle::" #name "(QuarnEngine.Playables.PlayableHandle&" params ")")

QUARN_PLAYABLE_NATIVE(IsValid_Injected, "");
QUARN_PLAYABLE_NATIVE(GetPlayableType_Injected, "");
QUARN_PLAYABLE_NATIVE(SetScriptInstance_Injected, ",System.Object");
QUARN_PLAYABLE_NATIVE(GetScriptInstance_Injected, "");
QUARN_PLAYABLE_NATIVE(GetPlayState_Injected, "");
QUARN_PLAYABLE_NATIVE(Play_Injected, "");
QUARN_PLAYABLE_NATIVE(Pause_Injected, "");
QUARN_PLAYABLE_NATIVE(SetSpeed_Injected, ",System.Double");
QUARN_PLAYABLE_NATIVE(GetTime_Injected, "");
QUARN_PLAYABLE_NATIVE(SetTime_Injected, ",System.Double");
QUARN_PLAYABLE_NATIVE(IsDone_Injected, "");
QUARN_PLAYABLE_NATIVE(GetDuration_Injected, "");
QUARN_PLAYABLE_NATIVE(SetDuration_Injected, ",System.Double");
QUARN_PLAYABLE_NATIVE(SetPropagateSetTime_Injected, ",System.Boolean");
QUARN_PLAYABLE_NATIVE(GetInputCount_Injected, "");
QUARN_PLAYABLE_NATIVE(SetInputCount_Injected, ",System.Int32");
// Picks the input by its handle; SetInputWeightFromIndex_Injected further down picks it by number.
// Both sit behind SetInputWeight overloads.
QUARN_PLAYABLE_NATIVE(SetInputWeight_Injected, ",QuarnEngine.Playables.PlayableHandle&,System.Single");
QUARN_PLAYABLE_NATIVE(SetTraversalMode_Injected, ",QuarnEngine.Playables.PlayableTraversalMode");
QUARN_PLAYABLE_NATIVE(GetTimeWrapMode_Injected, "");
QUARN_PLAYABLE_NATIVE(SetTimeWrapMode_Injected, ",QuarnEngine.Playables.DirectorWrapMode");
QUARN_PLAYABLE_NATIVE(GetInputHandle_Injected, ",System.Int32,QuarnEngine.Playables.PlayableHandle&");
QUARN_PLAYABLE_NATIVE(SetInputWeightFromIndex_Injected, ",System.Int32,System.Single");
QUARN_PLAYABLE_NATIVE(GetInputWeightFromIndex_Injected, ",System.Int32");

#undef QUARN_PLAYABLE_NATIVE

// The natives read the handle in place; it is passed by reference, as script code passes `ref this`.
const ::PlayableHandle* Native(const PlayableHandle* handle)
{
    return reinterpret_cast<const ::PlayableHandle*>(handle);
}
::PlayableHandle* NativeOut(PlayableHandle* handle)
{
    return reinterpret_cast<::PlayableHandle*>(handle);
}

// Raising never returns, and the noreturn mark lets CheckInputBounds end on this call without a
// return value.
[[noreturn]] void ThrowInputIndexOutOfRange(const char* message)
{
    ScriptRuntime::Raise(ScriptRuntime::New<System::IndexOutOfRangeException>(System::String::FromUtf8(message)));
}
} // namespace PlayableHandleNatives

using namespace PlayableHandleNatives;

// Node null and version 0. The methods that receive a handle from a native start from this value.
PlayableHandle PlayableHandle::get_Null()
{
    return PlayableHandle{nullptr, 0};
}

bool PlayableHandle::IsValid() const
{
    return s_IsValid_Injected(Native(this));
}

ScriptRuntime::Ref<System::Type> PlayableHandle::GetPlayableType() const
{
    return ScriptRuntime::Ref<System::Type>(s_GetPlayableType_Injected(Native(this)));
}

// Const like the other setters: the change happens in the playable that the handle names, while
// the node and version held here stay as they are.
void PlayableHandle::SetScriptInstance(ScriptRuntime::Ref<System::Object> scriptInstance) const
{
    s_SetScriptInstance_Injected(Native(this), scriptInstance.Get());
}

ScriptRuntime::Ref<System::Object> PlayableHandle::GetScriptInstance() const
{
    return ScriptRuntime::Ref<System::Object>(s_GetScriptInstance_Injected(Native(this)));
}

PlayState PlayableHandle::GetPlayState() const
{
    // The native hands back a plain integer, so the enumerator values in the header must keep
    // matching the numbers native code uses.
    return static_cast<PlayState>(s_GetPlayState_Injected(Native(this)));
}

void PlayableHandle::Play() const
{
    s_Play_Injected(Native(this));
}

void PlayableHandle::Pause() const
{
    s_Pause_Injected(Native(this));
}

void PlayableHandle::SetSpeed(double value) const
{
    s_SetSpeed_Injected(Native(this), value);
}

double PlayableHandle::GetTime() const
{
    return s_GetTime_Injected(Native(this));
}

void PlayableHandle::SetTime(double value) const
{
    s_SetTime_Injected(Native(this), value);
}

bool PlayableHandle::IsDone() const
{
    return s_IsDone_Injected(Native(this));
}

double PlayableHandle::GetDuration() const
{
    return s_GetDuration_Injected(Native(this));
}

void PlayableHandle::SetDuration(double value) const
{
    s_SetDuration_Injected(Native(this), value);
}

void PlayableHandle::SetPropagateSetTime(bool value) const
{
    s_SetPropagateSetTime_Injected(Native(this), value);
}

int32_t PlayableHandle::GetInputCount() const
{
    return s_GetInputCount_Injected(Native(this));
}

void PlayableHandle::SetInputCount(int32_t value) const
{
    s_SetInputCount_Injected(Native(this), value);
}

void PlayableHandle::SetTraversalMode(PlayableTraversalMode mode) const
{
    s_SetTraversalMode_Injected(Native(this), static_cast<int32_t>(mode));
}

DirectorWrapMode PlayableHandle::GetTimeWrapMode() const
{
    return static_cast<DirectorWrapMode>(s_GetTimeWrapMode_Injected(Native(this)));
}

void PlayableHandle::SetTimeWrapMode(DirectorWrapMode mode) const
{
    s_SetTimeWrapMode_Injected(Native(this), static_cast<int32_t>(mode));
}

PlayableHandle PlayableHandle::GetInputHandle(int32_t index) const
{
    // Stays null if the native writes nothing, which is how an index without an input comes back
    // as the null handle.
    PlayableHandle input = get_Null();
    s_GetInputHandle_Injected(Native(this), index, NativeOut(&input));
    return input;
}

// Passes the index on without a range check on this side; SetInputWeight by index is the checked
// way in.
void PlayableHandle::SetInputWeightFromIndex(int32_t index, float weight) const
{
    s_SetInputWeightFromIndex_Injected(Native(this), index, weight);
}

float PlayableHandle::GetInputWeightFromIndex(int32_t index) const
{
    return s_GetInputWeightFromIndex_Injected(Native(this), index);
}

// No index is involved, so CheckInputBounds does not run here. The address of the by-value input
// is valid for the length of the call.
void PlayableHandle::SetInputWeight(PlayableHandle input, float weight) const
{
    s_SetInputWeight_Injected(Native(this), Native(&input), weight);
}

PlayableHandle PlayableHandle::GetInput(int32_t index) const
{
    return GetInputHandle(index);
}

// With acceptAny false, -1 is treated like any other negative index and raises.
bool PlayableHandle::CheckInputBounds(int32_t inputIndex) const
{
    return CheckInputBounds(inputIndex, false);
}

// Either returns true or raises, never false. With 3 inputs, indices 0 to 2 pass, 3 raises with
// the index and count in the message, and -1 passes only when acceptAny is true. For an empty
// playable, even 0 raises.
bool PlayableHandle::CheckInputBounds(int32_t inputIndex, bool acceptAny) const
{
    // Has to come before the negative test, which would otherwise reject -1 as well.
    if (inputIndex == -1 && acceptAny)
        return true;
    // Decided without a native call, so a negative index gives this exception even when the handle
    // is no longer valid. From the count test on, a stale handle raises from the native instead.
    if (inputIndex < 0)
        ThrowInputIndexOutOfRange("A playable input index cannot be negative.");
    if (inputIndex < GetInputCount())
        return true;
    // The count is read again for the message: it is what the playable has now.
    const std::string message = "Playable input index " + std::to_string(inputIndex) +
                                " is out of range: the playable has " + std::to_string(GetInputCount()) + " inputs.";
    ThrowInputIndexOutOfRange(message.c_str());
}

// The result is true whenever the method returns; a bad index leaves by exception before the
// weight is touched, so callers gain nothing from testing it.
bool PlayableHandle::SetInputWeight(int32_t inputIndex, float weight) const
{
    CheckInputBounds(inputIndex);
    SetInputWeightFromIndex(inputIndex, weight);
    return true;
}

float PlayableHandle::GetInputWeight(int32_t inputIndex) const
{
    // The check's return value can be dropped because failure raises.
    CheckInputBounds(inputIndex);
    return GetInputWeightFromIndex(inputIndex);
}

bool PlayableHandle::op_Equality(PlayableHandle x, PlayableHandle y)
{
    return CompareVersion(x, y);
}

// Both fields must match. Two handles with the same node but versions 4 and 5 are different, so an
// old handle does not equal a newer one at the same address.
bool PlayableHandle::CompareVersion(PlayableHandle lhs, PlayableHandle rhs)
{
    return lhs.m_Node == rhs.m_Node && lhs.m_Version == rhs.m_Version;
}

bool PlayableHandle::Equals(PlayableHandle other) const
{
    return CompareVersion(*this, other);
}

bool PlayableHandle::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // AsBoxed gives null when the object is not a boxed PlayableHandle, so the null test below
    // covers both a null reference and a foreign type.
    const PlayableHandle* value = AsBoxed<PlayableHandle>(other);
    return value != nullptr && CompareVersion(*this, *value);
}

int32_t PlayableHandle::GetHashCode() const
{
    return HashOf(m_Node, m_Version);
}

// Uses exactly the fields CompareVersion compares, so equal handles get equal hashes. For node
// 0x0000000100000002 and version 5, the halves give 1 ^ 2 = 3, and 3 ^ 5 = 6.
int32_t PlayableHandle::HashOf(const void* node, uint32_t version)
{
    // A pointer hashes as its two 32-bit halves XORed; an unsigned int as its bits.
    const uint64_t bits = reinterpret_cast<uintptr_t>(node);
    // The narrowing cast keeps the low half and the shift brings down the high half. Widening to
    // 64 bits first keeps a shift by 32 well defined whatever the pointer size.
    const int32_t nodeHash = static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    return nodeHash ^ static_cast<int32_t>(version);
}
} // namespace QuarnEngine::Playables
