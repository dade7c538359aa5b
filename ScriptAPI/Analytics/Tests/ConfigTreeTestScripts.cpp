#include "ScriptAPI/Analytics/Tests/ConfigTreeTestScripts.h"

namespace ConfigTreeTests
{
void EnsureConfigTreeTestScripts()
{
    static const bool s_Registered = []
    {
        RegisterConfigTreeTestScripts();
        // [FixedBuffer(typeof(int), 4)] on Block.m_Values: markers cannot pass typeof of a primitive.
        using System::Runtime::CompilerServices::FixedBufferAttribute;
        static ScriptRuntime::AttributeFactoryOf<FixedBufferAttribute, ScriptRuntime::TypeOfArgument<int32_t>, int32_t>
            s_FixedBuffer(ScriptRuntime::TypeOfArgument<int32_t>{}, 4);
        ScriptRuntime::Field* block = Block::StaticClass()->FindField("m_Values");
        block->SetAttributeInfo(ScriptRuntime::AddAttribute(block->GetAttributeInfo(), &s_FixedBuffer));
        return true;
    }();
    (void)s_Registered;
}
} // namespace ConfigTreeTests
