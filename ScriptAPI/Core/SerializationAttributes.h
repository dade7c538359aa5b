#pragma once
// The script API's serialization markers: which fields of a script class the engine stores, and the
// callbacks a class may implement around its serialization. The engine finds them by name in the core
// script class table.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
// On a private field: stored like a public one.
class SerializeField final : public System::Attribute
{
    SCRIPT_CLASS(SerializeField, System::Attribute)
};

// On a class: every field of it is stored whatever its access (unless another rule refuses it).
class SerializePrivateVariables final : public System::Attribute
{
    SCRIPT_CLASS(SerializePrivateVariables, System::Attribute)
};

// On a field: the object it holds is stored by reference, once per referenced object, after the
// fields of the object that owns it.
class SerializeReference final : public System::Attribute
{
    SCRIPT_CLASS(SerializeReference, System::Attribute)
};

// Implemented by script classes that prepare their fields before they are stored and rebuild their
// state after they are read.
class ISerializationCallbackReceiver
{
    SCRIPT_INTERFACE(ISerializationCallbackReceiver)

public:
    virtual void OnBeforeSerialize() = 0;
    virtual void OnAfterDeserialize() = 0;
};
} // namespace QuarnEngine
