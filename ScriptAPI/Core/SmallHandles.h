#pragma once
// Small script-side types that carry native handles across the binding boundary:
// QuarnEngine.BootConfigHandle (a native boot configuration's address). The playables' records are in
// ScriptAPI/Core/Playables/PlayableRecords.h. Any thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine
{
// Wraps a native boot configuration; the engine makes them through Wrap.
class BootConfigHandle final : public System::Object
{
    SCRIPT_CLASS(BootConfigHandle, System::Object)

public:
    // A zero pointer raises ArgumentException: a handle always names a configuration.
    void Ctor(void* nativePointer);
    static ScriptRuntime::Ref<BootConfigHandle> Wrap(void* nativePointer);
    SCRIPT_HIDDEN void* GetNativePointer() const { return m_Ptr; }

private:
    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
