// The bridge's data records: defaults both ways, round trips through JSON, the failure kinds of each
// field kind and of the collections, the error wrapping, and the listener adapters.
#include "Libraries/Diagnostics/NativeBridge/BridgeRecords.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeJsonTestSupport.h"
#include "Libraries/Diagnostics/NativeBridge/Tests/BridgeTestScripts.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace DiagnosticsTests
{
using namespace OstrevanDiagnostics;
using ScriptAPIFixtures::RaisedBy;
using ScriptRuntime::New;
using DataObject = BridgeRecord::DataObject;

namespace
{
Ref<DataObject> DataOf(const std::string& json)
{
    return ScriptRuntime::As<DataObject>(BridgeJson::Read(TextOf(json)));
}

template <class R> std::string DefaultsRead()
{
    return R::FromDictionary(New<DataObject>())->ToJson()->ToUtf8();
}
} // namespace

class BridgeRecordsTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    static void SetUpTestSuite()
    {
        RegisterBridgeTestScriptsOnce();
    }
};

TEST_F(BridgeRecordsTest, AnEmptyDataObjectGivesDefaultsAndADefaultRecordAnEntryPerField)
{
    struct Case
    {
        const char* record;
        std::function<std::string()> read;
        const char* json;
    };
    const Case cases[] = {
        {"TextPair", DefaultsRead<TextPair>, R"({"first":null,"second":null})"},
        {"EntryMapEvent", DefaultsRead<EntryMapEvent>, R"({"head":null,"entries":null,"names":null,"tail":null})"},
        {"ItemListEvent", DefaultsRead<ItemListEvent>, R"({"head":null,"pair":null,"items":null,"tail":null,"flag":false})"},
        {"PairEvent", DefaultsRead<PairEvent>, R"({"head":null,"pair":null,"tail":null})"},
        {"PairRequest", DefaultsRead<PairRequest>, R"({"name":null,"value":null})"},
        {"EntryRecord", DefaultsRead<EntryRecord>,
         R"({"text1":null,"text2":null,"text3":null,"text4":null,"text5":null,"text6":null})"},
        {"ItemRecord", DefaultsRead<ItemRecord>, R"({"name":null,"number1":0,"number2":0,"text1":null,"text2":null})"},
        {"PairItemEvent", DefaultsRead<PairItemEvent>, R"({"head":null,"pair":null,"item":null,"tail":null})"},
        {"BridgeReply", DefaultsRead<BridgeReply>, R"({"head":null})"},
        {"FlagRequest", DefaultsRead<FlagRequest>, R"({"enabled":false})"},
        {"TextRequest", DefaultsRead<TextRequest>, R"({"text1":null})"},
        {"TextListRequest", DefaultsRead<TextListRequest>, R"({"values":null})"},
        {"TextRecord", DefaultsRead<TextRecord>, R"({"text1":null})"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(c.read(), c.json);
    }
    EXPECT_EQ(New<ItemListEvent>()->ToJson()->ToUtf8(), cases[2].json);
    EXPECT_TRUE(ItemListEvent::FromDictionary(nullptr).IsNull());
}

TEST_F(BridgeRecordsTest, FilledRecordsComeBackFromTheirJsonAsTheyWent)
{
    const char* texts[] = {
        R"({"head":"h","pair":{"first":"a","second":"b"},"items":[{"name":"n","number1":-7,"number2":9007199254740993,"text1":"x","text2":null}],"tail":"t","flag":true})",
        R"({"head":null,"entries":{"k1":{"text1":"1","text2":"2","text3":"3","text4":"4","text5":"5","text6":"6"}},"names":["p",null,"q"],"tail":"e"})",
        R"({"head":"h","pair":null,"item":{"name":null,"number1":1,"number2":2,"text1":null,"text2":"u"},"tail":null})",
    };
    EXPECT_EQ(ItemListEvent::FromJson(TextOf(texts[0]))->ToJson()->ToUtf8(), texts[0]);
    EXPECT_EQ(EntryMapEvent::FromJson(TextOf(texts[1]))->ToJson()->ToUtf8(), texts[1]);
    EXPECT_EQ(PairItemEvent::FromJson(TextOf(texts[2]))->ToJson()->ToUtf8(), texts[2]);

    const Ref<ItemListEvent> read = ItemListEvent::FromJson(TextOf(texts[0]));
    EXPECT_EQ(read->get_Pair()->get_Key()->ToUtf8(), "a");
    EXPECT_EQ(read->get_Items()->operator[](0)->get_Number2(), 9007199254740993);
    const Ref<TextPair> pair = New<TextPair>();
    pair->set_First(TextOf("one"));
    EXPECT_EQ(pair->get_First()->ToUtf8(), "one");
}

TEST_F(BridgeRecordsTest, CollectionsOfRecordsReadEveryEntryAndANonObjectAsNull)
{
    const Ref<System::Collections::Generic::Dictionary<System::String, TextPair>> map =
        TextPair::FromDictionaryMap(DataOf(R"({"a":"text","b":{"first":"f"}})"));
    ASSERT_EQ(map->get_Count(), 2);
    EXPECT_TRUE(map->get_Item(TextOf("a")).IsNull());
    EXPECT_EQ(map->get_Item(TextOf("b"))->first->ToUtf8(), "f");

    const Ref<ItemListEvent> absent = ItemListEvent::FromJson(TextOf(R"({"head":"h"})"));
    EXPECT_TRUE(absent->items.IsNull());
    EXPECT_EQ(RaisedBy([] { ItemListEvent::FromJson(TextOf(R"({"items":null})")); }).className, "NullReferenceException");
    const Ref<System::Collections::Generic::List<System::Object>> list = ScriptRuntime::As<System::Collections::Generic::List<System::Object>>(BridgeJson::Read(TextOf(R"([{"name":"a"},7])")));
    const Ref<System::Collections::Generic::List<ItemRecord>> items = ItemRecord::FromList(list);
    ASSERT_EQ(items->Count(), 2);
    EXPECT_TRUE((*items)[1].IsNull());
    EXPECT_EQ(RaisedBy([] { ItemRecord::FromList(nullptr); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { TextPair::FromDictionaryMap(nullptr); }).className, "NullReferenceException");
}

TEST_F(BridgeRecordsTest, EachFailureKindAsTheFieldKindGivesIt)
{
    struct Case
    {
        const char* json;
        std::function<void(Ref<System::String>)> read;
        const char* raised;
    };
    const auto itemList = [](Ref<System::String> text) { ItemListEvent::FromJson(text); };
    const auto item = [](Ref<System::String> text) { ItemRecord::FromJson(text); };
    const auto entryMap = [](Ref<System::String> text) { EntryMapEvent::FromJson(text); };
    const Case cases[] = {
        {"not json", itemList, "NullReferenceException"},
        {"[1]", itemList, "NullReferenceException"},
        {R"({"head":5})", itemList, "InvalidCastException"},
        {R"({"head":true})", itemList, "InvalidCastException"},
        {R"({"tail":[1]})", itemList, "InvalidCastException"},
        {R"({"head":{}})", itemList, "InvalidCastException"},
        {R"({"head":null,"pair":5})", itemList, ""},
        {R"({"flag":null})", itemList, "NullReferenceException"},
        {R"({"flag":1})", itemList, "InvalidCastException"},
        {R"({"items":{}})", itemList, "NullReferenceException"},
        {R"({"number1":1.5})", item, "InvalidCastException"},
        {R"({"number1":"1"})", item, "InvalidCastException"},
        {R"({"number2":null})", item, "NullReferenceException"},
        {R"({"entries":[]})", entryMap, "NullReferenceException"},
        {R"({"entries":null})", entryMap, "NullReferenceException"},
        {R"({"names":null})", entryMap, "ArgumentNullException"},
        {R"({"names":"a"})", entryMap, "InvalidCastException"},
        {R"({"names":["a",2]})", entryMap, "InvalidCastException"},
        {R"({"names":["a",null]})", entryMap, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.json);
        EXPECT_EQ(RaisedBy([&] { c.read(TextOf(c.json)); }).className, c.raised);
    }
    EXPECT_EQ(RaisedBy([] { BridgeReply::FromJson(nullptr); }).className, "NullReferenceException");

    const Ref<ItemListEvent> holed = New<ItemListEvent>();
    holed->items = New<System::Collections::Generic::List<ItemRecord>>();
    holed->items->Add(nullptr);
    EXPECT_EQ(RaisedBy([&] { holed->ToJson(); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { holed->ToDictionary(); }).className, "NullReferenceException");
    const Ref<EntryMapEvent> holedMap = New<EntryMapEvent>();
    holedMap->entries = New<System::Collections::Generic::Dictionary<System::String, EntryRecord>>();
    holedMap->entries->set_Item(TextOf("k"), nullptr);
    EXPECT_EQ(RaisedBy([&] { holedMap->ToJson(); }).className, "NullReferenceException");
}

TEST_F(BridgeRecordsTest, AnErrorReportReadAsJsonIsTheBridgeErrorOverTheReportedOne)
{
    try
    {
        BridgeReply::FromJson(TextOf(R"({"error":"no such level"})"));
        FAIL() << "the error report was read as a reply";
    }
    catch (const ScriptRuntime::ManagedException& e)
    {
        ASSERT_TRUE(e.Is<BridgeException>());
        EXPECT_EQ(e.Get()->GetMessage()->ToUtf8(), "The bridge record could not be read from its JSON text.");
        const Ref<System::Exception> inner = e.Get()->GetInnerException();
        ASSERT_FALSE(inner.IsNull());
        EXPECT_STREQ(inner->GetClass()->GetName(), "BridgeException");
        EXPECT_EQ(inner->GetMessage()->ToUtf8(), "no such level");
    }
}

TEST_F(BridgeRecordsTest, AdaptersPassOnlyResultsToTheirHandler)
{
    const Ref<EventCollector> collector = New<EventCollector>();
    const Ref<PairEventListener> adapter = New<PairEventListener>(PairEventHandler::Bind<&EventCollector::OnPair>(collector.Get()));
    adapter->OnSignal();
    adapter->OnError(New<BridgeException>(TextOf("ignored")));
    EXPECT_EQ(collector->count, 0);
    adapter->OnResult(DataOf(R"({"head":"h"})"));
    EXPECT_EQ(collector->count, 1);
    EXPECT_EQ(collector->lastHead, "h");

    const Ref<ItemListEventListener> unheard = New<ItemListEventListener>(nullptr);
    EXPECT_EQ(RaisedBy([&] { unheard->OnResult(DataOf("{}")); }).className, "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { unheard->OnResult(DataOf(R"({"flag":3})")); }).className, "InvalidCastException");
}
} // namespace DiagnosticsTests
