#pragma once
// The hub base for one listener interface: the operations that register a listener of that interface,
// which InputSettings reaches through the hub of the listener's category. Main thread.
#include "Libraries/AudioToolkit/Input/InputEventHub.h"

namespace OstrevanAudio
{
template <class Listener> class TypedInputEventHub : public InputEventHub
{
    SCRIPT_CLASS(TypedInputEventHub, InputEventHub)

public:
    virtual void AddListener(Ref<Listener> listener) = 0;
    virtual void RemoveListener(Ref<Listener> listener) = 0;
};
} // namespace OstrevanAudio

#include "Libraries/AudioToolkit/Generated/Input/TypedInputEventHub.h" // the class template's description
