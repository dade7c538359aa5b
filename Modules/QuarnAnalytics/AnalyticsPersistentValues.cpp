#include "Modules/QuarnAnalytics/AnalyticsPersistentValues.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/QuarnAnalytics/AnalyticsJsonText.h"

namespace QuarnEngine::Analytics
{
namespace AnalyticsPersistentValuesCpp
{
void ReadRegisteredEvents(JSONRead& reader, std::map<core::string, uint32_t>& events)
{
    JSONRead::MemberScope scope;
    if (reader.BeginMember("registered_events", "map", 0, scope))
    {
        const JSONValue& node = *reader.GetCurrentNode();
        if (node.IsNull() || node.IsArray())
        {
            events.clear();
            for (rapidjson::SizeType i = 0; node.IsArray() && i < node.Size(); ++i)
            {
                const JSONValue& element = node[i];
                core::string name;
                uint32_t count = 0;
                reader.SetCurrentNode(&element);
                reader.Transfer(name, "first");
                reader.Transfer(count, "second");
                events[name] = count;
            }
        }
        else
        {
            JSONRead::ReportUnexpectedNode();
        }
    }
    reader.EndMember(scope);
}
} // namespace AnalyticsPersistentValuesCpp

void BasePersistentValues::Clear()
{
    app_info_hash = 0;
    app_installed = false;
    config_etag.clear();
}

void BasePersistentValues::Read(JSONRead& reader)
{
    if (!reader.IsObjectNode())
        return;
    reader.Transfer(config_etag, "config_etag");
    reader.Transfer(app_info_hash, "app_info_hash");
    JSONRead::MemberScope scope;
    if (reader.BeginMember("app_installed", "bool", 0, scope))
    {
        const JSONValue& node = *reader.GetCurrentNode();
        app_installed = node.IsBool() ? node.GetBool() : node.IsNumber() && node.GetDouble() != 0.0;
    }
    reader.EndMember(scope);
    reader.Transfer(engine_ver, "engine_ver");
    reader.Transfer(app_ver, "app_ver");
    AnalyticsPersistentValuesCpp::ReadRegisteredEvents(reader, registered_events);
}

void BasePersistentValues::Write(JSONWrite& writer) const
{
    writer.TransferString(config_etag, "config_etag");
    writer.TransferUInt32(app_info_hash, "app_info_hash");
    writer.TransferBool(app_installed, "app_installed");
    writer.TransferString(engine_ver, "engine_ver");
    writer.TransferString(app_ver, "app_ver");
    JSONValue* parent = writer.GetCurrentNode();
    JSONValue events(rapidjson::kArrayType);
    for (const auto& [name, count] : registered_events)
    {
        JSONValue pair(rapidjson::kObjectType);
        writer.SetCurrentNode(&pair);
        writer.TransferString(name, "first");
        writer.TransferUInt32(count, "second");
        events.PushBack(pair, writer.GetAllocator());
    }
    writer.AppendValue(*parent, "registered_events", events);
    writer.SetCurrentNode(parent);
}

core::string BasePersistentValues::ToJson() const
{
    return RecordToJson(*this);
}

bool BasePersistentValues::FromJson(const core::string& text)
{
    if (text.empty())
        return false;
    JSONRead reader(text.c_str(), text.size(), 0);
    Read(reader);
    return true;
}
} // namespace QuarnEngine::Analytics
