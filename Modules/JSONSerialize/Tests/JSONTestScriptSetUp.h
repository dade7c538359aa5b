#pragma once
// The JSON tests' script classes, registered once for the whole test binary (a second registration
// would define every class again) with the attributes the markers cannot express.
#include "Modules/JSONSerialize/Tests/JSONReadTestScripts.h"

namespace JSONReadTests
{
inline void EnsureJSONTestScripts()
{
    static const bool s_Registered = []
    {
        RegisterJSONReadTestScripts();
        // [FixedBuffer(typeof(bool), 4)] on WithBoolBuffer.m_Values.
        using System::Runtime::CompilerServices::FixedBufferAttribute;
        static ScriptRuntime::AttributeFactoryOf<FixedBufferAttribute, ScriptRuntime::TypeOfArgument<bool>, int32_t>
            s_FixedBuffer(ScriptRuntime::TypeOfArgument<bool>{}, 4);
        ScriptRuntime::Field* values = WithBoolBuffer::StaticClass()->FindField("m_Values");
        values->SetAttributeInfo(ScriptRuntime::AddAttribute(values->GetAttributeInfo(), &s_FixedBuffer));
        return true;
    }();
    (void)s_Registered;
}
} // namespace JSONReadTests
