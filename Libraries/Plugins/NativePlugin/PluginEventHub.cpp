#include "Libraries/Plugins/NativePlugin/PluginEventHub.h"

#include "Libraries/Diagnostics/NativeBridge/BridgeJson.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "ScriptAPI/Core/GameObject.h"
#include "StandIns/ScriptRuntime/Boxing.h"
#include "StandIns/ScriptRuntime/List.h"

namespace OstrevanPlugins
{
namespace PluginEventHubCpp
{
using System::String;
using ValueList = System::Collections::Generic::List<System::Object>;

Ref<String> HubText(const char* text)
{
    return String::FromUtf8(text);
}

// The value's text form; a null value raises NullReferenceException.
Ref<String> TextForm(const Ref<System::Object>& value)
{
    return value->ToString();
}

Ref<String> MemberText(const Ref<PluginValueMap>& members, const char* name)
{
    return TextForm(members->get_Item(HubText(name)));
}

int32_t MemberNumber(const Ref<PluginValueMap>& members, const char* name)
{
    return Ostrevan::InvariantFormat::ParseInt(MemberText(members, name));
}

// A dictionary as it is, or the JSON object a text holds (an empty text only when emptyTextReads).
Ref<PluginValueMap> MembersOf(const Ref<System::Object>& value, bool emptyTextReads)
{
    if (Ref<PluginValueMap> members = ScriptRuntime::As<PluginValueMap>(value.Get()))
        return members;
    const Ref<String> text = ScriptRuntime::As<String>(value.Get());
    if (text.IsNull() || (!emptyTextReads && text->GetLength() == 0))
        return nullptr;
    return ScriptRuntime::As<PluginValueMap>(OstrevanDiagnostics::EventHubJson::Read(text).Get());
}

bool HasMembers(const Ref<PluginValueMap>& members)
{
    return !members.IsNull() && members->Count() > 0;
}

template <class D> bool IsListed(const Ref<D>& list, const Ref<D>& handler)
{
    if (list.IsNull())
        return false;
    for (int32_t i = 0; i < list->GetInvocationCount(); ++i)
        if (list->GetInvocationEntry(i)->Equals(handler.Get()))
            return true;
    return false;
}

template <class D> void SubscribeOnce(Ref<D>& field, const Ref<D>& handler)
{
    if (IsListed(field.LoadAtomic(), handler))
        return;
    ScriptRuntime::SubscribeEvent(field, handler);
}

template <class D> void UnsubscribeIfListed(Ref<D>& field, const Ref<D>& handler)
{
    if (!IsListed(field.LoadAtomic(), handler))
        return;
    ScriptRuntime::UnsubscribeEvent(field, handler);
}

// The two-element JSON array of the paired kinds; a null text or an empty one raises nothing (false).
bool ReadPair(const Ref<String>& text, Ref<String>& first, Ref<System::Object>& second)
{
    if (String::IsNullOrEmpty(text.Get()))
        return false;
    const Ref<ValueList> elements = ScriptRuntime::As<ValueList>(OstrevanDiagnostics::EventHubJson::Read(text).Get());
    if (elements.IsNull())
        ScriptRuntime::ThrowNullReference();
    const Ref<System::Object> head = (*elements)[0];
    second = (*elements)[1];
    first = TextForm(head);
    return true;
}

void RaiseNone(Ref<PluginHubNoneHandler>& field, const Ref<String>&)
{
    if (const Ref<PluginHubNoneHandler> list = field.LoadAtomic())
        list->Invoke();
}

void RaiseText(Ref<PluginHubTextHandler>& field, const Ref<String>& text)
{
    if (const Ref<PluginHubTextHandler> list = field.LoadAtomic())
        list->Invoke(text.Get());
}

void RaiseFlag(Ref<PluginHubFlagHandler>& field, const Ref<String>& text)
{
    const bool flag = String::Equals(text.Get(), HubText("true").Get());
    if (const Ref<PluginHubFlagHandler> list = field.LoadAtomic())
        list->Invoke(flag);
}

void RaiseError(Ref<PluginHubErrorHandler>& field, const Ref<String>& text)
{
    if (const Ref<PluginHubErrorHandler> list = field.LoadAtomic())
        list->Invoke(PluginEventHub::ParseError(text).Get());
}

void RaiseGrant(Ref<PluginHubGrantHandler>& field, const Ref<String>& text)
{
    if (const Ref<PluginHubGrantHandler> list = field.LoadAtomic())
        list->Invoke(PluginEventHub::ParseGrant(text).Get());
}

void RaiseDictionary(Ref<PluginHubDictionaryHandler>& field, const Ref<String>& text)
{
    const Ref<PluginHubDictionaryHandler> list = field.LoadAtomic();
    if (list.IsNull())
        return;
    Ref<PluginValueMap> members;
    if (!text.IsNull())
        members = ScriptRuntime::As<PluginValueMap>(OstrevanDiagnostics::EventHubJson::Read(text).Get());
    list->Invoke(members.Get());
}

void RaiseTextFlag(Ref<PluginHubTextFlagHandler>& field, const Ref<String>& text)
{
    const Ref<PluginHubTextFlagHandler> list = field.LoadAtomic();
    Ref<String> first;
    Ref<System::Object> second;
    if (list.IsNull() || !ReadPair(text, first, second))
        return;
    const bool flag = String::Equals(TextForm(second)->ToLower().Get(), HubText("true").Get());
    list->Invoke(first.Get(), flag);
}

void RaiseTextGrant(Ref<PluginHubTextGrantHandler>& field, const Ref<String>& text)
{
    const Ref<PluginHubTextGrantHandler> list = field.LoadAtomic();
    Ref<String> first;
    Ref<System::Object> second;
    if (list.IsNull() || !ReadPair(text, first, second))
        return;
    list->Invoke(first.Get(), PluginEventHub::ParseGrant(second).Get());
}

void RaiseTextError(Ref<PluginHubTextErrorHandler>& field, const Ref<String>& text)
{
    const Ref<PluginHubTextErrorHandler> list = field.LoadAtomic();
    Ref<String> first;
    Ref<System::Object> second;
    if (list.IsNull() || !ReadPair(text, first, second))
        return;
    list->Invoke(first.Get(), PluginEventHub::ParseError(second).Get());
}
} // namespace PluginEventHubCpp

using namespace PluginEventHubCpp;

void PluginError::Ctor(int32_t code_, Ref<System::String> description_)
{
    code = code_;
    description = description_;
}

Ref<System::String> PluginError::ToString()
{
    const std::string text = std::to_string(code) + PluginEventHub::kSeparator;
    return System::String::Concat(HubText(text.c_str()).Get(), description.Get());
}

void PluginGrant::Ctor(Ref<System::String> label_, Ref<System::String> itemName_, int32_t amount_)
{
    label = label_;
    itemName = itemName_;
    amount = amount_;
}

Ref<System::String> PluginGrant::ToString()
{
    const Ref<String> separator = HubText(PluginEventHub::kSeparator);
    const Ref<String> head = String::Concat(String::Concat(label.Get(), separator.Get()).Get(), itemName.Get());
    const std::string tail = PluginEventHub::kSeparator + std::to_string(amount);
    return String::Concat(head.Get(), HubText(tail.c_str()).Get());
}

void PluginEventHub::Awake()
{
    const Ref<QuarnEngine::GameObject> owner = get_gameObject();
    owner->set_name(HubText(kObjectName));
    QuarnEngine::Object::DontDestroyOnLoad(Ref<QuarnEngine::Object>(owner.Get()));
}

Ref<PluginError> PluginEventHub::ParseError(Ref<System::Object> value)
{
    const Ref<PluginValueMap> members = MembersOf(value, false);
    if (!HasMembers(members))
        return ScriptRuntime::New<PluginError>(-1, String::FromUtf8(""));
    const int32_t code = MemberNumber(members, kCodeMember);
    return ScriptRuntime::New<PluginError>(code, MemberText(members, kDescriptionMember));
}

Ref<PluginGrant> PluginEventHub::ParseGrant(Ref<System::Object> value)
{
    const Ref<PluginValueMap> members = MembersOf(value, true);
    if (!HasMembers(members))
        return nullptr;
    const int32_t amount = MemberNumber(members, kAmountMember);
    const Ref<String> itemName = MemberText(members, kItemNameMember);
    return ScriptRuntime::New<PluginGrant>(MemberText(members, kLabelMember), itemName, amount);
}

#define QUARN_PLUGIN_HUB_HANDLER_WithText(n, kind)                                                                     \
    void PluginEventHub::OnEvent##n(Ref<System::String> text)                                                          \
    {                                                                                                                  \
        Raise##kind(Event##n, text);                                                                                   \
    }
#define QUARN_PLUGIN_HUB_HANDLER_NoText(n, kind)                                                                       \
    void PluginEventHub::OnEvent##n()                                                                                  \
    {                                                                                                                  \
        Raise##kind(Event##n, nullptr);                                                                                \
    }
#define QUARN_PLUGIN_HUB_DEFINE(n, kind, takes)                                                                        \
    void PluginEventHub::SubscribeEvent##n(Ref<PluginHub##kind##Handler> handler)                                      \
    {                                                                                                                  \
        SubscribeOnce(Event##n, handler);                                                                              \
    }                                                                                                                  \
    void PluginEventHub::UnsubscribeEvent##n(Ref<PluginHub##kind##Handler> handler)                                    \
    {                                                                                                                  \
        UnsubscribeIfListed(Event##n, handler);                                                                        \
    }                                                                                                                  \
    QUARN_PLUGIN_HUB_HANDLER_##takes(n, kind)

QUARN_PLUGIN_HUB_EVENTS(QUARN_PLUGIN_HUB_DEFINE)
} // namespace OstrevanPlugins
