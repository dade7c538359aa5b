#pragma once
// The holder of one string parameter of a native binding: the managed string as the caller passed
// it, converted to an engine string (UTF-8, "String" label) on first use and at most once. It lives
// for one native call on the native's stack; when the native raises a script exception the unwinding
// destroys it, so a converted string never outlives the call, raised or not.
// The thread of the native's caller.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

class ScriptingStringArgument
{
public:
    explicit ScriptingStringArgument(ScriptingStringPtr string) { m_Argument.string = string; }
    ScriptingStringArgument(const ScriptingStringArgument&) = delete;
    ScriptingStringArgument& operator=(const ScriptingStringArgument&) = delete;

    bool IsNull() const { return m_Argument.string == nullptr; }
    ScriptingStringPtr GetScriptingString() const { return m_Argument.string; }
    // The engine string; empty for a null string.
    const core::string& ToCoreString()
    {
        Convert();
        return m_Converted;
    }
    // Null for a null string, else the converted text.
    const char* ToCStringOrNull()
    {
        if (IsNull())
            return nullptr;
        Convert();
        return m_Converted.c_str();
    }
    bool IsConverted() const { return m_IsConverted; }

private:
    void Convert()
    {
        if (m_IsConverted)
            return;
        m_Converted = BindingStringToCoreString(m_Argument);
        m_IsConverted = true;
    }

    BindingStringArgument m_Argument;
    core::string m_Converted{kMemString};
    bool m_IsConverted = false;
};
