#include "ScriptAPI/Core/SmallHandles.h"

namespace QuarnEngine
{
void BootConfigHandle::Ctor(void* nativePointer)
{
    System::Object::Ctor();
    if (nativePointer == nullptr)
        ScriptRuntime::ThrowArgument(
            "A boot configuration handle needs a native boot configuration, not a zero pointer.", "nativePointer");
    m_Ptr = nativePointer;
}

ScriptRuntime::Ref<BootConfigHandle> BootConfigHandle::Wrap(void* nativePointer)
{
    return ScriptRuntime::New<BootConfigHandle>(nativePointer);
}
} // namespace QuarnEngine
