// The rewarded-video bindings and receiver without a service: the bindings' inert answers; the
// receiver's colon-separated messages by kind and its JSON messages by name, what they raise, and the
// errors that end a malformed message, a message without subscribers included, with nothing raised.
#include "Libraries/Diagnostics/Services/RewardedVideoReceiver.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace DiagnosticsTests::RewardedVideoTestsCpp
{
using namespace OstrevanDiagnostics;
using ScriptAPIFixtures::RaisedBy;

namespace
{
// The handlers below are plain functions that capture nothing, so they share this transcript: one
// entry per event heard, in order.
std::vector<std::string> g_Videos; // main thread

std::string VideoShown(System::String* text)
{
    // A null text is written as a word, which keeps it apart from an empty one in the transcript.
    return text == nullptr ? "null" : text->ToUtf8();
}
void OnNotice1(System::String* text)
{
    g_Videos.push_back("notice1 " + VideoShown(text));
}
void OnNotice2(System::String* text)
{
    g_Videos.push_back("notice2 " + VideoShown(text));
}
void OnFinished(System::String* placement, AdResultEventArgs* result)
{
    // std::to_string prints six decimals, so 2.5 seconds appears as "2.500000" in the expected
    // entries.
    g_Videos.push_back("finished " + VideoShown(placement) + " flag " + (result->get_Flag() ? "1" : "0") +
                       " completed " + (result->get_Completed() ? "1" : "0") + " seconds " +
                       std::to_string(result->get_Seconds()));
}
void OnAvailability(System::String* placement, bool available)
{
    g_Videos.push_back("availability " + VideoShown(placement) + (available ? " 1" : " 0"));
}
void OnSignal()
{
    g_Videos.push_back("signal");
}
void OnPair1(System::String* a, System::String* b)
{
    g_Videos.push_back("pair1 " + VideoShown(a) + " " + VideoShown(b));
}
void OnPair2(System::String* a, System::String* b)
{
    g_Videos.push_back("pair2 " + VideoShown(a) + " " + VideoShown(b));
}

Ref<System::String> VideoText(const char* text)
{
    return text == nullptr ? Ref<System::String>() : System::String::FromUtf8(text);
}

// Gives each event a handler that writes its own leading word, so a message routed to the wrong
// event shows up as a different entry.
void SubscribeReceiver()
{
    RewardedVideoReceiver::add_textNotice1(VideoTextHandler::Static<&OnNotice1>());
    RewardedVideoReceiver::add_textNotice2(VideoTextHandler::Static<&OnNotice2>());
    RewardedVideoReceiver::add_videoFinished(VideoFinishedHandler::Static<&OnFinished>());
    RewardedVideoReceiver::add_availabilityChanged(VideoAvailabilityHandler::Static<&OnAvailability>());
    RewardedVideoReceiver::add_emptySignal(VideoSignalHandler::Static<&OnSignal>());
    RewardedVideoReceiver::add_pairNotice1(VideoPairHandler::Static<&OnPair1>());
    RewardedVideoReceiver::add_pairNotice2(VideoPairHandler::Static<&OnPair2>());
}

// The events and lastResult are static and outlive a test; a handler left subscribed would add
// entries to the next one, and the test without subscribers would fail.
void ClearReceiver()
{
    RewardedVideoReceiver::textNotice1 = nullptr;
    RewardedVideoReceiver::textNotice2 = nullptr;
    RewardedVideoReceiver::videoFinished = nullptr;
    RewardedVideoReceiver::availabilityChanged = nullptr;
    RewardedVideoReceiver::emptySignal = nullptr;
    RewardedVideoReceiver::pairNotice1 = nullptr;
    RewardedVideoReceiver::pairNotice2 = nullptr;
    RewardedVideoReceiver::lastResult = nullptr;
}
} // namespace

class RewardedVideoTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    RewardedVideoTest() : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.Diagnostics.dll"}) {}
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        ClearReceiver();
        g_Videos.clear();
    }
    void TearDown() override
    {
        ClearReceiver();
        // Only the tests that call CreateReceiver leave this object behind, hence the check. It
        // goes before the next test, which finds its receiver by the same name.
        if (const Ref<QuarnEngine::GameObject> receiver =
                QuarnEngine::GameObject::Find(VideoText(RewardedVideoReceiver::kObjectName)))
            QuarnEngine::Object::DestroyImmediate(Ref<QuarnEngine::Object>(receiver.Get()));
        ScriptAPIFixture::TearDown();
    }
    int Errors() const
    {
        int count = 0;
        // Counts error and exception entries alone; warnings and plain messages do not change the
        // result.
        for (const ::CapturedLogEntry& entry : m_Log.GetEntries())
            count += entry.type == ::LogType::Error || entry.type == ::LogType::Exception ? 1 : 0;
        return count;
    }
};

TEST_F(RewardedVideoTest, ColonMessagesRaiseTheirEventsByKind)
{
    SubscribeReceiver();
    struct Case
    {
        const char* kind;
        const char* payload;
        std::vector<std::string> heard;
    };
    // "yes:level3:true:2500" splits into flag, placement, completed and milliseconds, and 2500
    // becomes 2.5 seconds. The " FALSE " row shows that spaces and letter case do not matter for
    // completed. A surplus field after the availability placement is ignored, the notice "a:b" is
    // passed on whole and not split, a signal fires on "yes" but not on "no", and an unknown kind
    // raises nothing.
    const Case cases[] = {
        {RewardedVideoReceiver::kFinishedKind,
         "yes:level3:true:2500",
         {"finished level3 flag 1 completed 1 seconds 2.500000"}},
        {RewardedVideoReceiver::kFinishedKind, "no:p: FALSE :0", {"finished p flag 0 completed 0 seconds 0.000000"}},
        {RewardedVideoReceiver::kAvailabilityKind, "no:level3", {"availability level3 0"}},
        {RewardedVideoReceiver::kAvailabilityKind, "yes:level3:extra", {"availability level3 1"}},
        {RewardedVideoReceiver::kNoticeKind, "a:b", {"notice1 a:b"}},
        {RewardedVideoReceiver::kLoadedKind, "level3", {"notice2 level3"}},
        {RewardedVideoReceiver::kSignalKind, "yes", {"signal"}},
        {RewardedVideoReceiver::kSignalKind, "no", {}},
        {"unknown", "yes:level3:true:2500", {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.kind) + " " + c.payload);
        // Cleared for each row, so the comparison covers everything that row raised, extra events
        // included.
        g_Videos.clear();
        RewardedVideoReceiver::HandleNativeCallback(VideoText(c.kind), VideoText(c.payload));
        EXPECT_EQ(g_Videos, c.heard);
    }
}

// A malformed message raises to its caller before any event goes out, so subscribers never see
// half-read values.
TEST_F(RewardedVideoTest, MalformedColonMessagesRaiseIndexAndFormatErrors)
{
    SubscribeReceiver();
    struct Case
    {
        const char* kind;
        const char* payload;
        const char* raised;
        bool resultStored;
    };
    // With "yes:level3:true" there is no fourth field to read, "maybe" is no boolean and "lots" is
    // no number. In all three finished rows lastResult is set although the message fails, so it
    // may hold an incomplete record; the availability message stores none.
    const Case cases[] = {
        {RewardedVideoReceiver::kFinishedKind, "yes:level3:true", "IndexOutOfRangeException", true},
        {RewardedVideoReceiver::kFinishedKind, "yes:level3:maybe:2500", "FormatException", true},
        {RewardedVideoReceiver::kFinishedKind, "yes:level3:true:lots", "FormatException", true},
        {RewardedVideoReceiver::kAvailabilityKind, "yes", "IndexOutOfRangeException", false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        g_Videos.clear();
        // Reset for each row, so a record found afterwards comes from this message and not from
        // the row before.
        RewardedVideoReceiver::lastResult = nullptr;
        EXPECT_EQ(
            RaisedBy([&] { RewardedVideoReceiver::HandleNativeCallback(VideoText(c.kind), VideoText(c.payload)); })
                .className,
            c.raised);
        EXPECT_TRUE(g_Videos.empty());
        EXPECT_EQ(!RewardedVideoReceiver::lastResult.IsNull(), c.resultStored);
    }
    // The record already filled in as far as the failure.
    RewardedVideoReceiver::HandleNativeCallback(VideoText(RewardedVideoReceiver::kFinishedKind),
                                                VideoText("yes:p:true:1"));
    // The last field is in milliseconds: 1 becomes 0.001 seconds. A well-formed message leaves its
    // record in lastResult as well.
    EXPECT_DOUBLE_EQ(RewardedVideoReceiver::lastResult->seconds, 0.001);
}

TEST_F(RewardedVideoTest, JsonMessagesByNameRaiseTheirEvents)
{
    // Creates the game object that the lookup by name then finds. The receiver's methods are
    // called directly here, without the message queue.
    RewardedVideoReceiver::CreateReceiver();
    const Ref<QuarnEngine::GameObject> owner =
        QuarnEngine::GameObject::Find(VideoText(RewardedVideoReceiver::kObjectName));
    ASSERT_TRUE(owner);
    const Ref<RewardedVideoReceiver> receiver = owner->GetComponent<RewardedVideoReceiver>();
    ASSERT_TRUE(receiver);
    SubscribeReceiver();
    // The JSON readers are lenient about types: " True " with spaces and "false" in quotes count
    // as booleans, and the number 5 is passed on as the text "5". Seconds are taken as they are,
    // so "1.5" stays 1.5 and is not divided by 1000 as in the colon messages.
    receiver->OnAvailabilityChanged(VideoText(R"({"placement":"p","available":" True "})"));
    receiver->OnPairNotice1(VideoText(R"({"placement":"p","reward":"coins"})"));
    receiver->OnPairNotice2(VideoText(R"({"placement":"p","error":5})"));
    receiver->OnVideoFinished(VideoText(R"({"placement":"p","flag":"false","completed":true,"seconds":"1.5"})"));
    receiver->OnTextNotice1(VideoText("t1"));
    receiver->OnTextNotice2(VideoText("t2"));
    // The signal carries no text, so the argument leaves no trace; the inert message after it adds
    // no entry at all.
    receiver->OnEmptySignal(VideoText("ignored"));
    receiver->OnInertMessage(VideoText("x"));
    // One transcript for all the calls above, so it checks their order and that each raised
    // exactly one event, the inert one excepted.
    EXPECT_EQ(g_Videos, (std::vector<std::string>{"availability p 1", "pair1 p coins", "pair2 p 5",
                                                  "finished p flag 0 completed 1 seconds 1.500000", "notice1 t1",
                                                  "notice2 t2", "signal"}));
    EXPECT_TRUE(RewardedVideoReceiver::lastResult.IsNull()); // the JSON finish is not kept
    // The boolean reader ignores letter case when called on its own, too.
    EXPECT_TRUE(RewardedVideoReceiver::GetJsonBool(VideoText(R"({"k":"FALSE"})"), VideoText("k")) == false);
}

TEST_F(RewardedVideoTest, BadJsonMessagesFailWithNothingRaised)
{
    RewardedVideoReceiver::CreateReceiver();
    const Ref<RewardedVideoReceiver> receiver =
        QuarnEngine::GameObject::Find(VideoText(RewardedVideoReceiver::kObjectName))
            ->GetComponent<RewardedVideoReceiver>();
    SubscribeReceiver();
    struct Case
    {
        const char* payload;
        const char* raised;
    };
    // Each way of failing has its own error: text that is not JSON ends in a null reference, an
    // array in a failed cast, a missing key in KeyNotFoundException. A key that is present with
    // the value null counts as a null reference, not as missing. "yes" is refused here, although
    // the colon messages use that very word for true.
    const Case cases[] = {
        {"not json", "NullReferenceException"},
        {"[1]", "InvalidCastException"},
        {R"({"placement":"p"})", "KeyNotFoundException"},
        {R"({"available":true})", "KeyNotFoundException"},
        {R"({"placement":"p","available":null})", "NullReferenceException"},
        {R"({"placement":"p","available":"yes"})", "FormatException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.payload);
        EXPECT_EQ(RaisedBy([&] { receiver->OnAvailabilityChanged(VideoText(c.payload)); }).className, c.raised);
    }
    // Placement and flag are present but completed and seconds are not; the event still does not
    // go out with the part that could be read.
    EXPECT_EQ(RaisedBy([&] { receiver->OnVideoFinished(VideoText(R"({"placement":"p","flag":true})")); }).className,
              "KeyNotFoundException");
    // Checked once at the end, since nothing clears the transcript in between: an event raised by
    // any of the messages would still be in it.
    EXPECT_TRUE(g_Videos.empty());
}

// An event nobody subscribed to is null, and raising it fails. How that failure surfaces depends
// on the route: a direct call passes it to the caller, while delivery by name turns it into a log
// entry.
TEST_F(RewardedVideoTest, AMessageWithoutSubscribersEndsInTheLoggedErrorDeliveredByName)
{
    RewardedVideoReceiver::CreateReceiver();
    EXPECT_EQ(RaisedBy(
                  [] {
                      RewardedVideoReceiver::HandleNativeCallback(VideoText(RewardedVideoReceiver::kLoadedKind),
                                                                  VideoText("p"));
                  })
                  .className,
              "NullReferenceException");
    // The check is on the difference, so errors logged earlier in the test do not matter.
    const int before = Errors();
    // Posting only queues the message; the receiver's method runs inside DeliverQueuedMessages,
    // which returns normally in spite of the error.
    PostMessageToObject(RewardedVideoReceiver::kObjectName, "OnTextNotice2", "p");
    DeliverQueuedMessages();
    EXPECT_EQ(Errors(), before + 1);
    EXPECT_TRUE(g_Videos.empty());
}

TEST_F(RewardedVideoTest, TheBindingsAnswerFalseOrNothingAndNeverFinishAVideo)
{
    // A new result starts with both flags false and zero seconds, the values a subscriber reads
    // when nothing has been filled in.
    const Ref<AdResultEventArgs> fresh = ScriptRuntime::New<AdResultEventArgs>();
    EXPECT_TRUE(ScriptRuntime::Is<System::EventArgs>(fresh));
    EXPECT_FALSE(fresh->get_Flag());
    EXPECT_FALSE(fresh->get_Completed());
    EXPECT_EQ(fresh->get_Seconds(), 0.0);

    // Subscribed before ShowVideo, so a finish raised by the bindings would appear in the
    // transcript checked below.
    RewardedVideoBindings::add_videoFinished(VideoFinishedHandler::Static<&OnFinished>());
    RewardedVideoBindings::Initialize(VideoText("key"));
    RewardedVideoBindings::ShowVideo(VideoText("level3"));
    // Still false after Initialize was given a key, so callers cannot wait for this to turn true.
    EXPECT_FALSE(RewardedVideoBindings::IsInitialized());
    EXPECT_FALSE(RewardedVideoBindings::IsVideoAvailable(VideoText("level3")));
    EXPECT_FALSE(RewardedVideoBindings::IsShowing());
    EXPECT_EQ(RewardedVideoBindings::GetServiceVersion()->ToUtf8(), "");
    EXPECT_EQ(RewardedVideoBindings::GetDescriptor()->ToUtf8(), RewardedVideoBindings::kDescriptor);
    RewardedVideoBindings::PauseService();
    RewardedVideoBindings::ResumeService();
    EXPECT_TRUE(g_Videos.empty());
    // The handler passed here is a new object made from the same function, and it still removes
    // the earlier one: they match by function, not by identity. The removal also matters for later
    // tests, because ClearReceiver resets the receiver's events and not this one.
    RewardedVideoBindings::remove_videoFinished(VideoFinishedHandler::Static<&OnFinished>());
    EXPECT_TRUE(RewardedVideoBindings::videoFinished.IsNull());
}
} // namespace DiagnosticsTests::RewardedVideoTestsCpp
