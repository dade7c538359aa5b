#pragma once
// The engine's analytics service as script code reaches it: whether it runs for this player, custom
// events (by name alone, with the values of a CustomEventData or of a dictionary) and transactions.
// Its natives belong to the analytics module (Modules/QuarnAnalytics), whose service sends what it
// accepts. Every send answers the service's result; while the service is not initialised it answers
// NotInitialized and sends nothing. Main thread.
#include "StandIns/ScriptRuntime/Decimal.h"
#include "StandIns/ScriptRuntime/Dictionary.h"
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

namespace QuarnEngine::Analytics
{
using ScriptRuntime::Ref;

enum class AnalyticsResult : int32_t
{
    Ok = 0,
    NotInitialized = 1,
    AnalyticsDisabled = 2,
    TooManyItems = 3,
    SizeLimitReached = 4,
    TooManyRequests = 5,
    InvalidData = 6,
};

// One custom event's name and values, held by the analytics module until disposed (or finalised).
class CustomEventData final : public System::Object
{
    SCRIPT_CLASS(CustomEventData, System::Object)

public:
    // An empty name raises ArgumentException.
    void Ctor(Ref<System::String> name);
    ~CustomEventData() override;
    void Dispose();

    // Once disposed each raises ArgumentNullException for "_quarn_self"; so does a null key for "key".
    // A key already present is not added again (false).
    bool AddString(Ref<System::String> key, Ref<System::String> value);
    bool AddInt32(Ref<System::String> key, int32_t value);
    bool AddUInt32(Ref<System::String> key, uint32_t value);
    bool AddInt64(Ref<System::String> key, int64_t value);
    bool AddUInt64(Ref<System::String> key, uint64_t value);
    bool AddBool(Ref<System::String> key, bool value);
    bool AddDouble(Ref<System::String> key, double value);
    // A boxed value by its exact type: texts and characters, flags, the integer and floating types
    // (a float through its seven significant digits, decimals as doubles), any other value type as its
    // text, null as the empty text; any other reference type raises ArgumentException.
    bool Add(Ref<System::String> key, Ref<System::Object> value);
    // Every entry, in the dictionary's order (the ones before a refused value stay added); a null
    // dictionary adds nothing. True.
    bool AddParameters(Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> values);

    // The first field, the native event the module keeps; null once disposed.
    void* nativeHandle = nullptr;
};

class Analytics final : public System::Object
{
    SCRIPT_CLASS(Analytics, System::Object)

public:
    static bool IsInitialized();
    static bool get_enabledInternal();
    static bool get_playerOptedOutInternal();
    static bool get_enabled() { return get_enabledInternal(); }
    static bool get_playerOptedOut() { return get_playerOptedOutInternal(); }
    // False while not initialised.
    static bool IsEnabled();
    static bool IsPlayerOptedOut();

    // The natives' own forms: no argument checks; a null event answers InvalidData.
    static AnalyticsResult SendCustomEventName(Ref<System::String> customEventName);
    static AnalyticsResult SendCustomEvent(Ref<CustomEventData> eventData);
    static AnalyticsResult Transaction(Ref<System::String> productId, double amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature,
                                       bool usingIapService);

    // An empty name raises ArgumentException.
    static AnalyticsResult CustomEvent(Ref<System::String> customEventName);
    // A null event raises ArgumentNullException.
    static AnalyticsResult CustomEvent(Ref<CustomEventData> eventData);
    // An empty name raises ArgumentException; without parameters (or with a null dictionary) the event
    // goes by its name alone, else through an event data disposed afterwards, also when a value raises.
    static AnalyticsResult SendEvent(Ref<System::String> customEventName);
    static AnalyticsResult SendEvent(Ref<System::String> customEventName,
                                     Ref<System::Collections::Generic::Dictionary<System::String, System::Object>> parameters);
    // An empty product id or currency raises ArgumentException (also while not initialised); a null
    // receipt or signature goes out as the empty text; the amount goes out as a double.
    static AnalyticsResult Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature);
    static AnalyticsResult Transaction(Ref<System::String> productId, System::Decimal amount, Ref<System::String> currency,
                                       Ref<System::String> receiptPurchaseData, Ref<System::String> signature,
                                       bool usingIapService);
};
} // namespace QuarnEngine::Analytics

SCRIPT_ENUM(QuarnEngine::Analytics::AnalyticsResult)
