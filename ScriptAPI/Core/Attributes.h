#pragma once
// The engine's attribute classes: what a script component class declares about itself (the components
// it needs, that one game object holds at most one of it, when it runs in the execution order, whether
// it runs outside play mode) and the small markers of methods and fields. The engine reads the
// component attributes when it sets a behaviour class up, through the attribute scan of the scripting
// layer (fields "m_Type0".."m_Type2" and "m_Order" by name). Any thread; they hold plain values.
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
// Components of these types are added with the class that carries it, and may not be removed while it
// is there. Up to three types per attribute; a class may carry several.
class SCRIPT_ATTR(AttributeUsage(4, true, true)) RequireComponent final : public System::Attribute
{
    SCRIPT_CLASS(RequireComponent, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::Type> requiredComponent);
    void Ctor(ScriptRuntime::Ref<System::Type> requiredComponent, ScriptRuntime::Ref<System::Type> requiredComponent2);
    void Ctor(ScriptRuntime::Ref<System::Type> requiredComponent, ScriptRuntime::Ref<System::Type> requiredComponent2,
              ScriptRuntime::Ref<System::Type> requiredComponent3);

    ScriptRuntime::Ref<System::Type> m_Type0;
    ScriptRuntime::Ref<System::Type> m_Type1;
    ScriptRuntime::Ref<System::Type> m_Type2;
};

// A game object holds at most one component of the class that carries it (or of a class derived from it).
class SCRIPT_ATTR(AttributeUsage(4, false, true)) DisallowMultipleComponent final : public System::Attribute
{
    SCRIPT_CLASS(DisallowMultipleComponent, System::Attribute)
};

// The behaviour's callbacks run in edit mode too (an editor has no place here; kept for the class check).
class SCRIPT_ATTR(AttributeUsage(4, false, true)) ExecuteInEditMode final : public System::Attribute
{
    SCRIPT_CLASS(ExecuteInEditMode, System::Attribute)
};

// As ExecuteInEditMode, and also in prefab editing.
class SCRIPT_ATTR(AttributeUsage(4, false, true)) ExecuteAlways final : public System::Attribute
{
    SCRIPT_CLASS(ExecuteAlways, System::Attribute)
};

// The class's place in the script execution order when its script asset names none: lower runs first.
class SCRIPT_ATTR(AttributeUsage(4, false, true)) DefaultExecutionOrder final : public System::Attribute
{
    SCRIPT_CLASS(DefaultExecutionOrder, System::Attribute)

public:
    void Ctor(int32_t order);
    int32_t get_order() const { return m_Order; }

private:
    int32_t m_Order = 0;
};

// A static method the engine calls once after the scripts loaded: before (1) or after (0) the first
// scene loads.
class SCRIPT_ATTR(AttributeUsage(64, false, true)) RuntimeInitializeOnLoadMethodAttribute final
    : public System::Attribute
{
    SCRIPT_CLASS(RuntimeInitializeOnLoadMethodAttribute, System::Attribute)

public:
    void Ctor();
    void Ctor(int32_t loadType);
    int32_t get_loadType() const { return m_LoadType; }
    void set_loadType(int32_t loadType) { m_LoadType = loadType; }

private:
    int32_t m_LoadType = 0;
};

// The help text of a serialized field.
class TooltipAttribute final : public PropertyAttribute
{
    SCRIPT_CLASS(TooltipAttribute, PropertyAttribute)

public:
    void Ctor(ScriptRuntime::Ref<System::String> tooltip);

    ScriptRuntime::Ref<System::String> tooltip;
};

// A string field edited in a box of minLines to maxLines lines.
class TextAreaAttribute final : public PropertyAttribute
{
    SCRIPT_CLASS(TextAreaAttribute, PropertyAttribute)

public:
    void Ctor();
    void Ctor(int32_t minLines, int32_t maxLines);

    int32_t minLines = 0;
    int32_t maxLines = 0;
};
} // namespace QuarnEngine
