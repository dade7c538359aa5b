/*
 * Builds the package's events and hands them to Analytics::CustomEvent. The public level and
 * resource methods only pick an event name; the shared builders then check the required texts, log
 * if asked, fill a CustomEventData and pass it to Send, which adds the caller's parameters and
 * disposes the data. The order matters: the checks come before the log line and before the event
 * data is created, so a refused call leaves neither behind.
 */
#include "ScriptAPI/Analytics/StandardEvents.h"

#include "ScriptAPI/Core/Debug.h"

namespace QuarnEngine::Analytics
{
namespace StandardEventsCpp
{
void RequireText(const Ref<System::String>& text, const char* parameter)
{
    if (System::String::IsNullOrEmpty(text.Get()))
        ScriptRuntime::ThrowArgument("The text must not be null or empty.", parameter);
}

// An absent optional value leaves its key out of the event altogether, rather than sending the key
// with an empty text.
void AddOptional(CustomEventData& data, const char* key, const Ref<System::String>& text)
{
    if (!System::String::IsNullOrEmpty(text.Get()))
        data.AddString(System::String::FromUtf8(key), text);
}

// Sends the event, then releases its native data whatever the send did.
AnalyticsResult Send(const Ref<CustomEventData>& data, const Ref<EventParameters>& parameters)
{
    // A destructor does the release so that it also runs when AddParameters or CustomEvent raises;
    // on a normal return it runs after the result has been obtained.
    struct Release
    {
        CustomEventData* data;
        ~Release() { data->Dispose(); }
    } release{data.Get()};
    // The caller's parameters go in after the package's own values, and a key already present is
    // not added again: a parameter called "level_name" cannot replace the level's name set by
    // SendLevelEvent. Null parameters add nothing.
    data->AddParameters(parameters);
    return Analytics::CustomEvent(data);
}

void LogIfDebugging(const char* kind, const Ref<System::String>& name)
{
    // Leaves before any text is built. For a begun level the logged line reads "Analytics level
    // event level_begun"; the level's own name is not part of it.
    if (!StandardEvents::debugMode)
        return;
    QuarnEngine::Debug::Log(Ref<System::Object>(
        System::String::Concat(System::String::FromUtf8(std::string("Analytics ") + kind + " event ").Get(), name.Get()).Get()));
}
} // namespace StandardEventsCpp

AnalyticsResult StandardEvents::SendNamedEvent(Ref<System::String> eventName, Ref<EventParameters> parameters)
{
    StandardEventsCpp::RequireText(eventName, "eventName");
    StandardEventsCpp::LogIfDebugging("custom", eventName);
    // Only a null dictionary takes this short way; an empty one still goes through a
    // CustomEventData.
    if (parameters.IsNull())
        return Analytics::CustomEvent(eventName);
    return StandardEventsCpp::Send(ScriptRuntime::New<CustomEventData>(eventName), parameters);
}

AnalyticsResult StandardEvents::SendLevelBegun(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendLevelEvent("level_begun", levelName, parameters);
}

AnalyticsResult StandardEvents::SendLevelPassed(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendLevelEvent("level_passed", levelName, parameters);
}

AnalyticsResult StandardEvents::SendLevelFailed(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendLevelEvent("level_failed", levelName, parameters);
}

AnalyticsResult StandardEvents::SendResourceGained(ResourceKind kind, Ref<System::String> context, float amount,
                                                   Ref<System::String> item, Ref<System::String> itemType,
                                                   Ref<System::String> level, Ref<System::String> transactionId,
                                                   Ref<EventParameters> parameters)
{
    return SendResourceEvent("resource_gained", kind, context, amount, item, itemType, level, transactionId, parameters);
}

AnalyticsResult StandardEvents::SendResourceSpent(ResourceKind kind, Ref<System::String> context, float amount,
                                                  Ref<System::String> item, Ref<System::String> itemType,
                                                  Ref<System::String> level, Ref<System::String> transactionId,
                                                  Ref<EventParameters> parameters)
{
    return SendResourceEvent("resource_spent", kind, context, amount, item, itemType, level, transactionId, parameters);
}

AnalyticsResult StandardEvents::SendLevelEvent(const char* eventName, Ref<System::String> levelName,
                                               Ref<EventParameters> parameters)
{
    StandardEventsCpp::RequireText(levelName, "levelName");
    Ref<System::String> name = System::String::FromUtf8(eventName);
    StandardEventsCpp::LogIfDebugging("level", name);
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(name);
    data->AddString(SCRIPT_STR("level_name"), levelName);
    return StandardEventsCpp::Send(data, parameters);
}

AnalyticsResult StandardEvents::SendResourceEvent(const char* eventName, ResourceKind kind, Ref<System::String> context,
                                                  float amount, Ref<System::String> item, Ref<System::String> itemType,
                                                  Ref<System::String> level, Ref<System::String> transactionId,
                                                  Ref<EventParameters> parameters)
{
    StandardEventsCpp::RequireText(context, "context");
    StandardEventsCpp::RequireText(item, "item");
    Ref<System::String> name = System::String::FromUtf8(eventName);
    StandardEventsCpp::LogIfDebugging("resource", name);
    Ref<CustomEventData> data = ScriptRuntime::New<CustomEventData>(name);
    // Boxing gives the enum value a ToString, so ResourceKind::Premium is sent as the text
    // "Premium" and not as the number 1.
    data->AddString(SCRIPT_STR("kind"), ScriptRuntime::Box(kind)->ToString());
    data->AddString(SCRIPT_STR("context"), context);
    // The float widens to a double without rounding, so 0.1f is added as about 0.100000001490116
    // and not as 0.1.
    data->AddDouble(SCRIPT_STR("amount"), amount);
    data->AddString(SCRIPT_STR("item"), item);
    StandardEventsCpp::AddOptional(*data, "item_type", itemType);
    StandardEventsCpp::AddOptional(*data, "level", level);
    StandardEventsCpp::AddOptional(*data, "transaction_id", transactionId);
    return StandardEventsCpp::Send(data, parameters);
}
} // namespace QuarnEngine::Analytics
