#pragma once
// The starting value of a method parameter where something shows the parameter for editing (the developer
// console's method rows): the object given at construction, numbers and texts boxed. Only read when a
// parameter's attributes are asked for.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class SCRIPT_ATTR(AttributeUsage(2048)) ParameterDefaultAttribute final : public System::Attribute
{
    SCRIPT_CLASS(ParameterDefaultAttribute, System::Attribute)

public:
    void Ctor(ScriptRuntime::Ref<System::Object> value)
    {
        System::Attribute::Ctor();
        m_Value = value;
    }
    // The literal forms a marker can write.
    void Ctor(int32_t value) { Ctor(ScriptRuntime::Box(value)); }
    void Ctor(float value) { Ctor(ScriptRuntime::Box(value)); }
    void Ctor(double value) { Ctor(ScriptRuntime::Box(value)); }
    void Ctor(bool value) { Ctor(ScriptRuntime::Box(value)); }
    void Ctor(ScriptRuntime::Ref<System::String> value) { Ctor(ScriptRuntime::Ref<System::Object>(value)); }

    // Possibly null.
    ScriptRuntime::Ref<System::Object> get_Value() { return m_Value; }

private:
    ScriptRuntime::Ref<System::Object> m_Value;
};
} // namespace QuarnEngine
