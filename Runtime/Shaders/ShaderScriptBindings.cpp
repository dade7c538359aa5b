/*
 * Creates and releases reference-counted property sheets for script, and keeps one process-wide
 * immediate-pass record that callers read and change through the reference returned here.
 */
#include "Runtime/Shaders/ShaderScriptBindings.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <new>

namespace ShaderScriptBindings
{
ShaderPropertySheet* CreatePropertyBlock()
{
    void* memory =
        AllocateWithLabel(sizeof(ShaderPropertySheet), kMemShader, alignof(ShaderPropertySheet), __FILE__, __LINE__);
    return new (memory) ShaderPropertySheet(kMemShader);
}

void ReleasePropertyBlock(ShaderPropertySheet* block)
{
    if (block != nullptr)
        block->Release();
}

ImmediatePassState& GetImmediatePassState()
{
    static ImmediatePassState s_State;
    return s_State;
}

void ForgetImmediatePassOfShader(int32_t shaderInstanceID)
{
    ImmediatePassState& state = GetImmediatePassState();
    // Only a matching record is reset, so destroying another shader leaves it alone; 0 is the id
    // an empty record holds.
    if (shaderInstanceID != 0 && state.shaderInstanceID == shaderInstanceID)
        state = ImmediatePassState{};
}
} // namespace ShaderScriptBindings
