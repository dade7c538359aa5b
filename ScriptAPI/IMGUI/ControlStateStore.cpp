/*
 * Finds a control's state object by id, or constructs one of the requested type and stores it in a
 * dictionary made on the first call.
 */
#include "ScriptAPI/IMGUI/ControlStateStore.h"

#include "StandIns/ScriptRuntime/Exception.h"
#include "StandIns/ScriptRuntime/Heap.h"
#include "StandIns/ScriptRuntime/Invoke.h"

namespace QuarnEngine
{
using ScriptRuntime::Ref;

Ref<System::Object> ControlStateStore::GetOrCreate(Ref<System::Type> type, int32_t controlID)
{
    if (type.IsNull())
        ScriptRuntime::RaiseNew<System::ArgumentNullException>("type");
    if (s_States.IsNull())
        s_States = ScriptRuntime::New<System::Collections::Generic::Dictionary<int32_t, System::Object>>();
    Ref<System::Object> stored;
    // Classes are compared for identity, so a stored object of a derived class is replaced too.
    if (s_States->TryGetValue(controlID, ScriptRuntime::Out(stored)) && !stored.IsNull() &&
        stored->GetClass() == type->GetRuntimeClass())
        return stored;
    Ref<System::Object> created(ScriptRuntime::AllocateObject(type->GetRuntimeClass()));
    if (created.IsNull())
        ScriptRuntime::RaiseNew<System::ArgumentException>("The control state's type cannot be instantiated.");
    System::Exception* thrown = nullptr;
    if (!ScriptRuntime::RunDefaultConstructor(created.Get(), &thrown))
        ScriptRuntime::Raise(thrown);
    // Storing comes after the constructor has succeeded; when it throws, an earlier entry under
    // this id stays.
    s_States->set_Item(controlID, created);
    return created;
}
} // namespace QuarnEngine
