// The natives of the script classes QuarnEngine.Analytics.Analytics and
// QuarnEngine.Analytics.CustomEventData: the service's switches, and custom events and transactions
// handed to the recording sink. The script side checks the arguments; a null text arriving here is
// recorded as the empty one. Main thread.
#include "Modules/QuarnAnalytics/AnalyticsRecord.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/ScriptingTypes/Generated/ScriptBindingSignatures.h"

#include <string>
#include <utility>
#include <vector>

namespace AnalyticsBindingsCpp
{
// A custom event being filled by script code before it is sent.
struct EventData
{
    std::string name;
    std::vector<AnalyticsValue> values;
};

std::string Utf8(ScriptingStringPtr text)
{
    if (text == nullptr)
        return std::string();
    const core::string converted = ScriptingStringToCoreString(text);
    return std::string(converted.c_str(), converted.size());
}

// The first failure to keep an entry in the file, said once.
void WarnOfWriteFailure(AnalyticsRecord& record)
{
    if (record.TakeWriteFailure())
        WarningString(("Analytics: the record file " + record.File() + " could not be written; events stay in memory").c_str());
}

int32_t Record(AnalyticsEntry entry)
{
    AnalyticsRecord& record = AnalyticsRecord::Get();
    const AnalyticsResultCode admitted = record.Admit();
    if (admitted == AnalyticsResultCode::Ok)
    {
        record.Append(std::move(entry));
        WarnOfWriteFailure(record);
    }
    return static_cast<int32_t>(admitted);
}

bool Add(void* data, AnalyticsValue value)
{
    if (data == nullptr)
        return false;
    static_cast<EventData*>(data)->values.push_back(std::move(value));
    return true;
}
} // namespace AnalyticsBindingsCpp

namespace AnalyticsBindings
{
bool IsInitialized()
{
    return AnalyticsRecord::Get().IsInitialized();
}

bool get_enabledInternal()
{
    return AnalyticsRecord::Get().IsEnabled();
}

bool get_playerOptedOutInternal()
{
    return AnalyticsRecord::Get().HasPlayerOptedOut();
}

int32_t SendCustomEvent(void* eventData)
{
    if (eventData == nullptr)
        return static_cast<int32_t>(AnalyticsResultCode::InvalidData);
    const auto* data = static_cast<const AnalyticsBindingsCpp::EventData*>(eventData);
    return AnalyticsBindingsCpp::Record(AnalyticsEntry{"custom", data->name, data->values});
}

int32_t SendCustomEventName(ScriptingStringPtr customEventName)
{
    return AnalyticsBindingsCpp::Record(AnalyticsEntry{"custom", AnalyticsBindingsCpp::Utf8(customEventName), {}});
}

int32_t Transaction(ScriptingStringPtr productId, double amount, ScriptingStringPtr currency,
                    ScriptingStringPtr receiptPurchaseData, ScriptingStringPtr signature)
{
    using AnalyticsBindingsCpp::Utf8;
    return AnalyticsBindingsCpp::Record(AnalyticsEntry{
        "transaction",
        "",
        {AnalyticsText("productId", Utf8(productId)), AnalyticsNumber("amount", amount),
         AnalyticsText("currency", Utf8(currency)), AnalyticsText("receipt", Utf8(receiptPurchaseData)),
         AnalyticsText("signature", Utf8(signature))}});
}
} // namespace AnalyticsBindings

namespace CustomEventDataBindings
{
void* Internal_Create(ScriptingStringPtr name)
{
    return new AnalyticsBindingsCpp::EventData{AnalyticsBindingsCpp::Utf8(name), {}};
}

void Internal_Destroy(void* data)
{
    delete static_cast<AnalyticsBindingsCpp::EventData*>(data);
}

bool AddString(void* data, ScriptingStringPtr key, ScriptingStringPtr value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsText(AnalyticsBindingsCpp::Utf8(key), AnalyticsBindingsCpp::Utf8(value)));
}

bool AddInt32(void* data, ScriptingStringPtr key, int32_t value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsInteger(AnalyticsBindingsCpp::Utf8(key), value));
}

bool AddUInt32(void* data, ScriptingStringPtr key, uint32_t value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsUnsigned(AnalyticsBindingsCpp::Utf8(key), value));
}

bool AddInt64(void* data, ScriptingStringPtr key, int64_t value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsInteger(AnalyticsBindingsCpp::Utf8(key), value));
}

bool AddUInt64(void* data, ScriptingStringPtr key, uint64_t value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsUnsigned(AnalyticsBindingsCpp::Utf8(key), value));
}

bool AddBool(void* data, ScriptingStringPtr key, bool value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsFlag(AnalyticsBindingsCpp::Utf8(key), value));
}

bool AddDouble(void* data, ScriptingStringPtr key, double value)
{
    return AnalyticsBindingsCpp::Add(data, AnalyticsNumber(AnalyticsBindingsCpp::Utf8(key), value));
}
} // namespace CustomEventDataBindings
