/*
 * Reads two sections of the remote configuration document over records that already hold defaults
 * or earlier values. The section readers enter a named root member and pass its object to a record
 * reader, which goes down through nested Member scopes. Each scope moves the reader's current
 * node, so the order in which scopes open and close decides where the next key is looked up.
 * Number lists pass through CopyNonZeroValues, while a limits map is replaced as a whole.
 */
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"

#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONValue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstring>

namespace QuarnEngine::Analytics
{
namespace AnalyticsConnectConfigCpp
{
// Lists longer than this are read only this far.
constexpr size_t kMaxListEntries = 20;

// A named member as the reader's current node for the scope's life.
class Member
{
public:
    Member(JSONRead& reader, const char* name, const char* typeName) : m_Reader(reader)
    {
        m_Found = reader.BeginMember(name, typeName, 0, m_Scope);
    }
    // Runs for a member that was not found as well. Nested scopes end in the reverse order of
    // their construction, which takes the reader back out one level at a time.
    ~Member() { m_Reader.EndMember(m_Scope); }
    // A copy would end the same scope twice.
    Member(const Member&) = delete;
    Member& operator=(const Member&) = delete;

    bool Found() const { return m_Found; }
    bool IsObject() const { return m_Found && m_Reader.IsObjectNode(); }
    // Callers check Found() or IsObject() first; without a found member the current node is not
    // the one asked for.
    const JSONValue& Node() const { return *m_Reader.GetCurrentNode(); }

private:
    JSONRead& m_Reader;
    JSONRead::MemberScope m_Scope;
    bool m_Found = false;
};

// true or false; the string "true" (any other is false); a number, non-zero being true.
void ReadBool(JSONRead& reader, const char* name, bool& value)
{
    const Member member(reader, name, "bool");
    if (!member.Found())
        return;
    // Any other kind, such as null or an array, leaves value alone. For strings the length test
    // backs up strcmp, which stops at an embedded zero: "true" followed by a zero and more text is
    // longer than 4 and reads as false.
    const JSONValue& node = member.Node();
    if (node.IsBool())
        value = node.GetBool();
    else if (node.IsString())
        value = strcmp(node.GetString(), "true") == 0 && node.GetStringLength() == 4;
    else if (node.IsNumber())
        value = node.GetDouble() != 0.0;
}

// The list rule: only a list with a non-zero entry among its first twenty replaces the current one.
template <class T> void ReadNonZeroList(JSONRead& reader, const char* name, std::vector<T>& values)
{
    // Read into a separate list, so values stays untouched until the rule has accepted the new
    // one.
    dynamic_array<uint32_t> read;
    reader.Transfer(read, name);
    if (!reader.DidReadLastField())
        return;
    std::vector<uint32_t> current(values.begin(), values.end());
    // A list of 0, 30, 0, 60 becomes 30, 60. A list of zeros returns false and values keeps its
    // entries.
    if (CopyNonZeroValues(std::vector<uint32_t>(read.begin(), read.end()), kMaxListEntries, current))
        values.assign(current.begin(), current.end());
}

void ReadEventData(JSONRead& reader, EventDataConfig& config)
{
    reader.Transfer(config.collectorName, "collector_name");
    reader.Transfer(config.interval, "interval");
    reader.Transfer(config.period, "period");
    ReadBool(reader, "custom", config.custom);
    reader.Transfer(config.histogramThresholds, "histogram_thresholds");
}

void ReadLimit(JSONRead& reader, LimitEventConfig& config)
{
    // LimitFromNode passes nodes of any kind; one that is not an object leaves the record at its
    // defaults.
    if (!reader.IsObjectNode())
        return;
    ReadBool(reader, "enabled", config.enabled);
    reader.Transfer(config.limits, "limits");
    reader.Transfer(config.maxEventPerHour, "max_event_per_hour");
    reader.Transfer(config.maxNumOfItems, "max_num_of_items");
    reader.Transfer(config.maxTotalItemsSize, "max_total_items_size");
    const Member continuous(reader, "continuous_event_config", "EventDataConfig");
    if (continuous.IsObject())
        ReadEventData(reader, config.continuousEventConfig);
}

// One limits record read from node, which becomes the reader's current node meanwhile.
LimitEventConfig LimitFromNode(JSONRead& reader, const JSONValue& node)
{
    // Starts from the defaults, so a key missing here does not inherit from an earlier document's
    // record of the same name.
    LimitEventConfig config;
    // Put back after the read, because the enclosing Member still relies on its own node being
    // current.
    const JSONValue* previous = reader.GetCurrentNode();
    reader.SetCurrentNode(&node);
    ReadLimit(reader, config);
    reader.SetCurrentNode(previous);
    return config;
}

// An object by member name (a repeated name keeps the later record), or an array of
// {"first": name, "second": record} pairs (a repeated name keeps the first); null empties the map.
void ReadNamedLimits(JSONRead& reader, const char* name, NamedLimitEventConfig& limits)
{
    const Member member(reader, name, "NamedLimitEventConfig");
    if (!member.Found())
        return;
    const JSONValue& node = member.Node();
    if (node.IsNull())
    {
        limits.clear();
    }
    else if (node.IsObject())
    {
        // Unlike single keys, the map does not merge with earlier documents: a name the new object
        // leaves out loses its limits.
        limits.clear();
        for (auto entry = node.MemberBegin(); entry != node.MemberEnd(); ++entry)
        {
            limits[std::string(entry->name.GetString(), entry->name.GetStringLength())] =
                LimitFromNode(reader, entry->value);
        }
    }
    else if (node.IsArray())
    {
        limits.clear();
        for (const JSONValue& pair : node.GetArray())
        {
            if (!pair.IsObject())
                continue;
            // A pair whose "first" is missing or not a string is still stored, under the empty
            // name.
            std::string key;
            const auto first = pair.FindMember("first");
            if (first != pair.MemberEnd() && first->value.IsString())
                key.assign(first->value.GetString(), first->value.GetStringLength());
            const auto second = pair.FindMember("second");
            // A pair without "second" gets the default limits.
            limits.emplace(key, second != pair.MemberEnd() ? LimitFromNode(reader, second->value) : LimitEventConfig());
        }
    }
    else
    {
        // A string, number or bool is reported, and the map stays as it was.
        JSONRead::ReportUnexpectedNode();
    }
}

void ReadGrouping(JSONRead& reader, AnalyticsGroupingConfig& config)
{
    reader.Transfer(config.maxNumInQueue, "max_num_in_queue");
    reader.Transfer(config.maxNumInGroup, "max_num_in_group");
    reader.Transfer(config.maxKilobytesInGroup, "max_kbytes_in_group");
    reader.Transfer(config.maxTimeoutSeconds, "max_timeout_in_sec");
    reader.Transfer(config.archivedSessionExpirySeconds, "archived_session_expiry_time_in_sec");
    reader.Transfer(config.maxContinuousRequests, "max_continuous_request");
    reader.Transfer(config.maxContinuousRequestTimeoutSeconds, "max_continuous_request_timeout_in_sec");
}

void ReadSession(JSONRead& reader, AnalyticsSessionConfig& config)
{
    // Zero marks an absent key, so an absent key and an explicit 0 both keep the current timeout.
    // A negative value is taken.
    int32_t resumeTimeout = 0;
    reader.Transfer(resumeTimeout, "resume_timeout_in_sec");
    if (resumeTimeout != 0)
        config.resumeTimeoutSeconds = resumeTimeout;
    ReadNonZeroList(reader, "dispatch_retry_in_sec", config.dispatchRetrySeconds);
    const Member grouping(reader, "grouping", "GroupingConfig");
    if (grouping.IsObject())
        ReadGrouping(reader, config.grouping);
}

// The root's member sectionName, when it is an object, as the current node of read.
template <class Record, class ReadFunction>
void ReadSection(Record& config, JSONRead& reader, const char* sectionName, ReadFunction read)
{
    // A document whose root is an array or a plain value has no members to enter.
    if (!reader.IsObjectNode())
        return;
    const Member section(reader, sectionName, "ConfigValue");
    if (section.IsObject())
        read(reader, config);
}
} // namespace AnalyticsConnectConfigCpp

bool CopyNonZeroValues(const std::vector<uint32_t>& source, size_t maxCount, std::vector<uint32_t>& destination)
{
    // Collected apart, so destination is untouched when nothing qualifies and may even be the same
    // vector as source.
    std::vector<uint32_t> copied;
    // maxCount limits the entries looked at, not those copied: with 3, the list 0, 0, 5, 7 gives
    // just 5.
    for (size_t i = 0; i < source.size() && i < maxCount; ++i)
    {
        if (source[i] != 0)
            copied.push_back(source[i]);
    }
    if (copied.empty())
        return false;
    destination = std::move(copied);
    return true;
}

void ReadConnectConfig(JSONRead& reader, AnalyticsConnectConfig& config)
{
    using namespace AnalyticsConnectConfigCpp;
    if (!reader.IsObjectNode())
        return;
    ReadBool(reader, "enabled", config.enabled);
    ReadBool(reader, "limit_user_tracking", config.limitUserTracking);
    ReadBool(reader, "player_opted_out", config.playerOptedOut);
    reader.Transfer(config.configEndPoint, "config_end_point");
    reader.Transfer(config.eventsEndPoint, "events_end_point");
    reader.Transfer(config.eventsNewEndPoint, "events_new_end_point");
    reader.Transfer(config.protocolVersion, "protocol_version");
    ReadNonZeroList(reader, "app_running_timeout_in_sec", config.appRunningTimeouts);
    {
        // The inner block closes "session" before "events" is opened. Without it, "events" would
        // be looked up inside the session object.
        const Member session(reader, "session", "SessionConfig");
        if (session.IsObject())
            ReadSession(reader, config.session);
    }
    // Stays open to the end of the function, so "limits" is found inside "events".
    const Member events(reader, "events", "EventsConfig");
    if (events.IsObject())
        ReadNamedLimits(reader, "limits", config.limits);
}

void ReadEventsSectionConfig(JSONRead& reader, AnalyticsEventsSectionConfig& config)
{
    using namespace AnalyticsConnectConfigCpp;
    if (!reader.IsObjectNode())
        return;
    ReadBool(reader, "enabled", config.enabled);
    const Member events(reader, "events", "EventsConfig");
    if (!events.IsObject())
        return;
    {
        // Closed by its block for the same reason: the two maps below are members of "events", not
        // of "custom_event".
        const Member custom(reader, "custom_event", "LimitEventConfig");
        if (custom.IsObject())
            ReadLimit(reader, config.customEvent);
    }
    ReadNamedLimits(reader, "custom_limits", config.customLimits);
    ReadNamedLimits(reader, "limits", config.limits);
}

void ReadConnectSection(AnalyticsConnectConfig& config, JSONRead& reader, const char* sectionName)
{
    AnalyticsConnectConfigCpp::ReadSection(config, reader, sectionName, &ReadConnectConfig);
}

void ReadEventsSection(AnalyticsEventsSectionConfig& config, JSONRead& reader, const char* sectionName)
{
    AnalyticsConnectConfigCpp::ReadSection(config, reader, sectionName, &ReadEventsSectionConfig);
}
} // namespace QuarnEngine::Analytics
