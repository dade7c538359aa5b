// The Flurry module with a recording implementation: the component's console echo, its session on a
// platform without a key, the engine messages it forwards, and the back end's mapping of every report
// once initialised directly (buckets for amounts, one progression event, two error ids, the item texts
// of a sale); without an implementation the tracker finds the back end inactive and never starts it.
#include "Libraries/StandardScripts/Utilities/LogMessageHook.h"
#include "Libraries/Tracking/Flurry/Flurry.h"
#include "Libraries/Tracking/Flurry/FlurryTracker.h"
#include "Libraries/Tracking/Tests/TrackingFixture.h"
#include "Libraries/Tracking/Tracker/Tracker.h"
#include "Runtime/Export/ScriptPlatformOverride.h"

#include <functional>

namespace TrackingTests
{
using Ostrevan::Tracker::Tracker;
using Ostrevan::Tracker::Flurry::Flurry;
using Ostrevan::Tracker::Flurry::FlurryTracker;
using Strings = std::vector<std::string>;

class FlurryTest : public TrackingFixture
{
protected:
    Ref<Flurry> MakeFlurry()
    {
        Ref<Flurry> flurry = Make("Flurry")->AddComponent<Flurry>();
        flurry->iosApiKey = Text("ios key");
        flurry->androidApiKey = Text("android key");
        return flurry;
    }
    // A back end on an object of its own, with a recording implementation, initialised directly.
    Ref<FlurryTracker> MakeBackend()
    {
        Ref<FlurryTracker> backend = Make("Flurry back end")->AddComponent<FlurryTracker>();
        backend->apiKey = Text("key");
        backend->implementation = ScriptRuntime::New<RecordingFlurry>();
        backend->Initialize();
        TakeJournal();
        return backend;
    }
};

TEST_F(FlurryTest, PostEventWithoutImplementationOnlyEchoesToTheConsole)
{
    Ref<Flurry> flurry = MakeFlurry();
    EXPECT_TRUE(flurry->implementation.IsNull()) << "cleared on wake";
    Flurry::PostEvent(Text("opened"), {}, false);
    Flurry::FinishTimedEvent(Text("round"));
    Flurry::PostError(Text("error"), Text("lost"));
    EXPECT_EQ(CountLogged("Flurry event: opened"), 1);
    EXPECT_EQ(CountLogged("Flurry timed event finished: round"), 1);
    EXPECT_TRUE(TakeJournal().empty());

    flurry->implementation = ScriptRuntime::New<RecordingFlurry>();
    flurry->echoToConsole = false;
    Flurry::PostEvent(Text("sent"), {}, true);
    Flurry::FinishTimedEvent(Text("sent"));
    Flurry::PostError(Text("error"), Text("found"));
    EXPECT_EQ(TakeJournal(), (Strings{"flurry event sent null timed", "flurry finish sent", "flurry error error found"}));
    EXPECT_EQ(CountLogged("Flurry event: sent"), 0);
}

TEST_F(FlurryTest, StartSessionOpensWithThePlatformsKeyOnceAndSubscribesOnEveryPlatform)
{
    struct Case
    {
        int32_t platform;
        Strings opened;
    };
    const Case cases[] = {{7, {}}, {8, {"flurry open ios key true"}}, {11, {"flurry open android key true"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.platform);
        SetScriptPlatformForTesting(c.platform);
        Ostrevan::LogMessageHook::ResetForTests();
        Ref<Flurry> flurry = MakeFlurry();
        flurry->StartSession();
        EXPECT_FALSE(flurry->get_SessionStarted()) << "no implementation, no session";
        flurry->implementation = ScriptRuntime::New<RecordingFlurry>();
        flurry->StartSession();
        flurry->BeginSession();
        EXPECT_TRUE(flurry->get_SessionStarted());
        EXPECT_EQ(TakeJournal(), c.opened);
        QuarnEngine::Debug::LogError(Ref<System::Object>(Text("engine failure").Get()));
        const Strings forwarded = TakeJournal();
        ASSERT_EQ(forwarded.size(), 1u);
        EXPECT_EQ(forwarded[0].rfind("flurry error error engine failure\n", 0), 0u) << forwarded[0];
        QuarnEngine::Object::DestroyImmediate(flurry->get_gameObject());
    }
}

TEST_F(FlurryTest, OnlyErrorsAndExceptionsOfTheEngineReachTheService)
{
    Ref<Flurry> flurry = MakeFlurry();
    flurry->implementation = ScriptRuntime::New<RecordingFlurry>();
    Flurry::OnEngineLog(Text("a warning"), Text("trace"), QuarnEngine::LogType::Warning);
    Flurry::OnEngineLog(Text("a log"), Text("trace"), QuarnEngine::LogType::Log);
    Flurry::OnEngineLog(Text("an assert"), Text("trace"), QuarnEngine::LogType::Assert);
    Flurry::OnEngineLog(Text("an error"), Text("at a"), QuarnEngine::LogType::Error);
    Flurry::OnEngineLog(Text("an exception"), Text("at b"), QuarnEngine::LogType::Exception);
    EXPECT_EQ(TakeJournal(), (Strings{"flurry error error an error\nat a", "flurry error critical an exception\nat b"}));
}

TEST_F(FlurryTest, TheBackEndMapsEveryReportOntoItsImplementation)
{
    Ref<FlurryTracker> backend = MakeBackend();
    ASSERT_TRUE(backend->get_IsInitialized());
    Ref<Ostrevan::Tracker::ParameterMap> parameters = ScriptRuntime::New<Ostrevan::Tracker::ParameterMap>();
    parameters->Add(Text("store"), Text("main"));
    struct Case
    {
        const char* what;
        std::function<void()> report;
        Strings sent;
    };
    const Case cases[] = {
        {"small amount", [&] { backend->TrackResourceSource(Text("coins"), Text("chest"), 2.5f); },
         {"flurry event ResourceGained {currency=coins,amount=" +
          Tracker::GetLogBucketLabel(2, 10000000, 30)->ToUtf8() + ",item=chest}"}},
        {"amount above the top", [&] { backend->TrackResourceSink(Text("coins"), Text("shop"), 20000000.0f); },
         {"flurry event ResourceSpent {currency=coins,amount=" +
          Tracker::GetLogBucketLabel(10000000, 10000000, 30)->ToUtf8() + ",item=shop}"}},
        {"failed level", [&] { backend->TrackProgression(ProgressionStatus::Fail, Text("world"), Text("level")); },
         {"flurry event ProgressionFail {part1=world,part2=level}"}},
        {"score", [&] { backend->TrackScore(120, Text("w"), Text("l")); }, {"flurry event Score {score=120,part1=w,part2=l}"}},
        {"event", [&] { backend->TrackEvent(Text("plain")); }, {"flurry event plain null"}},
        {"event with a value", [&] { backend->TrackEvent(Text("timed"), 1.5f); }, {"flurry event timed {value=1.5}"}},
        {"sale", [&] { backend->TrackBusinessEvent(Text("EUR"), 250, Text("gems"), Text("pack"), Text("shop"), parameters); },
         {"flurry event Purchase {itemType=gems,itemId=pack,cartType=shop,store=main}"}},
        {"signed sale",
         [&] { backend->TrackBusinessEvent(Text("EUR"), 250, Text("gems"), Text("pack"), Text("shop"), Text("r"), Text("s"), {}); },
         {"flurry event Purchase {itemType=gems,itemId=pack,cartType=shop}"}},
        {"tracked error", [&] { backend->TrackError(Text("broke"), ErrorSeverity::Warning); }, {"flurry error Warning broke"}},
        {"warning", [&] { backend->ReportError(ErrorSeverity::Warning, Text("w")); }, {}},
        {"error", [&] { backend->ReportError(ErrorSeverity::Error, Text("e")); }, {"flurry error error e"}},
        {"critical", [&] { backend->ReportError(ErrorSeverity::Critical, Text("c")); }, {"flurry error critical c"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        c.report();
        EXPECT_EQ(TakeJournal(), c.sent);
    }
    EXPECT_EQ(CountLogged("itemType: gems"), 2);

    parameters->Add(Text("itemId"), Text("clash"));
    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy(
        [&] { backend->TrackBusinessEvent(Text("EUR"), 1, Text("gems"), Text("pack"), Text("shop"), parameters); });
    EXPECT_EQ(raised.className, "ArgumentException");
    EXPECT_TRUE(TakeJournal().empty());

    backend->Shutdown();
    EXPECT_EQ(TakeJournal(), Strings{"flurry close"});
    EXPECT_TRUE(backend->implementation.IsNull());
}

TEST_F(FlurryTest, WithoutKeyOrImplementationTheBackEndStaysOffAndTheTrackerSkipsIt)
{
    Ref<FlurryTracker> keyless = Make("keyless")->AddComponent<FlurryTracker>();
    keyless->implementation = ScriptRuntime::New<RecordingFlurry>();
    EXPECT_FALSE(keyless->InitializeImpl());
    EXPECT_EQ(CountLogged("FlurryTracker: no API key set"), 1);
    keyless->apiKey = Text("key");
    keyless->implementation = nullptr;
    EXPECT_FALSE(keyless->InitializeImpl());

    m_Log.Clear();
    Ref<QuarnEngine::GameObject> go = Make("Tracker", {}, false);
    go->AddComponent<Tracker>()->initializeOnAwake = true;
    Ref<FlurryTracker> backend = go->AddComponent<FlurryTracker>();
    backend->apiKey = Text("key");
    AddBackend(go, "r");
    go->SetActive(true);
    EXPECT_FALSE(backend->get_IsInitialized());
    EXPECT_EQ(CountLogged("FlurryTracker"), 1) << "logged as inactive, never initialised";
    EXPECT_EQ(CountLogged("is inactive"), 1);
    Tracker::TrackEvent(Text("x"));
    EXPECT_EQ(TakeJournal(), (Strings{"r initialize", "r event x"}));

    const ScriptAPIFixtures::Raised raised = ScriptAPIFixtures::RaisedBy(
        [] { ScriptRuntime::New<Ostrevan::Tracker::Flurry::NullFlurryImplementation>()->CloseSession(); });
    EXPECT_EQ(raised.className, "NotImplementedException");
}
} // namespace TrackingTests
