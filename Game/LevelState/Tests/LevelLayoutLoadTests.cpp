// Level entries load their layout from the shipped level file once: later requests reuse it, the layout
// hash is the same for the same file, bytes that do not decode leave no layout and call nobody back; and
// the entry views show only playable entries.
#include "Game/LevelCatalog/EntryViews/EntryFilter.h"
#include "Game/LevelCatalog/EntryViews/EntryView.h"
#include "Game/LevelCatalog/LevelEntry.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelCatalog/SideEntry.h"
#include "Game/LevelData/ModelFileCodec.h"
#include "Game/LevelData/Tests/DataAssetFixture.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/StandardScripts/Codecs/Checksum.h"
#include "Tests/TestFolders.h"

#include <string>

namespace GameTests
{
namespace LevelLayoutLoadTests
{
using namespace Brenvik;
using namespace KolvaneProtocolBuffersModel;

Ref<System::String> S(const char* text)
{
    return System::String::FromUtf8(text);
}

// A packaged level file of a small layout (size 8 by 6).
std::string LevelFileBytes()
{
    Ref<LevelDocumentMessage> layout = ScriptRuntime::New<LevelDocumentMessage>();
    layout->Text = S("small level");
    layout->FirstValue = 8.0f;
    layout->SecondValue = 6.0f;
    Ref<System::Array<uint8_t>> data;
    EXPECT_EQ(ModelFileCodec::Serialize(Ref<System::Object>(layout), Ref<System::Collections::Generic::List<StringStringPair>>(),
                                        ScriptRuntime::Out(data)),
              ModelFileResult::Ok);
    return std::string(reinterpret_cast<const char*>(&(*data)[0]), static_cast<size_t>(data->Length()));
}

class LevelLayoutLoadTest : public DataAssetFixture
{
public:
    void SetUp() override
    {
        DataAssetFixture::SetUp();
        // Inactive: it never writes, but its path is the test's own.
        m_Save = AddInactiveSaveGameStore(Make("save game store"), m_Folder / "unused.save");
        LevelProgressStore::set_Instance(ScriptRuntime::New<LevelProgressStore>(m_Save));
    }
    void TearDown() override
    {
        LevelProgressStore::set_Instance(Ref<LevelProgressStore>());
        DataAssetFixture::TearDown();
    }
    const ScopedTestFolder m_Folder{"level-layout-load"};
    static Ref<LevelEntry> Level(const char* id)
    {
        return ScriptRuntime::New<LevelEntry>(S(id), Ref<System::Object>(), Ref<System::Object>(),
                                              Ref<System::Collections::Generic::List<CatalogEntry>>(), 1, 1, 0);
    }
    // Loads the entry's layout and runs frames until the callback ran (or long enough); the callback's calls.
    int Load(const Ref<LevelEntry>& entry)
    {
        int calls = 0;
        entry->LoadLayout(System::Action<>::FromLambda([&calls] { ++calls; }));
        RunUntil([&calls] { return calls > 0; });
        return calls;
    }
    int CountLines(const char* text)
    {
        int count = 0;
        for (const std::string& line : LogLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Ref<SaveGameStore> m_Save;
};

TEST_F(LevelLayoutLoadTest, ALoadedLayoutIsReusedWithoutASecondRequest)
{
    AddAsset("one", LevelFileBytes());
    Ref<LevelEntry> entry = Level("one");
    EXPECT_EQ(Load(entry), 1);
    ASSERT_FALSE(entry->get_Layout().IsNull());
    EXPECT_EQ(entry->HalfSize().x, 4.0f);
    EXPECT_EQ(entry->HalfSize().y, 3.0f);
    EXPECT_EQ(Load(entry), 1);
    EXPECT_EQ(CountLines("requesting"), 1) << "one request to the loader";
    EXPECT_EQ(CountLines("already loaded"), 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(LevelLayoutLoadTest, TheLayoutHashIsTheSameForTheSameFile)
{
    AddAsset("one", LevelFileBytes());
    AddAsset("two", LevelFileBytes());
    Ref<LevelEntry> one = Level("one"), two = Level("two");
    EXPECT_EQ(Load(one), 1);
    EXPECT_EQ(Load(two), 1);
    Ref<System::Array<uint8_t>> packaged;
    ASSERT_EQ(ModelFileCodec::Serialize(Ref<System::Object>(one->get_Layout()), Ref<System::Collections::Generic::List<StringStringPair>>(),
                                        ScriptRuntime::Out(packaged)),
              ModelFileResult::Ok);
    EXPECT_EQ(one->get_LayoutHash(), Ostrevan::Checksum::Hash32(packaged));
    EXPECT_EQ(one->get_LayoutHash(), two->get_LayoutHash());
    EXPECT_NE(one->get_LayoutHash(), -1);
}

TEST_F(LevelLayoutLoadTest, UndecodableOrMissingBytesLeaveNoLayoutAndCallNobodyBack)
{
    AddAsset("broken", "not a level file");
    struct Case
    {
        const char* id;
        int errors;
    };
    // The codec names what is wrong with the bytes and the entry which layout failed; the missing asset's
    // one error is the loader's.
    const Case cases[] = {{"broken", 2}, {"missing", 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        m_Log.Clear();
        Ref<LevelEntry> entry = Level(c.id);
        EXPECT_EQ(Load(entry), 0);
        EXPECT_TRUE(entry->get_Layout().IsNull());
        EXPECT_EQ(entry->get_LayoutHash(), -1);
        EXPECT_EQ(CountOf(m_Log, LogType::Error), c.errors);
        EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
    }
}

TEST_F(LevelLayoutLoadTest, EntryViewsShowTheirModelAndTheFilterPassesOnlyPlayableEntries)
{
    Ref<QuarnEngine::GameObject> item = Make("item");
    Ref<EntryView> view = item->AddComponent<EntryView>();
    Ref<EntryFilter> filter = item->AddComponent<EntryFilter>();
    Ref<LevelEntry> level = Level("one");
    Ref<SideEntry> side = ScriptRuntime::New<SideEntry>(S("side"), Ref<System::Object>(), Ref<System::Object>(),
                                                        Ref<System::Collections::Generic::List<CatalogEntry>>(), 2, 1);
    view->SetModel(Ref<PlayableEntry>(level));
    EXPECT_EQ(view->get_Model().Get(), level.Get());
    EXPECT_EQ(filter->Filter(Ref<System::Object>(level)).Get(), level.Get());
    EXPECT_TRUE(filter->Filter(Ref<System::Object>(side)).IsNull());
    EXPECT_TRUE(filter->Filter(Ref<System::Object>()).IsNull());
}
} // namespace LevelLayoutLoadTests
} // namespace GameTests
