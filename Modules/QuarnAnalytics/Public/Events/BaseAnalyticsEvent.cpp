/*
 * Turns analytics events into JSON text. ToJson forms the type name, opens the envelope and calls
 * the event's virtual Transfer, which writes members into the writer's current object. Overrides
 * call the base version for the times, and parameter events first bring in a parameter document
 * filled beforehand. Writing may empty that document, so such an event is turned into text once.
 */
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"

#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/LogSink/Format.h"

#include <cstring>

namespace QuarnEngine::Analytics
{
void BaseAnalyticsEvent::Transfer(JSONWrite& writer)
{
    writer.TransferUInt64(m_Timestamp, "ts");
    if (m_TimeSinceStart != 0)
        writer.TransferUInt64(m_TimeSinceStart, "t_since_start");
}

// m_Params points into this same object, which holds because the base class forbids copying.
BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(const char* name, int32_t flags)
    : BaseAnalyticsEvent(name, flags), m_Params(&m_OwnParams)
{
}

// The supplied writer is only pointed to, so it must outlive the event.
BaseAnalyticsEventWithParam::BaseAnalyticsEventWithParam(JSONWrite& params) : BaseAnalyticsEvent("", 0), m_Params(&params)
{
}

bool BaseAnalyticsEventWithParam::HasParam(const char* key) const
{
    const JSONValue* root = m_Params->GetCurrentNode();
    return root != nullptr && root->IsObject() && root->HasMember(key);
}

void BaseAnalyticsEventWithParam::Transfer(JSONWrite& writer)
{
    JSONValue* params = m_Params->GetCurrentNode();
    JSONValue* target = writer.GetCurrentNode();
    // Missing or empty parameters leave the writer's object as it is, and the event then adds only
    // its other members.
    if (params != nullptr && params->IsObject() && params->MemberCount() > 0 && target != nullptr)
    {
        if (!m_ParamsName.empty())
        {
            // Copied into the writer's document, then emptied: parameters go out once.
            JSONValue moved(*params, writer.GetAllocator());
            writer.AppendValue(*target, m_ParamsName.c_str(), moved);
            params->SetObject();
        }
        else
        {
            // The assignment replaces whatever the object held, so the times can only be written
            // after it.
            JSONValue copy(*params, writer.GetAllocator());
            *target = copy;
        }
    }
    BaseAnalyticsEvent::Transfer(writer);
}

UserCustomEvent::UserCustomEvent(const char* customName)
    : BaseAnalyticsEventWithParam("custom", 0), m_CustomName(customName)
{
    m_ParamsName = "custom_params";
}

void UserCustomEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEventWithParam::Transfer(writer);
    writer.TransferString(m_CustomName, "name");
}

template <class T> bool UserCustomEvent::Add(const char* key, const T& value, uint64_t size)
{
    // The first value for a key wins; a repeated key changes neither the parameters nor the size.
    if (HasParam(key))
        return false;
    m_Params->Transfer(value, key);
    // Counts raw sizes, not JSON text: key "level" with an int32 adds 5 + 4 = 9, and key "map"
    // with the text "forest" adds 3 + 6 = 9.
    m_ParamsSize += std::strlen(key) + size;
    return true;
}

bool UserCustomEvent::AddString(const char* key, const core::string& value)
{
    return Add(key, value, value.size());
}
bool UserCustomEvent::AddInt32(const char* key, int32_t value)
{
    return Add(key, value, sizeof(value));
}
bool UserCustomEvent::AddUInt32(const char* key, uint32_t value)
{
    return Add(key, value, sizeof(value));
}
bool UserCustomEvent::AddInt64(const char* key, int64_t value)
{
    return Add(key, value, sizeof(value));
}
bool UserCustomEvent::AddUInt64(const char* key, uint64_t value)
{
    return Add(key, value, sizeof(value));
}
bool UserCustomEvent::AddBool(const char* key, bool value)
{
    return Add(key, value, sizeof(value));
}
bool UserCustomEvent::AddDouble(const char* key, double value)
{
    return Add(key, value, sizeof(value));
}

TransactionEvent::TransactionEvent(const core::string& productId, const core::string& currency,
                                   const core::string& receiptData, const core::string& receiptSignature,
                                   uint64_t transactionId, bool usingIapService, double amount)
    : BaseAnalyticsEvent("transaction", kEventFlagCloseContainer),
      m_ProductId(productId),
      m_Amount(amount),
      m_Currency(currency),
      m_TransactionId(transactionId),
      m_UsingIapService(usingIapService),
      m_ReceiptData(receiptData),
      m_ReceiptSignature(receiptSignature)
{
}

void TransactionEvent::Transfer(JSONWrite& writer)
{
    BaseAnalyticsEvent::Transfer(writer);
    writer.TransferString(m_ProductId, "productid");
    writer.TransferDouble(m_Amount, "amount");
    writer.TransferString(m_Currency, "currency");
    writer.TransferUInt64(m_TransactionId, "transactionid");
    writer.TransferBool(m_UsingIapService, "iap_service");
    // Leaving before BeginNode keeps an empty "receipt" object out of the text. With one of the
    // two set, the node holds just that one.
    if (m_ReceiptData.empty() && m_ReceiptSignature.empty())
        return;
    writer.BeginNode("receipt");
    if (!m_ReceiptData.empty())
        writer.TransferString(m_ReceiptData, "data");
    if (!m_ReceiptSignature.empty())
        writer.TransferString(m_ReceiptSignature, "signature");
    writer.EndNode();
}

core::string ToJson(BaseAnalyticsEvent& event, core::string& jsonText, uint32_t version, const core::string& prefix)
{
    JSONWrite writer;
    core::string type;
    if (version != 0)
    {
        // Prefix "a", name "custom" and version 2 give "a.custom.v2"; without the prefix it is
        // "custom.v2".
        type = !prefix.empty() ? Format("%s.%s.v%u", prefix.c_str(), event.m_Name.c_str(), version)
                               : Format("%s.v%u", event.m_Name.c_str(), version);
        writer.TransferString(type, "type");
        writer.BeginNode("msg");
        event.Transfer(writer);
        writer.EndNode();
    }
    else
    {
        type = event.m_Name;
        writer.TransferString(type, "type");
        event.Transfer(writer);
    }
    writer.OutputToString(jsonText, false);
    return type;
}
} // namespace QuarnEngine::Analytics
