#pragma once
// PluginEventHub: the named, persistent object a native plug-in sends its messages to. Each message
// names one handler (OnEvent01 ... OnEvent42, PluginEventTable.h) and carries one text, which the
// handler turns into its event's arguments before raising the event's static handler list; a handler
// whose list is empty returns before it reads the text. Lists are replaced whole by a compare-and-swap
// (duplicates and absent handlers tested first), so any thread may subscribe while a raise runs on the
// list it took. Messages arrive on the main thread; the handlers catch nothing.
#include "Libraries/Plugins/NativePlugin/PluginEventTable.h"
#include "ScriptAPI/Core/MonoBehaviour.h"
#include "StandIns/ScriptRuntime/Delegate.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;
using PluginValueMap = System::Collections::Generic::Dictionary<System::String, System::Object>;

// A failure the plug-in reports: its code and description.
class PluginError final : public System::Object
{
    SCRIPT_CLASS(PluginError, System::Object)

public:
    void Ctor(int32_t code_, Ref<System::String> description_);
    int32_t GetCode() { return code; }
    int32_t GetErrorCode() { return code; }
    Ref<System::String> GetDescription() { return description; }
    // The code, the separator, the description.
    Ref<System::String> ToString() override;

    int32_t code = 0;
    Ref<System::String> description;
};

// Something the plug-in grants: an amount of a named item, with a label.
class PluginGrant final : public System::Object
{
    SCRIPT_CLASS(PluginGrant, System::Object)

public:
    void Ctor(Ref<System::String> label_, Ref<System::String> itemName_, int32_t amount_);
    Ref<System::String> GetItemName() { return itemName; }
    int32_t GetAmount() { return amount; }
    Ref<System::String> GetLabel() { return label; }
    // The label, the separator, the item name, the separator, the amount.
    Ref<System::String> ToString() override;

    Ref<System::String> itemName;
    int32_t amount = 0;
    Ref<System::String> label;
};

// The handler types of the nine argument kinds.
using PluginHubNoneHandler = System::Action<>;
using PluginHubTextHandler = System::Action<System::String*>;
using PluginHubFlagHandler = System::Action<bool>;
using PluginHubErrorHandler = System::Action<PluginError*>;
using PluginHubGrantHandler = System::Action<PluginGrant*>;
using PluginHubDictionaryHandler = System::Action<PluginValueMap*>;
using PluginHubTextFlagHandler = System::Action<System::String*, bool>;
using PluginHubTextGrantHandler = System::Action<System::String*, PluginGrant*>;
using PluginHubTextErrorHandler = System::Action<System::String*, PluginError*>;

#define QUARN_PLUGIN_HUB_MESSAGE_WithText(n) void OnEvent##n(Ref<System::String> text);
#define QUARN_PLUGIN_HUB_MESSAGE_NoText(n) void OnEvent##n();
#define QUARN_PLUGIN_HUB_DECLARE(n, kind, takes)                                                                       \
    static inline Ref<PluginHub##kind##Handler> Event##n;                                                              \
    static void SubscribeEvent##n(Ref<PluginHub##kind##Handler> handler);                                              \
    static void UnsubscribeEvent##n(Ref<PluginHub##kind##Handler> handler);                                            \
    QUARN_PLUGIN_HUB_MESSAGE_##takes(n)

class PluginEventHub final : public QuarnEngine::MonoBehaviour
{
    SCRIPT_CLASS(PluginEventHub, QuarnEngine::MonoBehaviour)

public:
    SCRIPT_HIDDEN static constexpr const char* kObjectName = "NativePluginEvents";
    SCRIPT_HIDDEN static constexpr const char* kCodeMember = "code";
    SCRIPT_HIDDEN static constexpr const char* kDescriptionMember = "description";
    SCRIPT_HIDDEN static constexpr const char* kAmountMember = "amount";
    SCRIPT_HIDDEN static constexpr const char* kItemNameMember = "itemName";
    SCRIPT_HIDDEN static constexpr const char* kLabelMember = "label";
    SCRIPT_HIDDEN static constexpr const char* kSeparator = " | ";

    // Names the object and keeps it across scene loads.
    void Awake();

    // A dictionary, or a non-empty text of a JSON object, with at least one entry gives its code and
    // description (a missing member raises KeyNotFoundException, a null one NullReferenceException, a
    // code that is no 32-bit decimal FormatException or OverflowException); anything else gives code -1
    // and the empty description.
    static Ref<PluginError> ParseError(Ref<System::Object> value);
    // As ParseError, for the amount, item name and label; null where ParseError gives code -1 (an empty
    // text included, which reads as no JSON object).
    static Ref<PluginGrant> ParseGrant(Ref<System::Object> value);

    QUARN_PLUGIN_HUB_EVENTS(QUARN_PLUGIN_HUB_DECLARE)
};

#undef QUARN_PLUGIN_HUB_DECLARE
#undef QUARN_PLUGIN_HUB_MESSAGE_WithText
#undef QUARN_PLUGIN_HUB_MESSAGE_NoText
} // namespace OstrevanPlugins
