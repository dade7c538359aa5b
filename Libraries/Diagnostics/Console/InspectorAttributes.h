#pragma once
// The three markers the developer console's inspector looks for on the members of script components:
// DebugMemberAttribute on fields and properties (a property is marked on its getter), shown with their
// values; DebugMethodAttribute on methods the console calls with typed-in arguments; DebugDrawAttribute
// on draw methods, which lay out rows of their own (InspectedComponent holds the rules). The two flags:
// showWhenInactive lists the member while its game object is inactive, showInherited lists it on classes
// derived from the one that declares it. All are inherited, so an override keeps the marker of the
// member it overrides. Any thread (read only).
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace OstrevanDiagnostics
{
// What the member and method markers share: the two flags, given in this order at each use.
class DebugShowAttribute : public System::Attribute
{
    SCRIPT_CLASS(DebugShowAttribute, System::Attribute)

public:
    void Ctor(bool showWhenInactive_, bool showInherited_)
    {
        System::Attribute::Ctor();
        showWhenInactive = showWhenInactive_;
        showInherited = showInherited_;
    }

    bool showInherited = false;
    bool showWhenInactive = false;
};

// On fields, properties and the getters that stand for them (AttributeTargets.Field | Property | Method).
class SCRIPT_ATTR(AttributeUsage(448, false, true)) DebugMemberAttribute final : public DebugShowAttribute
{
    SCRIPT_CLASS(DebugMemberAttribute, DebugShowAttribute)

public:
    void Ctor(bool showWhenInactive_, bool showInherited_)
    {
        DebugShowAttribute::Ctor(showWhenInactive_, showInherited_);
    }
};

// On methods (AttributeTargets.Method).
class SCRIPT_ATTR(AttributeUsage(64, false, true)) DebugMethodAttribute final : public DebugShowAttribute
{
    SCRIPT_CLASS(DebugMethodAttribute, DebugShowAttribute)

public:
    void Ctor(bool showWhenInactive_, bool showInherited_)
    {
        DebugShowAttribute::Ctor(showWhenInactive_, showInherited_);
    }
};

// On draw methods (AttributeTargets.Method).
class SCRIPT_ATTR(AttributeUsage(64, false, true)) DebugDrawAttribute final : public System::Attribute
{
    SCRIPT_CLASS(DebugDrawAttribute, System::Attribute)
};
} // namespace OstrevanDiagnostics
