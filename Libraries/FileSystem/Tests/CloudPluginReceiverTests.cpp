// The receiver of the cloud plugin's messages: its object appears on first use under the name the
// plugin addresses; a posted message reaches it in the next frame's delivery step (never inside the
// post) and becomes its event, decoded; bad texts raise nothing or fail only their own message.
#include "Libraries/FileSystem/Cloud/CloudPluginReceiver.h"
#include "Libraries/FileSystem/Tests/FileSystemFixture.h"
#include "Libraries/StandardScripts/Text/InvariantFormat.h"
#include "Runtime/GameCode/MessagesByName.h"
#include "StandIns/CloudPlugin/CloudPlugin.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace CloudPluginReceiverTests
{
using namespace OstrevanFiles;
using Documents = System::Collections::Generic::List<CloudDocumentInfo>;

// Each handler adds one line, so comparing the whole vector checks content, number and order of
// the events together.
std::vector<std::string> g_Heard;    // main thread
// The references keep the lists alive after the event has returned, when the tests look into them.
std::vector<Ref<Documents>> g_Lists; // the document lists heard, kept for a closer look

// A null list is recorded as a bare "keys:", so it does not crash the handler.
void OnKeys(JsonList* keys)
{
    std::string text = "keys:";
    for (int32_t i = 0; keys != nullptr && i < keys->Count(); ++i)
        text += " " + (*keys)[i]->ToString()->ToUtf8();
    g_Heard.push_back(text);
}

void OnReason(int32_t reason)
{
    g_Heard.push_back("reason: " + std::to_string(reason));
}

void OnIdentity()
{
    g_Heard.push_back("identity");
}

// The event passes a raw pointer, so a reference is taken from it before the handler returns. Null
// is kept as an entry and named in the text, which tells it apart from an empty list.
void OnDocuments(Documents* documents)
{
    g_Lists.push_back(Ref<Documents>::FromObject(documents));
    g_Heard.push_back(documents == nullptr ? "documents: null" : "documents: " + std::to_string(documents->Count()));
}

void OnFetchFailed(System::String* error)
{
    g_Heard.push_back("fetch failed: " + error->ToUtf8());
}

void OnFetched(CloudRecordInfo* record)
{
    g_Heard.push_back("fetched: " + record->recordId->ToUtf8() + " " + record->title->ToUtf8());
}

class CloudPluginReceiverTest : public FileSystemTests::FileSystemFixture
{
protected:
    // Subscribes to six events. Those of the saving calls are left without a handler on purpose of
    // the case that expects silence from them.
    void SetUp() override
    {
        FileSystemFixture::SetUp();
        g_Heard.clear();
        g_Lists.clear();
        CloudPluginReceiver::add_KeyValueStoreChanged(KeysChangedHandler::Static<&OnKeys>());
        CloudPluginReceiver::add_KeyValueStoreChangeReason(ChangeReasonHandler::Static<&OnReason>());
        CloudPluginReceiver::add_IdentityChanged(CloudNoticeHandler::Static<&OnIdentity>());
        CloudPluginReceiver::add_DocumentStoreUpdated(DocumentsUpdatedHandler::Static<&OnDocuments>());
        CloudPluginReceiver::add_FetchRecordFailed(CloudErrorHandler::Static<&OnFetchFailed>());
        CloudPluginReceiver::add_FetchRecordSucceeded(RecordFetchedHandler::Static<&OnFetched>());
    }
    // The kept lists are released before the base class takes the fixture down, so the global
    // holds no script object beyond it.
    void TearDown() override
    {
        g_Lists.clear();
        FileSystemFixture::TearDown();
    }
    // Takes the same way as the plugin: the receiver is addressed by its object's name and the
    // method by its text.
    static void Post(const char* method, const char* text) { PostMessageToObject(kCloudPluginReceiverObject, method, text); }
};

TEST_F(CloudPluginReceiverTest, APostedMessageArrivesInTheNextFramesDeliveryStepNotInsideThePost)
{
    Ref<QuarnEngine::GameObject> receiver = CloudPluginReceiver::get_ReceiverObject();
    ASSERT_TRUE(receiver);
    EXPECT_EQ(receiver->get_name()->ToUtf8(), "iCloudManager");
    ASSERT_TRUE(receiver->GetComponent<CloudPluginReceiver>());

    // Checked in two steps: right after the post nothing is heard and one message is queued; after
    // one frame the event has been raised and the queue is empty.
    PostCloudIdentityChanged();
    EXPECT_TRUE(g_Heard.empty());
    EXPECT_EQ(GetQueuedMessageCount(), 1u);
    RunFrame();
    EXPECT_EQ(g_Heard, std::vector<std::string>{"identity"});
    EXPECT_EQ(GetQueuedMessageCount(), 0u);
    // Nothing in the log mentions SendMessage, so the delivery found both the object and its
    // method without complaint.
    EXPECT_EQ(CountLogged("SendMessage"), 0);
}

TEST_F(CloudPluginReceiverTest, MessagesBecomeTheirEventsWithDecodedPayloads)
{
    struct Case
    {
        const char* method;
        const char* text;
        std::vector<std::string> heard;
    };
    // A reason is trimmed and must be a whole 32-bit number: " -1 " gives -1, while 4294967296,
    // which is 2 to the power 32 and would wrap to 0 if cut down, raises nothing.
    const Case cases[] = {
        {"keyValueStoreDidChange", "[\"volume\",\"name\"]", {"keys: volume name"}},
        {"keyValueStoreChangeReason", "2", {"reason: 2"}},
        {"keyValueStoreChangeReason", " -1 ", {"reason: -1"}},
        {"keyValueStoreChangeReason", "2.5", {}},        // not an integer: no event
        {"keyValueStoreChangeReason", "4294967296", {}}, // past 32 bits
        {"ubiquityIdentityDidChange", "ignored", {"identity"}},
        {"documentStoreUpdated", "[]", {"documents: 0"}},
        {"cloudKitFetchRecordFailed", "offline", {"fetch failed: offline"}},
        {"cloudKitFetchRecordSucceeded", "{\"recordType\":\"Save\",\"recordId\":\"r7\",\"title\":\"Slot\",\"fileUrl\":\"f\"}",
         {"fetched: r7 Slot"}},
        {"cloudKitSaveRecordSucceeded", "", {}}, // no subscribers: nothing
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.method) + " " + c.text);
        // Cleared for each case, and each case gets its own frame, so a message cannot be credited
        // to its neighbour.
        g_Heard.clear();
        Post(c.method, c.text);
        RunFrame();
        EXPECT_EQ(g_Heard, c.heard);
    }
    // The loop does not clear the lists, so the last one is from the "[]" case. It must be a real,
    // empty list and not null.
    ASSERT_FALSE(g_Lists.empty());
    ASSERT_TRUE(g_Lists.back());
    EXPECT_EQ(g_Lists.back()->Count(), 0);
    // Malformed reasons and events without subscribers pass without an error in the log.
    EXPECT_EQ(CountErrors(), 0);
}

TEST_F(CloudPluginReceiverTest, DocumentListsFillTheirRecordsAndANonDictionaryFailsOnlyItsMessage)
{
    Post("documentStoreUpdated",
         "[{\"filename\":\"a.sav\",\"isDownloaded\":true,\"contentChangedDate\":1614927849.5,"
         "\"downloadStatus\":\"current\",\"path\":\"/c/a.sav\"},{\"filename\":\"b.sav\",\"isDownloaded\":\"False\"}]");
    // The first entry is valid, yet the number after it drops the whole message: subscribers get a
    // full list or none, not the part read so far.
    Post("documentStoreUpdated", "[{\"filename\":\"c.sav\"}, 5]");
    Post("documentStoreUpdated", "[null]");
    // This text is not valid JSON, but it ends the same way as an entry that is no dictionary.
    Post("documentStoreUpdated", "[{\"broken\"}]");
    Post("ubiquityIdentityDidChange", "");
    // All five messages are delivered in this one frame. The identity event comes last, which
    // shows that three failures before it do not stop the queue.
    RunFrame();
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"documents: 2", "identity"}));
    // One exception for each of the three bad messages.
    EXPECT_EQ(CountLogged("InvalidCastException"), 3);
    ASSERT_EQ(g_Lists.size(), 1u);
    const Documents& documents = *g_Lists[0].Get();
    const CloudDocumentInfo& a = *documents[0].Get();
    EXPECT_EQ(a.FileName->ToUtf8(), "a.sav");
    EXPECT_TRUE(a.IsDownloaded);
    EXPECT_EQ(a.ContentChanged.get_Kind(), System::DateTimeKind::Utc);
    // The date arrives as seconds since 1970 in UTC. 1614927849.5 is 25449.5 seconds into 5 March
    // 2021, which gives 07:04:09 and, from the fraction, 500 milliseconds.
    EXPECT_EQ(Ostrevan::InvariantFormat::FormatTimestamp(a.ContentChanged)->ToUtf8(), "2021-03-05 07:04:09Z");
    EXPECT_EQ(a.ContentChanged.get_Millisecond(), 500);
    EXPECT_EQ(a.DownloadStatus->ToUtf8(), "current");
    EXPECT_EQ(a.Path->ToUtf8(), "/c/a.sav");
    const CloudDocumentInfo& b = *documents[1].Get();
    // The flag came as the text "False" here and as a JSON boolean in the first record.
    EXPECT_FALSE(b.IsDownloaded);
    EXPECT_TRUE(b.Path.IsNull()); // missing keys keep their defaults
    EXPECT_EQ(b.ContentChanged.get_Ticks(), 0);
}

// The fake plugin's own messages: the cloud folder's listing, the key-value changes and the record
// database's failures.
TEST_F(CloudPluginReceiverTest, TheFakePluginsNoticesReachTheSubscribers)
{
    SetCloudPluginSettings(SignedIn());
    // The file lies in the folder the signed-in settings name, so the fake's listing finds it and
    // reports one document.
    m_Folder->Write("Cloud/Documents/remote.sav", "theirs");
    PostCloudDocumentStoreUpdated();
    // One call posts two messages, the changed keys and then the reason.
    PostCloudKeyValueStoreChanged({"volume"}, 1);
    CloudPluginFetchRecord("Save", "r1");
    RunFrame();
    // The events follow the order of the posts. The fetch fails although the account is signed in,
    // since the fake has no record database.
    EXPECT_EQ(g_Heard, (std::vector<std::string>{"documents: 1", "keys: volume", "reason: 1",
                                                 "fetch failed: No record database is available on this device."}));
    ASSERT_EQ(g_Lists.size(), 1u);
    // The listing gives the full path, not just the file name.
    EXPECT_EQ((*g_Lists[0])[0]->Path->ToUtf8(), CloudFolder() + "/remote.sav");
    EXPECT_TRUE((*g_Lists[0])[0]->IsDownloaded);
}

TEST_F(CloudPluginReceiverTest, RemovedSubscribersHearNothingMore)
{
    // The handler is built anew here, and removal still works because it compares equal to the one
    // SetUp added for the same function.
    CloudPluginReceiver::remove_IdentityChanged(CloudNoticeHandler::Static<&OnIdentity>());
    PostCloudIdentityChanged();
    RunFrame();
    EXPECT_TRUE(g_Heard.empty());
}
} // namespace CloudPluginReceiverTests
