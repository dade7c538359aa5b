// The events' queued JSON texts: a custom event with and without parameters (the parameters go out
// with the first writing only), a transaction without receipt and with only a signature, version 0
// with the members at the root, "t_since_start" left out while 0, refused duplicate parameters, and
// the limit events and the XR device event without a device.
#include "Modules/QuarnAnalytics/Public/Events/BaseAnalyticsEvent.h"
#include "Modules/QuarnAnalytics/Public/Events/LimitEvents.h"

#include <gtest/gtest.h>

#include <string>

namespace AnalyticsEventJsonTests
{
namespace
{
using namespace QuarnEngine::Analytics;

// Runs ToJson and hands back the text it fills in. The full type name ToJson returns goes to the
// optional out parameter. The event is taken by non-const reference because writing can change it:
// a custom event loses its parameters, so calling this twice on one event can give two different
// texts.
std::string Json(BaseAnalyticsEvent& event, uint32_t version, const char* prefix, std::string* type = nullptr)
{
    core::string text;
    const core::string name = ToJson(event, text, version, prefix);
    if (type != nullptr)
        *type = name.c_str();
    return text.c_str();
}

TEST(AnalyticsEventJson, ACustomEventCarriesItsParametersOnce)
{
    UserCustomEvent event("levelDone");
    event.m_Timestamp = 1700000000000;
    event.m_TimeSinceStart = 42;
    EXPECT_TRUE(event.AddString("level", "a\"b"));
    EXPECT_TRUE(event.AddInt32("score", -3));
    EXPECT_TRUE(event.AddBool("won", true));
    // A key that is already present is refused and the first value stays, which is why the text
    // below still shows -3 and not 5.
    EXPECT_FALSE(event.AddInt32("score", 5));
    // Each accepted parameter adds the length of its key plus the size of its value: 5 + 3 for
    // "level" with the three unescaped characters of the string, 5 + 4 for "score" as a 32-bit
    // integer, 3 + 1 for "won" as a bool, 21 in all. The refused duplicate adds nothing.
    EXPECT_EQ(event.m_ParamsSize, (5u + 3u) + (5u + 4u) + (3u + 1u));

    std::string type;
    // The parameter object is written ahead of the timestamp and the name, in the order the
    // parameters were added, and the quote inside the string value comes out escaped.
    EXPECT_EQ(Json(event, 1, "analytics", &type),
              "{\"type\":\"analytics.custom.v1\",\"msg\":{\"custom_params\":{\"level\":\"a\\\"b\",\"score\":-3,"
              "\"won\":true},\"ts\":1700000000000,\"t_since_start\":42,\"name\":\"levelDone\"}}");
    EXPECT_EQ(type, "analytics.custom.v1");
    // The first writing took the parameters out of the event, so "custom_params" is missing
    // altogether here and not written as an empty object, while the event's own members are
    // written again unchanged.
    EXPECT_EQ(Json(event, 1, "analytics"),
              "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":1700000000000,\"t_since_start\":42,"
              "\"name\":\"levelDone\"}}");
    EXPECT_FALSE(event.HasParam("level"));
}

TEST(AnalyticsEventJson, EventsTakeTheirShapeFromVersionPrefixAndMembers)
{
    struct Case
    {
        const char* what;
        int kind; // 0 custom without parameters, 1 transaction without receipt, 2 only a signature
        uint32_t version;
        const char* prefix;
        uint64_t sinceStart;
        const char* type;
        const char* json;
    };
    const Case cases[] = {
        {"a custom event without parameters", 0, 1, "analytics", 0, "analytics.custom.v1",
         "{\"type\":\"analytics.custom.v1\",\"msg\":{\"ts\":5,\"name\":\"n\"}}"},
        {"a transaction without receipt", 1, 1, "analytics", 9, "analytics.transaction.v1",
         "{\"type\":\"analytics.transaction.v1\",\"msg\":{\"ts\":5,\"t_since_start\":9,\"productid\":\"gem\","
         "\"amount\":0.99,\"currency\":\"EUR\",\"transactionid\":77,\"iap_service\":false}}"},
        {"a transaction with only a signature", 2, 1, "analytics", 0, "analytics.transaction.v1",
         "{\"type\":\"analytics.transaction.v1\",\"msg\":{\"ts\":5,\"productid\":\"gem\",\"amount\":0.99,"
         "\"currency\":\"EUR\",\"transactionid\":77,\"iap_service\":true,\"receipt\":{\"signature\":\"sig\"}}}"},
        {"version 0: the members at the root", 0, 0, "analytics", 0, "custom",
         "{\"type\":\"custom\",\"ts\":5,\"name\":\"n\"}"},
        {"no prefix", 0, 2, "", 0, "custom.v2", "{\"type\":\"custom.v2\",\"msg\":{\"ts\":5,\"name\":\"n\"}}"},
    };
    for (const Case& c : cases)
    {
        UserCustomEvent custom("n");
        // Both events are built for each row and one of them is used. The receipt text is empty in
        // all rows; kind 2 adds a signature and sets the flag that goes out as "iap_service", and
        // the signature alone is enough for a "receipt" object to appear.
        TransactionEvent transaction("gem", "EUR", "", c.kind == 2 ? "sig" : "", 77, c.kind == 2, 0.99);
        // The cast on one branch gives the conditional a common type. The two classes are
        // siblings, so without it the expression would not compile; with it both branches refer to
        // the event itself and nothing is copied.
        BaseAnalyticsEvent& event = c.kind == 0 ? static_cast<BaseAnalyticsEvent&>(custom) : transaction;
        event.m_Timestamp = 5;
        event.m_TimeSinceStart = c.sinceStart;
        std::string type;
        EXPECT_EQ(Json(event, c.version, c.prefix, &type), c.json) << c.what;
        EXPECT_EQ(type, c.type) << c.what;
    }
    // The flag comes with the event type: it is set even when the texts are blank or one letter
    // and the amounts are zero.
    EXPECT_EQ(TransactionEvent("p", "c", "", "", 0, false, 0.0).m_Flags, kEventFlagCloseContainer);
}

TEST(AnalyticsEventJson, ASuppliedParameterObjectBecomesTheEventsMembers)
{
    JSONWrite params;
    params.TransferString(core::string("x"), "api_name");
    // An event built from a parameter object without a parameter name puts the object's members
    // straight into "msg", ahead of "ts", instead of under a key of their own. The name is
    // assigned afterwards because this constructor takes just the object, and it ends up in the
    // type and not as a member.
    BaseAnalyticsEventWithParam event(params);
    event.m_Name = "apiUsage";
    event.m_Timestamp = 3;
    EXPECT_TRUE(event.HasParam("api_name"));
    EXPECT_EQ(Json(event, 1, "analytics"),
              "{\"type\":\"analytics.apiUsage.v1\",\"msg\":{\"api_name\":\"x\",\"ts\":3}}");
    // Without a parameter name the creator's object is copied, not emptied.
    EXPECT_TRUE(event.HasParam("api_name"));
}
TEST(AnalyticsEventJson, TheLimitEventsNameTheLimitedEventAndTheWindow)
{
    const core::string name("analytics.level.v1");
    struct Case
    {
        const char* what;
        BaseAnalyticsEvent* event;
        const char* json;
    };
    EventLimitReachedEvent reached(100, 1000, 3599000, name, false);
    // The last argument chooses between the eventLimit and customLimit type names. An empty event
    // name leaves out the "name" member.
    EventLimitReachedEvent customReached(5, 1, 3599999, core::string(), true);
    EventLimitResumedEvent resumed(2, name, false);
    EventLimitResumedEvent customResumed(7, name, true);
    XRDeviceInfoEvent xr;
    // The rows point at the local events above, so those must outlive the loop. None of them sets
    // a timestamp: "ts" is written even when it is 0, unlike "t_since_start".
    const Case cases[] = {
        {"reached", &reached,
         "{\"type\":\"analytics.eventLimitReached.v1\",\"msg\":{\"ts\":0,\"limit\":100,"
         "\"time_remaining_in_msec\":1000,\"limit_reached_in_msec\":3599000,\"name\":\"analytics.level.v1\"}}"},
        {"custom reached without a name", &customReached,
         "{\"type\":\"analytics.customLimitReached.v1\",\"msg\":{\"ts\":0,\"limit\":5,"
         "\"time_remaining_in_msec\":1,\"limit_reached_in_msec\":3599999}}"},
        {"resumed", &resumed,
         "{\"type\":\"analytics.eventLimitResumed.v1\",\"msg\":{\"ts\":0,\"dropped_events\":2,"
         "\"name\":\"analytics.level.v1\"}}"},
        {"custom resumed", &customResumed,
         "{\"type\":\"analytics.customLimitResumed.v1\",\"msg\":{\"ts\":0,\"dropped_events\":7,"
         "\"name\":\"analytics.level.v1\"}}"},
        {"XR device without a device", &xr, "{\"type\":\"analytics.xrDeviceInfo.v1\",\"msg\":{\"ts\":0}}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Json(*c.event, 1, "analytics"), c.json) << c.what;
    EXPECT_EQ(xr.m_Flags, kEventFlagSaveContainer);
}
} // namespace
} // namespace AnalyticsEventJsonTests
