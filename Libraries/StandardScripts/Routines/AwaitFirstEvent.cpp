/*
 * Joins one small handler object to each source relay and lets the first one that fires record its
 * position and end the wait. The result object is shared with the caller through the out
 * parameter, so the index is read from there once the wait is done.
 */
#include "Libraries/StandardScripts/Routines/AwaitFirstEvent.h"

#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Ostrevan
{
using ScriptRuntime::Ref;

void AwaitFirstEvent::Ctor(ScriptRuntime::Out<Ref<EventIndex>> index, Ref<System::Array<EventRelay>> sources)
{
    YieldInstruction::Ctor();
    result = ScriptRuntime::New<EventIndex>();
    // Handed out before the sources are checked, so the caller holds the object even when a check
    // below raises.
    index = result;
    if (sources.IsNull())
        ScriptRuntime::ThrowNullReference();
    if (sources->Length() > kMaxSources)
        QuarnEngine::Debug::LogError(System::String::FromUtf8("AwaitFirstEvent waits for at most 16 events; " +
                                                              std::to_string(sources->Length()) + " were given."));
    for (int32_t position = 0; position < sources->Length(); ++position)
    {
        if (position == kMaxSources)
            ScriptRuntime::ThrowIndexOutOfRange();
        Ref<EventRelay> source = (*sources)[position];
        if (source.IsNull())
            ScriptRuntime::ThrowNullReference();
        Ref<FirstEventHandler> handler = ScriptRuntime::New<FirstEventHandler>();
        // The relay's callback has no parameter, so the handler object carries the position.
        handler->m_Wait = Ref<AwaitFirstEvent>(this);
        handler->m_Position = position;
        source->add_Relayed(System::Action<>::Bind<&FirstEventHandler::Fire>(handler.Get()));
    }
}

void AwaitFirstEvent::OnSourceFired(int32_t position)
{
    // Also taken after Cancel: Index then keeps its initial 0.
    if (done)
        return;
    result->Index = position;
    done = true;
}
} // namespace Ostrevan
