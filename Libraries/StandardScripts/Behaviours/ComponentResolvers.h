#pragma once
// Where component lookups search beyond the registered single instances: the resolver interface that
// ComponentRegistry asks in order, the default resolver (the requester's game object and its ancestors),
// the name an object may be looked up by instead of its game object's, and the marker the game puts on
// members it fills by lookup. Main thread.
#include "ScriptAPI/Core/Component.h"
#include "ScriptAPI/Core/Transform.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;

class IComponentResolver
{
    SCRIPT_INTERFACE(IComponentResolver)

public:
    // An object of the type found from start (null when none); a named lookup skips the requester.
    virtual Ref<System::Object> Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type,
                                        Ref<System::String> name, Ref<QuarnEngine::Component> requester,
                                        bool includeInactive) = 0;
};

// Searches start's game object and its ancestors, nearest first; null for a null or destroyed start.
class DefaultComponentResolver : public System::Object, public IComponentResolver
{
    SCRIPT_CLASS(DefaultComponentResolver, System::Object)

public:
    Ref<System::Object> Resolve(Ref<QuarnEngine::Transform> start, Ref<System::Type> type, Ref<System::String> name,
                                Ref<QuarnEngine::Component> requester, bool includeInactive) override;
};

// The name lookups use for this object in place of its game object's name.
class INamedObject
{
    SCRIPT_INTERFACE(INamedObject)

public:
    virtual Ref<System::String> get_Name() = 0;
};

// Marks a member the game fills through a component lookup; nothing in the library reads it.
class SCRIPT_ATTR(AttributeUsage(32767, false, true)) ResolvedComponentAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ResolvedComponentAttribute, System::Attribute)
};

// One object, set when made and changeable after.
class ResolvedValue : public System::Object
{
    SCRIPT_CLASS(ResolvedValue, System::Object)

public:
    void Ctor(Ref<System::Object> value)
    {
        System::Object::Ctor();
        m_Value = value;
    }
    Ref<System::Object> get_Value() { return m_Value; }
    void set_Value(Ref<System::Object> value) { m_Value = value; }

private:
    Ref<System::Object> m_Value;
};
} // namespace Ostrevan
