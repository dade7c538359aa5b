#pragma once
// Analytics events: the base every event of the service derives from, with its JSON envelope
// ("type" and "msg", or the members at the root for version 0) and the two times every event
// carries; the event whose members come from a parameter object; the script's custom event; the
// purchase report. The service sets the times and turns an event into its queued JSON text once,
// with ToJson. An event lives on its sender's stack (a custom event as long as its script object).
// One thread at a time.
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/QuarnAnalytics/Dispatcher/DispatchEventData.h"
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

namespace QuarnEngine::Analytics
{
class BaseAnalyticsEvent
{
public:
    BaseAnalyticsEvent(const char* name, int32_t flags) : m_Name(name), m_Flags(flags) {}
    BaseAnalyticsEvent(const BaseAnalyticsEvent&) = delete;
    BaseAnalyticsEvent& operator=(const BaseAnalyticsEvent&) = delete;
    virtual ~BaseAnalyticsEvent() = default;

    // Writes the event's members into the writer's current object: "ts", then "t_since_start"
    // when set.
    virtual void Transfer(JSONWrite& writer);

    core::string m_Name;
    int32_t m_Flags = 0;
    uint64_t m_Timestamp = 0;      // ms since the Unix epoch on the analytics clock
    uint64_t m_TimeSinceStart = 0; // engine µs at writing; 0: absent
};

// An event whose members come from a parameter object: its own, or one its creator supplies and keeps.
// Under a parameter name the object is moved into the event when written, so a second writing has no
// parameters; without one the written object becomes a copy of the parameters.
class BaseAnalyticsEventWithParam : public BaseAnalyticsEvent
{
public:
    BaseAnalyticsEventWithParam(const char* name, int32_t flags);
    explicit BaseAnalyticsEventWithParam(JSONWrite& params);

    void Transfer(JSONWrite& writer) override;
    bool HasParam(const char* key) const;
    JSONWrite& GetParams() { return *m_Params; }

    JSONWrite m_OwnParams;
    JSONWrite* m_Params;
    core::string m_ParamsName;
};

// The game's custom event: its parameters under "custom_params", then "name".
class UserCustomEvent final : public BaseAnalyticsEventWithParam
{
public:
    explicit UserCustomEvent(const char* customName);

    void Transfer(JSONWrite& writer) override;
    // False for a key already present; the size grows by the key's length and the value's size
    // (the text's length; 4, 8 or 1 bytes for numbers and flags).
    bool AddString(const char* key, const core::string& value);
    bool AddInt32(const char* key, int32_t value);
    bool AddUInt32(const char* key, uint32_t value);
    bool AddInt64(const char* key, int64_t value);
    bool AddUInt64(const char* key, uint64_t value);
    bool AddBool(const char* key, bool value);
    bool AddDouble(const char* key, double value);

    core::string m_CustomName;
    uint64_t m_ParamsSize = 0;

private:
    template <class T> bool Add(const char* key, const T& value, uint64_t size);
};

class TransactionEvent final : public BaseAnalyticsEvent
{
public:
    TransactionEvent(const core::string& productId, const core::string& currency, const core::string& receiptData,
                     const core::string& receiptSignature, uint64_t transactionId, bool usingIapService, double amount);

    // The base members, the purchase, then "receipt" with what of it is not empty.
    void Transfer(JSONWrite& writer) override;

    core::string m_ProductId;
    double m_Amount = 0.0;
    core::string m_Currency;
    uint64_t m_TransactionId = 0;
    bool m_UsingIapService = false;
    core::string m_ReceiptData;
    core::string m_ReceiptSignature;
};

// The event's compact JSON text; returns its type name: "prefix.name.vN" ("name.vN" without a prefix)
// with the members under "msg", or for version 0 the bare name with the members at the root.
core::string ToJson(BaseAnalyticsEvent& event, core::string& jsonText, uint32_t version, const core::string& prefix);
} // namespace QuarnEngine::Analytics
