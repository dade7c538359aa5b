// The fake cloud plugin's key-value store file: what it reads from another device's writes (a file
// that is no JSON object gives an empty store and one error), what it writes, and that a store with
// no file keeps nothing.
#include "StandIns/CloudPlugin/CloudKeyValueStore.h"
#include "StandIns/CloudPlugin/CloudPlugin.h"
#include "StandIns/CloudPlugin/CloudPluginSettings.h"

#include "Runtime/LogSink/LogCapture.h"
#include "StandIns/Foundation/Tests/FoundationTestFolder.h"
#include "StandIns/Foundation/Tests/RefusedStoreFiles.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace CloudKeyValueStoreTests
{
int CountErrors(const LogCapture& log)
{
    int errors = 0;
    for (const CapturedLogEntry& entry : log.GetEntries())
        errors += entry.type == LogType::Error ? 1 : 0;
    return errors;
}

TEST(CloudKeyValueStore, ReadsAnEmptyStoreWithOneErrorWhenTheFileIsNoJsonObject)
{
    FoundationTestFolder folder;
    const char* contents[] = {"{\"a\":", "[1,2]", "\"text\"", "{\"a\":1}trailing", "\xFF\xFE{}", ""};
    for (const char* text : contents)
    {
        SCOPED_TRACE(text);
        const std::string path = folder.Write("store.json", text);
        LogCapture log;
        CloudKeyValueStore store;
        store.Open(path);
        EXPECT_TRUE(store.Keys().empty());
        EXPECT_EQ(CountErrors(log), 1);
        ASSERT_FALSE(log.GetEntries().empty());
        EXPECT_NE(std::string(log.GetEntries()[0].message.c_str()).find(path), std::string::npos);
    }
}

// Both are read at start-up on the main thread: a recursive parse of the deep files ended the player at
// every start, and the part of a text before a zero byte was taken for the whole.
TEST(CloudKeyValueStore, RefusesATooDeepTextOrOneWithAZeroByteAndStaysUsableWithTheFileUntouched)
{
    FoundationTestFolder folder;
    for (const RefusedStoreFile& file : RefusedStoreFiles("{\"a\":1}"))
    {
        SCOPED_TRACE(file.name);
        const std::string path = folder.Write("store.json", file.text);
        LogCapture log;
        CloudKeyValueStore store;
        store.Open(path);
        EXPECT_TRUE(store.Keys().empty());
        ExpectRefused(log, path, file);
        store.SetString("after", "kept");
        EXPECT_EQ(store.GetString("after"), "kept");
        EXPECT_FALSE(store.SetDictionary("deep", file.text));
    }
    CloudKeyValueStore store;
    const std::string levels256 = std::string(255, '[') + std::string(255, ']');
    EXPECT_TRUE(store.ReadText("{\"a\":" + levels256 + "}", "at the limit"));
}

TEST(CloudKeyValueStore, KeepsEachKindOfValueAndWritesTheWholeStoreAfterEachChange)
{
    FoundationTestFolder folder;
    const std::string path = folder.Root() + "/store.json";
    CloudKeyValueStore store;
    store.Open(path); // missing: empty, no error
    store.SetString("name", "Ada");
    store.SetInt("count", -3);
    store.SetDouble("volume", 0.25);
    store.SetBool("flag", true);
    EXPECT_TRUE(store.SetDictionary("record", "{\"k\":[1]}"));
    EXPECT_FALSE(store.SetDictionary("list", "[1]"));
    store.SetInt("count", 5); // replaces, keeps one key

    CloudKeyValueStore reread;
    reread.Open(path);
    EXPECT_EQ(reread.Keys(), (std::vector<std::string>{"name", "volume", "flag", "record", "count"}));
    EXPECT_EQ(reread.GetString("name"), "Ada");
    EXPECT_FALSE(reread.GetString("count").has_value());
    EXPECT_EQ(reread.GetInt("count"), 5);
    EXPECT_EQ(reread.GetDouble("volume"), 0.25);
    EXPECT_EQ(reread.GetInt("flag"), 1);
    EXPECT_TRUE(reread.GetBool("flag"));
    EXPECT_EQ(reread.GetDictionary("record"), "{\"k\":[1]}");
    EXPECT_FALSE(reread.GetDictionary("name").has_value());
    reread.Remove("name");
    reread.RemoveAll();
    store.Reload();
    EXPECT_TRUE(store.Keys().empty());
}

TEST(CloudKeyValueStore, SaturatesNumbersTooLargeForAnInteger)
{
    CloudKeyValueStore store;
    ASSERT_TRUE(store.ReadText("{\"big\":1e300,\"small\":-1e300,\"nan\":\"x\",\"frac\":-2.7}", "test"));
    EXPECT_EQ(store.GetInt("big"), 2147483647);
    EXPECT_EQ(store.GetInt("small"), -2147483647 - 1);
    EXPECT_EQ(store.GetInt("nan"), 0);
    EXPECT_EQ(store.GetInt("frac"), -2);
}

// Another device reads and writes the file again and again: a number must come back as the same
// number, so it is read with correct rounding (the text written is the shortest that reads back).
TEST(CloudKeyValueStore, KeepsNumbersExactOverRepeatedReadsAndWrites)
{
    const char* texts[] = {"{\"n\":92236483372506483775806}", "{\"n\":0.1}", "{\"n\":3e050}",
                           "{\"n\":2.2250738585072011e-308}", "{\"n\":123456789012345678901234567890e-10}",
                           "{\"n\":-0e300}", "{\"n\":18446744073709551615}", "{\"n\":-9223372036854775809}"};
    for (const char* text : texts)
    {
        SCOPED_TRACE(text);
        CloudKeyValueStore first;
        ASSERT_TRUE(first.ReadText(text, "first"));
        CloudKeyValueStore second;
        ASSERT_TRUE(second.ReadText(first.WriteText(), "second"));
        EXPECT_EQ(second.WriteText(), first.WriteText());
        EXPECT_EQ(second.GetDouble("n"), first.GetDouble("n"));
    }
}

TEST(CloudPluginSettings, NothingConfiguredKeepsNothingAndOffersNoStore)
{
    ResetCloudPluginSettings();
    CloudPluginSetString("value", "key");
    EXPECT_FALSE(CloudPluginHasKey("key"));
    EXPECT_FALSE(CloudPluginSynchronizeKeyValueStore());
    EXPECT_FALSE(CloudPluginIsDocumentStoreAvailable());
    EXPECT_EQ(CloudPluginGetIdentityToken(), nullptr);
    char* path = CloudPluginGetCloudDocumentsPath();
    EXPECT_STREQ(path, "");
    CloudPluginFreeText(path);
    EXPECT_FALSE(CloudPluginAreCloudCredentialsValid());
    EXPECT_FALSE(CloudPluginSelectDatabase(nullptr, true));
    EXPECT_EQ(TakeCloudPluginCalls().size(), 8u);
}
} // namespace CloudKeyValueStoreTests
