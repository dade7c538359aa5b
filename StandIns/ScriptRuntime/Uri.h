#pragma once
// System.Uri as far as the engine's script API keeps one: the text it was made from, unparsed (no
// scheme, host or escaping rules: nothing here reads the parts). Any thread.
#include "StandIns/ScriptRuntime/Object.h"
#include "StandIns/ScriptRuntime/Ref.h"

namespace System
{
class String;

class Uri final : public Object
{
    SCRIPT_CLASS(Uri, Object)

public:
    // Null raises ArgumentNullException.
    void Ctor(ScriptRuntime::Ref<String> uriString);
    ScriptRuntime::Ref<String> get_OriginalString() { return m_OriginalString; }
    ScriptRuntime::Ref<String> ToString() override { return m_OriginalString; }

    ScriptRuntime::Ref<String> m_OriginalString;
};
} // namespace System
