// The configuration document's records and reading rules, the router's typed copy and its change
// test, the persisted values' JSON form, the common header's written-when rules, the device
// description's hash and the local time offset.
#include "Modules/JSONSerialize/Public/JSONRead.h"
#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/QuarnAnalytics/AnalyticsCommonHeader.h"
#include "Modules/QuarnAnalytics/AnalyticsConnectConfig.h"
#include "Modules/QuarnAnalytics/AnalyticsPersistentValues.h"
#include "Modules/QuarnAnalytics/BaseQuarnAnalytics.h"
#include "Modules/QuarnAnalytics/Public/Events/DeviceInfoEvent.h"
#include "Modules/QuarnAnalytics/RemoteConfigRouter.h"
#include "Runtime/LogSink/LogCapture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace AnalyticsConfigDocumentTests
{
namespace
{
using namespace QuarnEngine::Analytics;

// Each document read over the record in turn, as successive configuration answers are.
AnalyticsConnectConfig ReadDocuments(const std::vector<const char*>& documents)
{
    AnalyticsConnectConfig config;
    for (const char* document : documents)
    {
        JSONRead reader(document);
        ReadConnectSection(config, reader, "connect");
    }
    return config;
}

TEST(AnalyticsConfigDocument, ReadingRulesAndEdgeCases)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> documents;
        std::function<void(const AnalyticsConnectConfig&)> check;
        bool reportsUnexpected = false;
    };
    const std::vector<Case> cases = {
        {"two zeros keep the list",
         {R"({"connect":{"app_running_timeout_in_sec":[0,0]}})"},
         [](const AnalyticsConnectConfig& c) {
             EXPECT_EQ(c.appRunningTimeouts, (std::vector<int32_t>{60, 120, 120, 300, 600, 900}));
         }},
        {"0 and 45 give 45",
         {R"({"connect":{"app_running_timeout_in_sec":[0,45]}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_EQ(c.appRunningTimeouts, (std::vector<int32_t>{45})); }},
        {"25 values keep 20",
         {R"({"connect":{"session":{"dispatch_retry_in_sec":[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25]}}})"},
         [](const AnalyticsConnectConfig& c) {
             ASSERT_EQ(c.session.dispatchRetrySeconds.size(), 20u);
             EXPECT_EQ(c.session.dispatchRetrySeconds.back(), 20u);
         }},
        {"resume timeout 0 keeps 1800",
         {R"({"connect":{"session":{"resume_timeout_in_sec":0}}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_EQ(c.session.resumeTimeoutSeconds, 1800); }},
        {"pairs with a repeated name keep the first",
         {R"({"connect":{"events":{"limits":[{"first":"a.x.v1","second":{"enabled":false}},{"first":"a.x.v1"}]}}})"},
         [](const AnalyticsConnectConfig& c) {
             ASSERT_EQ(c.limits.size(), 1u);
             EXPECT_FALSE(c.limits.at("a.x.v1").enabled);
         }},
        {"an object with a repeated name keeps the later",
         {R"({"connect":{"events":{"limits":{"a.x.v1":{"max_event_per_hour":5},"a.x.v1":{"max_event_per_hour":7,
             "continuous_event_config":{"collector_name":"fps","period":"2.5","custom":1}}}}}})"},
         [](const AnalyticsConnectConfig& c) {
             ASSERT_EQ(c.limits.size(), 1u);
             const LimitEventConfig& limit = c.limits.at("a.x.v1");
             EXPECT_EQ(limit.maxEventPerHour, 7u);
             EXPECT_EQ(limit.limits, 100u) << "defaults for what is absent";
             EXPECT_STREQ(limit.continuousEventConfig.collectorName.c_str(), "fps");
             EXPECT_FLOAT_EQ(limit.continuousEventConfig.period, 2.5f);
             EXPECT_TRUE(limit.continuousEventConfig.custom);
         }},
        {"limits as a string is reported and kept",
         {R"({"connect":{"events":{"limits":{"a.x.v1":{}}}}})", R"({"connect":{"events":{"limits":"none"}}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_EQ(c.limits.count("a.x.v1"), 1u); },
         true},
        {"limits null empties",
         {R"({"connect":{"events":{"limits":{"a.x.v1":{}}}}})", R"({"connect":{"events":{"limits":null}}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_TRUE(c.limits.empty()); }},
        {"enabled as yes is false",
         {R"({"connect":{"enabled":"yes"}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_FALSE(c.enabled); }},
        {"enabled as 2 is true",
         {R"({"connect":{"enabled":false}})", R"({"connect":{"enabled":2}})"},
         [](const AnalyticsConnectConfig& c) { EXPECT_TRUE(c.enabled); }},
        {"a second document without grouping keeps the first's",
         {R"({"connect":{"session":{"grouping":{"max_num_in_group":7,"max_kbytes_in_group":"9"}}}})",
          R"({"connect":{"session":{"resume_timeout_in_sec":60}}})"},
         [](const AnalyticsConnectConfig& c) {
             EXPECT_EQ(c.session.grouping.maxNumInGroup, 7u);
             EXPECT_EQ(c.session.grouping.maxKilobytesInGroup, 9u);
             EXPECT_EQ(c.session.resumeTimeoutSeconds, 60);
         }},
        {"strings, integers as text and floating-point integers",
         {R"({"connect":{"config_end_point":42,"protocol_version":3.9,"limit_user_tracking":"true"}})"},
         [](const AnalyticsConnectConfig& c) {
             EXPECT_STREQ(c.configEndPoint.c_str(), "42");
             EXPECT_EQ(c.protocolVersion, 3);
             EXPECT_TRUE(c.limitUserTracking);
         }},
        {"a section that is not an object, or another section, changes nothing",
         {R"({"connect":[1,2]})", R"({"analytics":{"enabled":false}})", "[1]", "not json"},
         [](const AnalyticsConnectConfig& c) { EXPECT_TRUE(c.enabled); }},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        c.check(ReadDocuments(c.documents));
        EXPECT_EQ(capture.HasEntryContaining("Unexpected node type."), c.reportsUnexpected) << c.what;
        if (testing::Test::HasFailure())
            ADD_FAILURE() << c.what;
    }
}

TEST(AnalyticsConfigDocument, TheAnalyticsSectionReadsItsOwnRecord)
{
    AnalyticsEventsSectionConfig config;
    JSONRead reader(R"({"analytics":{"enabled":0,"events":{"custom_event":{"max_num_of_items":3},
        "custom_limits":[{"first":"c","second":{"limits":9}}],"limits":{"l":{}}}}})");
    ReadEventsSection(config, reader, "analytics");
    EXPECT_FALSE(config.enabled);
    EXPECT_EQ(config.customEvent.maxNumOfItems, 3u);
    EXPECT_EQ(config.customLimits.at("c").limits, 9u);
    EXPECT_EQ(config.limits.count("l"), 1u);
}

TEST(AnalyticsConfigDocument, CopyNonZeroValuesFollowsTheListRule)
{
    std::vector<uint32_t> destination = {7};
    EXPECT_FALSE(CopyNonZeroValues({}, 20, destination));
    EXPECT_FALSE(CopyNonZeroValues({0, 0}, 20, destination));
    EXPECT_EQ(destination, (std::vector<uint32_t>{7}));
    EXPECT_FALSE(CopyNonZeroValues({0, 0, 5}, 2, destination)) << "beyond the maximum";
    EXPECT_TRUE(CopyNonZeroValues({0, 3, 0, 4}, 20, destination));
    EXPECT_EQ(destination, (std::vector<uint32_t>{3, 4}));
}

// A router listener that records its calls.
struct RouterProbe
{
    static void Section(void* self, const core::string& name, JSONRead& reader, bool fromServer, bool present)
    {
        RouterProbe& probe = *static_cast<RouterProbe*>(self);
        probe.sections.push_back(std::string(name.c_str()) + (present ? "+" : "-") + (fromServer ? "s" : ""));
    }
    static void Updated(void* self, bool fromServer, bool changed, int32_t code)
    {
        static_cast<RouterProbe*>(self)->updates.push_back({fromServer, changed, code});
    }
    struct Update
    {
        bool fromServer;
        bool changed;
        int32_t code;
        bool operator==(const Update&) const = default;
    };
    std::vector<std::string> sections;
    std::vector<Update> updates;
};

// The router frees itself at its last reference.
struct RouterHolder
{
    RouterHolder() : router(new RemoteConfigRouter()) {}
    ~RouterHolder() { router->Release(); }
    RemoteConfigRouter* router;
};

TEST(RemoteConfigRouter, RoutesChangedDocumentsAndKeepsTheirTypedMembers)
{
    RouterHolder holder;
    RemoteConfigRouter& router = *holder.router;
    RouterProbe probe;
    router.GetListeners("prefs").Register(&RouterProbe::Section, &probe);
    router.GetListeners("connect").Register(&RouterProbe::Section, &probe);
    router.GetConfigUpdated().Register(&RouterProbe::Updated, &probe);
    const core::string document = R"({"connect":{},"n":-5,"u":3000000000,"big":10000000000000000000,"f":1.5,
        "b":true,"s":"x","same":[1,2],"mixed":[1,"a"],"o":{"k":1},"z":null})";
    router.ProcessDocument(document, true, true, 200);
    router.ProcessDocument(document, true, true, 304);
    EXPECT_EQ(probe.sections, (std::vector<std::string>{"connect+s", "prefs-s"})) << "key order; the same text once";
    EXPECT_EQ(probe.updates, (std::vector<RouterProbe::Update>{{true, true, 200}, {true, false, 304}}));
    {
        std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
        const ConfigSettingsMap& settings = router.GetSettings();
        const std::vector<std::pair<const char*, ConfigSettingsTag>> tags = {
            {"n", ConfigSettingsTag::Int32},        {"u", ConfigSettingsTag::UInt32OrInt64},
            {"big", ConfigSettingsTag::UInt64},     {"f", ConfigSettingsTag::Double},
            {"b", ConfigSettingsTag::Bool},         {"s", ConfigSettingsTag::String},
            {"same", ConfigSettingsTag::SameKindArray}, {"mixed", ConfigSettingsTag::MixedArray},
            {"o", ConfigSettingsTag::Object},       {"z", ConfigSettingsTag::None}};
        for (const auto& [name, tag] : tags)
        {
            const ConfigSettingsValue* value = settings.Find(name);
            ASSERT_NE(value, nullptr) << name;
            EXPECT_EQ(value->tag, tag) << name;
        }
        EXPECT_EQ(static_cast<int64_t>(settings.Find("n")->scalar), -5);
        ASSERT_NE(settings.FindObject("o"), nullptr);
        EXPECT_EQ(settings.FindObject("o")->Find("k")->tag, ConfigSettingsTag::Int32);
        EXPECT_EQ(settings.FindObject("s"), nullptr);
    }

    router.ClearDocumentHash();
    router.ProcessDocument(document, false, true, -1);
    EXPECT_EQ(probe.sections.size(), 4u) << "a cleared hash routes the same text again";
    router.ProcessDocument("", false, false, 0);
    EXPECT_EQ(probe.sections.size(), 4u) << "a failed read routes nothing";
    EXPECT_EQ(probe.updates.back(), (RouterProbe::Update{false, false, 0}));
    router.ProcessDocument("[1,2]", true, true, 200);
    EXPECT_EQ(probe.sections.back(), "prefs-s") << "not an object: every section absent";
    std::lock_guard<std::recursive_mutex> lock(router.GetMutex());
    EXPECT_TRUE(router.GetSettings().Members().empty());
}

TEST(AnalyticsPersistentValues, JsonFormAndReadingRules)
{
    PersistentValues values;
    EXPECT_EQ(values.ToJson(), core::string(R"({"config_etag":"","app_info_hash":0,"app_installed":false,)"
                                            R"("engine_ver":"","app_ver":"","registered_events":[]})"));
    values.config_etag = "e1";
    values.app_installed = true;
    values.app_info_hash = 77;
    values.registered_events["b"] = 2;
    values.registered_events["a"] = 1;
    PersistentValues copy;
    EXPECT_TRUE(copy.FromJson(values.ToJson()));
    EXPECT_EQ(copy.ToJson(), values.ToJson());
    EXPECT_NE(values.ToJson().find(R"("registered_events":[{"first":"a","second":1},{"first":"b","second":2}])"),
              std::string::npos);

    for (const char* text : {"", "not json", "[1]", "\"text\""})
    {
        PersistentValues defaults;
        defaults.FromJson(text);
        EXPECT_EQ(defaults.ToJson(), PersistentValues().ToJson()) << text;
    }
    LogCapture capture;
    EXPECT_TRUE(copy.FromJson(R"({"registered_events":"x"})"));
    EXPECT_EQ(copy.registered_events.size(), 2u);
    EXPECT_TRUE(capture.HasEntryContaining("Unexpected node type."));
    EXPECT_TRUE(copy.FromJson(R"({"registered_events":null})"));
    EXPECT_TRUE(copy.registered_events.empty());
    copy.Clear();
    EXPECT_FALSE(copy.app_installed);
    EXPECT_EQ(copy.app_info_hash, 0u);
    EXPECT_TRUE(copy.config_etag.empty());
}

TEST(AnalyticsCommonHeader, OptionalMembersOnlyWhenSet)
{
    AnalyticsCommonHeader header;
    header.appId = "app";
    header.userId = "user";
    header.sessionId = 12;
    header.platform = "iPhonePlayer";
    header.platformId = 8;
    header.sdkVersion = "q1.0.0f1";
    EXPECT_EQ(header.ToJson(), core::string(R"({"appid":"app","userid":"user","sessionid":12,)"
                                            R"("platform":"iPhonePlayer","platformid":8,"sdk_ver":"q1.0.0f1"})"))
        << "a release build, no session count";
    header.sessionCount = 3;
    header.debugDevice = true;
    header.deviceId = "unknown";
    header.serviceDisabled = true;
    header.sessionTags = {"t"};
    EXPECT_EQ(header.ToJson(), core::string(R"({"appid":"app","userid":"user","sessionid":12,)"
                                            R"("platform":"iPhonePlayer","platformid":8,"sdk_ver":"q1.0.0f1",)"
                                            R"("session_count":3,"debug_device":true,"deviceid":"unknown",)"
                                            R"("service_disabled":true,"session_tags":["t"]})"));
}

TEST(AnalyticsDeviceInfo, TheHashCoversTheBasicFieldsOnly)
{
    DeviceInfoEvent event(core::string("1.0"), false);
    EXPECT_EQ(event.m_Hash, event.ComputeHash());
    const uint32_t hash = event.m_Hash;
    event.m_DeviceName = "another name";
    event.FillDetails();
    EXPECT_EQ(event.ComputeHash(), hash) << "the device name is not hashed";
    event.m_AppVersion = "1.1";
    EXPECT_NE(event.ComputeHash(), hash);

    JSONWrite writer;
    event.Transfer(writer);
    core::string text;
    writer.OutputToString(text, false);
    const std::string json = text.c_str();
    EXPECT_EQ(json.find("\"vr_"), std::string::npos) << "no XR devices";
    EXPECT_EQ(json.find("\"ui_scale\""), std::string::npos);
    size_t at = 0;
    for (const char* member : {"\"os_ver\"", "\"app_ver\"", "\"rooted_jailbroken\"", "\"debug_build\"",
                               "\"device_info_hash\"", "\"model\"", "\"device_name\"", "\"cpu\"", "\"screen\"",
                               "\"sensors\"", "\"flags\"", "\"app_name\"", "\"license_type\"", "\"gfx_device_id\"",
                               "\"gfx_flags\"", "\"render_target_count\""})
    {
        const size_t found = json.find(member, at);
        ASSERT_NE(found, std::string::npos) << member << " in order: " << json;
        at = found;
    }

    DeviceInfoEvent ads(DeviceInfoEvent::AdvertisingForm(), core::string("ID"), true);
    JSONWrite adsWriter;
    ads.Transfer(adsWriter);
    adsWriter.OutputToString(text, false);
    EXPECT_EQ(text, core::string(R"({"ts":0,"adsid":"ID","ads_tracking":true})"));
}

// Sets TZ for the scope.
class ScopedZone
{
public:
    explicit ScopedZone(const char* zone)
    {
        const char* previous = getenv("TZ");
        m_Had = previous != nullptr;
        if (m_Had)
            m_Previous = previous;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedZone()
    {
        if (m_Had)
            setenv("TZ", m_Previous.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    bool m_Had = false;
    std::string m_Previous;
};

TEST(AnalyticsLocalTime, TheOffsetIsUtcMinusLocal)
{
    {
        ScopedZone zone("UTC");
        EXPECT_EQ(BaseQuarnAnalytics::GetLocalTimeOffsetMilliseconds(), 0);
    }
    // Two hours east, no daylight saving rule: standard time all year.
    ScopedZone zone("XST-2");
    EXPECT_EQ(BaseQuarnAnalytics::GetLocalTimeOffsetMilliseconds(), -7200000);
}
} // namespace
} // namespace AnalyticsConfigDocumentTests
