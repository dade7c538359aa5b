/*
 * Passes engine log messages through a list of text filters and on to its own listeners. The first
 * subscription joins HandleMessage to the engine's event; from then on each message is checked
 * against the filters in the order they were added before the listeners are invoked. Adding a
 * filter alone does not join the event. All state is static and shared by the whole process.
 */
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"

#include "ScriptAPI/Core/Debug.h"

namespace Ostrevan
{
using ScriptRuntime::Ref;
using System::Collections::Generic::List;

// Creates the list on first use, so filters may be added before or after listeners.
Ref<List<LogMessageFilter>> LogMessageHook::Filters()
{
    if (filters.IsNull())
        filters = ScriptRuntime::New<List<LogMessageFilter>>();
    return filters;
}

void LogMessageHook::InstallHook()
{
    // Without this flag every further subscription would join again, and listeners would get each
    // message several times.
    if (hooked)
        return;
    // Joining the event also tells the engine that a script log callback exists.
    QuarnEngine::Application::add_logMessageReceived(LogCallback::Static<&LogMessageHook::HandleMessage>());
    hooked = true;
}

void LogMessageHook::add_MessageReceived(Ref<LogCallback> callback)
{
    InstallHook();
    listeners += callback;
}

void LogMessageHook::remove_MessageReceived(Ref<LogCallback> callback)
{
    listeners -= callback;
}

void LogMessageHook::AddFilter(Ref<System::String> text, bool once)
{
    Ref<LogMessageFilter> filter = ScriptRuntime::New<LogMessageFilter>();
    filter->text = text;
    filter->once = once;
    Filters()->Add(filter);
}

void LogMessageHook::HandleMessage(Ref<System::String> message, Ref<System::String> stackTrace,
                                   QuarnEngine::LogType type)
{
    // Returning before the filters are read is what keeps once filters unused while nobody
    // listens.
    Ref<LogCallback> current = listeners;
    if (current.IsNull())
        return;
    Ref<List<LogMessageFilter>> checks = Filters();
    for (int32_t i = 0; i < checks->Count(); ++i)
    {
        LogMessageFilter* filter = (*checks)[i].Get();
        if (filter->text.IsNull())
            ScriptRuntime::ThrowArgumentNull("value");
        if (message.IsNull())
            ScriptRuntime::ThrowNullReference();
        if (message->IndexOf(filter->text.Get()) < 0)
            continue;
        // A fresh once filter is marked as seen and the loop goes on, so a later filter can still
        // drop the same message. The next message containing its text stops here.
        if (!filter->once || filter->seen)
            return;
        filter->seen = true;
    }
    current->Invoke(message, stackTrace, type);
}

void LogMessageHook::Log(Ref<System::Object> message)
{
    QuarnEngine::Debug::Log(message);
}

void LogMessageHook::LogWarning(Ref<System::Object> message)
{
    QuarnEngine::Debug::LogWarning(message);
}

void LogMessageHook::LogError(Ref<System::Object> message)
{
    QuarnEngine::Debug::LogError(message);
}

void LogMessageHook::ResetForTests()
{
    if (hooked)
        QuarnEngine::Application::remove_logMessageReceived(LogCallback::Static<&LogMessageHook::HandleMessage>());
    // Cleared so that the next subscription joins the event again.
    hooked = false;
    listeners = Ref<LogCallback>();
    filters = Ref<List<LogMessageFilter>>();
}
} // namespace Ostrevan
