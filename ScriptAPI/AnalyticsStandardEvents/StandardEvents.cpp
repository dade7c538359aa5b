#include "ScriptAPI/AnalyticsStandardEvents/StandardEvents.h"

#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/TextFormatting.h"

namespace QuarnEngine::Analytics
{
namespace StandardEventsCpp
{
using EnumTexts = System::Collections::Generic::Dictionary<System::String, System::String>;

constexpr const char* kPackageVersion = "1.0.0";
constexpr const char* kNoNameMessage = "An event needs a name that is neither null nor empty.";
// Each log entry's arguments: the event name, the result's name, the parameter text.
constexpr const char* kSentFormat = "Analytics event {0} sent: {1}{2}";
constexpr const char* kRefusedFormat = "Analytics event {0} not sent: {1}{2}";
constexpr const char* kCountFormat = " with {0} parameters:";
constexpr const char* kPairFormat = " {0}={1}";
constexpr const char* kNoParameters = " without parameters";

// The texts sent for the kinds' names; any other name goes lower-cased.
constexpr std::pair<const char*, const char*> kEnumTexts[] = {
    {"Standard", "Standard"}, {"Premium", "Premium"}, {"Earned", "earned"},     {"Purchased", "purchased"},
    {"Rewarded", "rewarded"}, {"Gifted", "gifted"},   {"Crafted", "crafted"}, {"Traded", "traded"},
};

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

void RequireArgument(const Ref<System::String>& text)
{
    if (System::String::IsNullOrEmpty(text.Get()))
        ScriptRuntime::ThrowArgument(text.IsNull() ? std::string() : text->ToUtf8());
}

void AddText(const char* key, const Ref<System::String>& text)
{
    StandardEvent::sharedEventData->Add(Text(key), Ref<System::Object>(text.Get()));
}

Ref<System::String> Format(const char* format, std::initializer_list<Ref<System::Object>> arguments)
{
    Ref<ObjectArray> args = ObjectArray::New(static_cast<int32_t>(arguments.size()));
    int32_t index = 0;
    for (const Ref<System::Object>& argument : arguments)
        (*args)[index++] = argument;
    return ScriptRuntime::FormatComposite(Text(format).Get(), args.Get());
}

Ref<System::String> ParameterText(const Ref<EventParameters>& parameters)
{
    if (parameters.IsNull())
        return Text(kNoParameters);
    Ref<System::String> text = Format(kCountFormat, {ScriptRuntime::Box(parameters->get_Count())});
    for (auto& entry : *parameters)
        text = System::String::Concat(text.Get(), Format(kPairFormat, {Ref<System::Object>(entry.get_Key().Get()),
                                                                        entry.get_Value()}).Get());
    return text;
}

void LogResult(const Ref<System::String>& eventName, AnalyticsResult result, const Ref<System::String>& parameterText)
{
    if (result == AnalyticsResult::Ok && !StandardEvent::debugMode)
        return;
    Ref<ObjectArray> args = ObjectArray::New(3);
    (*args)[0] = Ref<System::Object>(eventName.Get());
    (*args)[1] = ScriptRuntime::Box(result)->ToString();
    (*args)[2] = Ref<System::Object>(parameterText.Get());
    if (result == AnalyticsResult::Ok)
        QuarnEngine::Debug::LogFormat(Text(kSentFormat), args);
    else if (result == AnalyticsResult::TooManyItems || result == AnalyticsResult::InvalidData)
        QuarnEngine::Debug::LogErrorFormat(Text(kRefusedFormat), args);
    else
        QuarnEngine::Debug::LogWarningFormat(Text(kRefusedFormat), args);
}
} // namespace StandardEventsCpp

void StandardEvent::EnsureStatics()
{
    using namespace StandardEventsCpp;
    if (!sharedEventData.IsNull())
        return;
    packageVersion = Text(kPackageVersion);
    beforeSendHook = System::Action<Ref<EventParameters>>::Static<&StandardEvent::LeaveParameters>();
    sharedEventData = ScriptRuntime::New<EventParameters>();
    enumTexts = ScriptRuntime::New<EnumTexts>();
    for (const auto& [name, text] : kEnumTexts)
        enumTexts->Add(Text(name), Text(text));
}

void StandardEvent::LeaveParameters(Ref<EventParameters>)
{
}

AnalyticsResult StandardEvent::Send(Ref<System::String> eventName, Ref<EventParameters> parameters)
{
    EnsureStatics();
    Ref<System::String> parameterText = System::String::Empty();
    if (System::String::IsNullOrEmpty(eventName.Get()))
        FailValidation(StandardEventsCpp::Text(StandardEventsCpp::kNoNameMessage));
    AnalyticsResult result;
    if (!parameters.IsNull())
    {
        if (Ref<System::Action<Ref<EventParameters>>> hook = beforeSendHook)
            hook->Invoke(parameters);
        result = Analytics::SendEvent(eventName, parameters);
    }
    else
        result = Analytics::SendEvent(eventName);
    if (debugMode)
        parameterText = StandardEventsCpp::ParameterText(parameters);
    StandardEventsCpp::LogResult(eventName, result, parameterText);
    return result;
}

void StandardEvent::FailValidation(Ref<System::String> message)
{
    ScriptRuntime::ThrowArgument(message.IsNull() ? std::string() : message->ToUtf8());
}

void StandardEvent::MergeCustomData(Ref<EventParameters> parameters)
{
    EnsureStatics();
    if (parameters.IsNull())
        return;
    for (auto& entry : *parameters)
        if (!sharedEventData->ContainsKey(entry.get_Key()))
            sharedEventData->Add(entry.get_Key(), entry.get_Value());
}

Ref<System::String> StandardEvent::EnumText(Ref<System::String> valueName)
{
    EnsureStatics();
    Ref<System::String> text;
    if (enumTexts->TryGetValue(valueName, ScriptRuntime::Out(text)))
        return text;
    return valueName->ToLower();
}

AnalyticsResult StandardEvent::SendTextEventA(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendTextEvent("level_begun", levelName, parameters);
}

AnalyticsResult StandardEvent::SendTextEventB(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendTextEvent("level_passed", levelName, parameters);
}

AnalyticsResult StandardEvent::SendTextEventC(Ref<System::String> levelName, Ref<EventParameters> parameters)
{
    return SendTextEvent("level_failed", levelName, parameters);
}

AnalyticsResult StandardEvent::SendAmountEventA(AmountEventKind kind, Ref<System::String> context, float amount,
                                                Ref<System::String> item, Ref<System::String> itemType,
                                                Ref<System::String> level, Ref<System::String> transactionId,
                                                Ref<EventParameters> parameters)
{
    return SendAmountEvent("resource_gained", kind, context, amount, item, itemType, level, transactionId, parameters);
}

AnalyticsResult StandardEvent::SendAmountEventB(AmountEventKind kind, Ref<System::String> context, float amount,
                                                Ref<System::String> item, Ref<System::String> itemType,
                                                Ref<System::String> level, Ref<System::String> transactionId,
                                                Ref<EventParameters> parameters)
{
    return SendAmountEvent("resource_spent", kind, context, amount, item, itemType, level, transactionId, parameters);
}

AnalyticsResult StandardEvent::SendTextEvent(const char* eventName, Ref<System::String> text,
                                             Ref<EventParameters> parameters)
{
    EnsureStatics();
    sharedEventData->Clear();
    StandardEventsCpp::RequireArgument(text);
    StandardEventsCpp::AddText("level_name", text);
    MergeCustomData(parameters);
    return Send(StandardEventsCpp::Text(eventName), sharedEventData);
}

AnalyticsResult StandardEvent::SendAmountEvent(const char* eventName, AmountEventKind kind, Ref<System::String> context,
                                               float amount, Ref<System::String> item, Ref<System::String> itemType,
                                               Ref<System::String> level, Ref<System::String> transactionId,
                                               Ref<EventParameters> parameters)
{
    using namespace StandardEventsCpp;
    EnsureStatics();
    sharedEventData->Clear();
    AddText("kind", EnumText(ScriptRuntime::Box(kind)->ToString()));
    RequireArgument(context);
    AddText("context", context);
    sharedEventData->Add(Text("amount"), ScriptRuntime::Box(amount));
    RequireArgument(item);
    AddText("item", item);
    const std::pair<const char*, const Ref<System::String>&> optional[] = {
        {"item_type", itemType}, {"level", level}, {"transaction_id", transactionId}};
    for (const auto& [key, value] : optional)
        if (!System::String::IsNullOrEmpty(value.Get()))
            AddText(key, value);
    MergeCustomData(parameters);
    return Send(Text(eventName), sharedEventData);
}
} // namespace QuarnEngine::Analytics
