// The natives of the script classes QuarnEngine.Analytics.Analytics and
// QuarnEngine.Analytics.CustomEventData over the analytics service: its switches, and custom events
// and transactions through its entry points. A custom event data's native is the service's custom
// event, filled before it is sent. The script side checks the arguments; a null text arriving here
// goes out as the empty one. Without the service object every send answers 1 (not initialised).
// Main thread.
#include "Modules/QuarnAnalytics/QuarnAnalytics.h"
#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

namespace AnalyticsBindingsCpp
{
using QuarnEngine::Analytics::AnalyticsSendResult;
using QuarnEngine::Analytics::GetQuarnAnalytics;
using QuarnEngine::Analytics::UserCustomEvent;

core::string Text(ScriptingStringPtr text)
{
    return text != nullptr ? ScriptingStringToCoreString(text) : core::string();
}

constexpr int32_t kNotInitialized = static_cast<int32_t>(AnalyticsSendResult::NotInitialized);

UserCustomEvent* Event(void* data)
{
    return static_cast<UserCustomEvent*>(data);
}
} // namespace AnalyticsBindingsCpp

namespace AnalyticsBindings
{
using namespace AnalyticsBindingsCpp;

bool IsInitialized()
{
    return GetQuarnAnalytics() != nullptr;
}

bool get_enabledInternal()
{
    return GetQuarnAnalytics() != nullptr && GetQuarnAnalytics()->IsEnabled();
}

bool get_playerOptedOutInternal()
{
    return GetQuarnAnalytics() != nullptr && GetQuarnAnalytics()->IsPlayerOptedOut();
}

int32_t SendCustomEvent(void* eventData)
{
    return GetQuarnAnalytics() != nullptr ? GetQuarnAnalytics()->SendCustomEvent(Event(eventData)) : kNotInitialized;
}

int32_t SendCustomEventName(ScriptingStringPtr customEventName)
{
    return GetQuarnAnalytics() != nullptr ? GetQuarnAnalytics()->SendCustomEventName(Text(customEventName))
                                          : kNotInitialized;
}

int32_t Transaction(ScriptingStringPtr productId, double amount, ScriptingStringPtr currency,
                    ScriptingStringPtr receiptPurchaseData, ScriptingStringPtr signature, bool usingIapService)
{
    if (GetQuarnAnalytics() == nullptr)
        return kNotInitialized;
    return GetQuarnAnalytics()->Transaction(Text(productId), Text(currency), Text(receiptPurchaseData), Text(signature),
                                            usingIapService, amount);
}
} // namespace AnalyticsBindings

namespace CustomEventDataBindings
{
using namespace AnalyticsBindingsCpp;

void* Internal_Create(ScriptingStringPtr name)
{
    return QUARN_NEW_ARGS(UserCustomEvent, kMemDefault, Text(name).c_str());
}

void Internal_Destroy(void* data)
{
    QUARN_DELETE(Event(data), kMemDefault);
}

bool AddString(void* data, ScriptingStringPtr key, ScriptingStringPtr value)
{
    return data != nullptr && Event(data)->AddString(Text(key).c_str(), Text(value));
}

bool AddInt32(void* data, ScriptingStringPtr key, int32_t value)
{
    return data != nullptr && Event(data)->AddInt32(Text(key).c_str(), value);
}

bool AddUInt32(void* data, ScriptingStringPtr key, uint32_t value)
{
    return data != nullptr && Event(data)->AddUInt32(Text(key).c_str(), value);
}

bool AddInt64(void* data, ScriptingStringPtr key, int64_t value)
{
    return data != nullptr && Event(data)->AddInt64(Text(key).c_str(), value);
}

bool AddUInt64(void* data, ScriptingStringPtr key, uint64_t value)
{
    return data != nullptr && Event(data)->AddUInt64(Text(key).c_str(), value);
}

bool AddBool(void* data, ScriptingStringPtr key, bool value)
{
    return data != nullptr && Event(data)->AddBool(Text(key).c_str(), value);
}

bool AddDouble(void* data, ScriptingStringPtr key, double value)
{
    return data != nullptr && Event(data)->AddDouble(Text(key).c_str(), value);
}
} // namespace CustomEventDataBindings
