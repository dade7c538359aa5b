/*
 * Implements the output handle by forwarding to the engine's output natives, in the same way as
 * the playable handle. The output's own address goes first in each native call; playables travel
 * as pointers to handles, and script objects as the raw references inside their Ref wrappers. A
 * source playable is read back through a local that starts as null. Equality compares node and
 * version on this side, and the hash is borrowed from PlayableHandle so both handle types follow
 * one formula.
 */
#include "ScriptAPI/Core/Playables/PlayableOutputHandle.h"

#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"
#include "ScriptAPI/Core/Object.h"
#include "ScriptAPI/Core/Playables/Notifications.h"
#include "ScriptAPI/Core/ValueTypeSupport.h"

namespace QuarnEngine::Playables
{
namespace PlayableOutputHandleNatives
{
using namespace ScriptBindingTypes;
using ScriptRuntime::InternalCall;

// Builds the variable and its signature text from one name, with an added s_Output prefix:
// SetWeight_Injected with ",System.Single" declares s_OutputSetWeight_Injected, while the text
// keeps the plain name. A non-empty params must begin with a comma because the handle reference
// precedes it.
#define QUARN_OUTPUT_NATIVE(name, params)                                                                              \
    InternalCall<QuarnEngine_Playables_PlayableOutputHandle__##name> s_Output##name(                                   \
        "QuarnEngine.Playables.PlayableOutputHandle::" #name "(QuarnEngine.Playables.PlayableOutputHandle&" params     \
        ")")

QUARN_OUTPUT_NATIVE(IsValid_Injected, "");
QUARN_OUTPUT_NATIVE(GetPlayableOutputType_Injected, "");
QUARN_OUTPUT_NATIVE(SetReferenceObject_Injected, ",QuarnEngine.Object");
QUARN_OUTPUT_NATIVE(SetUserData_Injected, ",QuarnEngine.Object");
QUARN_OUTPUT_NATIVE(GetSourcePlayable_Injected, ",QuarnEngine.Playables.PlayableHandle&");
QUARN_OUTPUT_NATIVE(SetSourcePlayable_Injected, ",QuarnEngine.Playables.PlayableHandle&");
QUARN_OUTPUT_NATIVE(GetSourceOutputPort_Injected, "");
QUARN_OUTPUT_NATIVE(SetSourceOutputPort_Injected, ",System.Int32");
QUARN_OUTPUT_NATIVE(SetWeight_Injected, ",System.Single");
// The argument order here, origin, notification, then context, is the order PushNotification has
// to pass them in.
QUARN_OUTPUT_NATIVE(PushNotification_Injected,
                    ",QuarnEngine.Playables.PlayableHandle&,QuarnEngine.Playables.INotification,System.Object");
QUARN_OUTPUT_NATIVE(AddNotificationReceiver_Injected, ",QuarnEngine.Playables.INotificationReceiver");

#undef QUARN_OUTPUT_NATIVE

// Valid because both types share the layout of a node pointer followed by a 32-bit version,
// checked in part by the header's static_assert.
const ::PlayableOutputHandle* Native(const PlayableOutputHandle* handle)
{
    return reinterpret_cast<const ::PlayableOutputHandle*>(handle);
}
// A separate name from Native, so a call shows which argument is the output and which is a
// playable.
const ::PlayableHandle* NativePlayable(const PlayableHandle* handle)
{
    return reinterpret_cast<const ::PlayableHandle*>(handle);
}
// An interface reference as the object the runtime passes.
template <class Interface> ScriptingObjectPtr InterfaceObject(const ScriptRuntime::Ref<Interface>& reference)
{
    // Interface references are unwrapped with GetObject, where class references in this file use
    // Get.
    return reference.GetObject();
}
} // namespace PlayableOutputHandleNatives

using namespace PlayableOutputHandleNatives;

// Same bits as the null playable handle, but a distinct type, so one cannot be passed for the
// other.
PlayableOutputHandle PlayableOutputHandle::get_Null()
{
    return PlayableOutputHandle{nullptr, 0};
}

bool PlayableOutputHandle::IsValid() const
{
    return s_OutputIsValid_Injected(Native(this));
}

ScriptRuntime::Ref<System::Type> PlayableOutputHandle::GetPlayableOutputType() const
{
    return ScriptRuntime::Ref<System::Type>(s_OutputGetPlayableOutputType_Injected(Native(this)));
}

void PlayableOutputHandle::SetReferenceObject(ScriptRuntime::Ref<QuarnEngine::Object> target) const
{
    // Get unwraps the reference without a null test here, so null reaches the native as it is.
    s_OutputSetReferenceObject_Injected(Native(this), target.Get());
}

void PlayableOutputHandle::SetUserData(ScriptRuntime::Ref<QuarnEngine::Object> target) const
{
    s_OutputSetUserData_Injected(Native(this), target.Get());
}

PlayableHandle PlayableOutputHandle::GetSourcePlayable() const
{
    // Gives the caller a null handle when the native writes no source.
    PlayableHandle source = PlayableHandle::get_Null();
    s_OutputGetSourcePlayable_Injected(Native(this), reinterpret_cast<::PlayableHandle*>(&source));
    return source;
}

void PlayableOutputHandle::SetSourcePlayable(PlayableHandle target) const
{
    // The pointer refers to this method's own copy of the handle and is valid only during the
    // call.
    s_OutputSetSourcePlayable_Injected(Native(this), NativePlayable(&target));
}

int32_t PlayableOutputHandle::GetSourceOutputPort() const
{
    return s_OutputGetSourceOutputPort_Injected(Native(this));
}

void PlayableOutputHandle::SetSourceOutputPort(int32_t port) const
{
    s_OutputSetSourceOutputPort_Injected(Native(this), port);
}

void PlayableOutputHandle::SetWeight(float weight) const
{
    s_OutputSetWeight_Injected(Native(this), weight);
}

// Notification and context pass through without any check on this side, and the origin goes as a
// pointer to the local copy.
void PlayableOutputHandle::PushNotification(PlayableHandle origin, ScriptRuntime::Ref<INotification> notification,
                                            ScriptRuntime::Ref<System::Object> context) const
{
    s_OutputPushNotification_Injected(Native(this), NativePlayable(&origin), InterfaceObject(notification),
                                      context.Get());
}

void PlayableOutputHandle::AddNotificationReceiver(ScriptRuntime::Ref<INotificationReceiver> receiver) const
{
    s_OutputAddNotificationReceiver_Injected(Native(this), InterfaceObject(receiver));
}

bool PlayableOutputHandle::op_Equality(PlayableOutputHandle lhs, PlayableOutputHandle rhs)
{
    return CompareVersion(lhs, rhs);
}

// The single place that defines equality; both Equals overloads and the operators end here. A
// matching node with a different version is not equal.
bool PlayableOutputHandle::CompareVersion(PlayableOutputHandle lhs, PlayableOutputHandle rhs)
{
    return lhs.m_Node == rhs.m_Node && lhs.m_Version == rhs.m_Version;
}

bool PlayableOutputHandle::Equals(PlayableOutputHandle other) const
{
    return CompareVersion(*this, other);
}

bool PlayableOutputHandle::Equals(ScriptRuntime::Ref<System::Object> other) const
{
    // The type test happens in AsBoxed, before any bits are compared. That is what keeps a boxed
    // playable handle with an identical node and version from matching.
    const PlayableOutputHandle* value = AsBoxed<PlayableOutputHandle>(other);
    return value != nullptr && CompareVersion(*this, *value);
}

// An output and a playable handle with the same bits therefore hash alike, for example 6 for node
// 0x0000000100000002 and version 5. In a table of mixed boxed handles they collide, and Equals
// tells them apart.
int32_t PlayableOutputHandle::GetHashCode() const
{
    return PlayableHandle::HashOf(m_Node, m_Version);
}
} // namespace QuarnEngine::Playables
