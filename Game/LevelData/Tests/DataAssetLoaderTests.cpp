// The data asset loader in a scene: an asset of the data collection reaches the callback once with its
// bytes between two timing lines; a missing asset reaches it once with null after one error; and the
// data file paths.
#include "Game/LevelData/DataAssetLoader.h"
#include "Game/Tests/LogCounting.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/Export/AsyncOperationHooks.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Mono/TextAsset.h"
#include "Runtime/PreloadManager/ScriptLoadingHooks.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace DataAssetLoaderTests
{
using Brenvik::DataAssetLoader;

class DataAssetLoaderTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        InstallScriptLoadingHooks();
        m_Text = Object::Produce<TextAsset>();
        m_Text->SetName("level_a.bytes");
        m_Text->SetScript(core::string("\x01\x02\x03", 3));
        m_Resources = Object::Produce<ResourceManager>();
        SetManagerInContext(kResourceManagerSlot, m_Resources);
        m_Resources->AddContainerEntry(core::string("data/level_a.bytes"), PPtr<Object>(m_Text->GetInstanceID()));
        // The asset source is found from the loader's own object.
        Ref<QuarnEngine::GameObject> loader = Make("loader");
        loader->AddComponent<Brenvik::AssetSource>();
        m_Loader = loader->AddComponent<DataAssetLoader>();
        for (int i = 0; i < 3; ++i)
            RunFrame();
        m_Log.Clear();
    }
    void TearDown() override
    {
        SetAsyncOperationHooks(nullptr);
        SetManagerInContext(kResourceManagerSlot, nullptr);
        DestroySingleObject(m_Resources);
        DestroySingleObject(m_Text);
        SimulationSceneFixture::TearDown();
    }
    // Loads the name and runs frames until the callback ran (at most 200); the calls' byte counts (-1: null).
    std::vector<int> Load(const char* name)
    {
        std::vector<int> calls;
        m_Loader->LoadBytes(System::String::FromUtf8(name), Brenvik::BytesCallback::FromLambda([&calls](Ref<System::Array<uint8_t>> bytes) {
                                calls.push_back(bytes.IsNull() ? -1 : bytes->Length());
                            }));
        for (int frame = 0; frame < 200 && calls.empty(); ++frame)
            RunFrame();
        for (int frame = 0; frame < 3; ++frame)
            RunFrame();
        return calls;
    }

    TextAsset* m_Text = nullptr;
    ResourceManager* m_Resources = nullptr;
    Ref<DataAssetLoader> m_Loader;
};

TEST_F(DataAssetLoaderTest, AnAssetArrivesOnceWithItsBytesBetweenTwoTimingLines)
{
    EXPECT_EQ(Load("a"), std::vector<int>{3});
    std::vector<std::string> lines;
    for (const CapturedLogEntry& entry : m_Log.GetEntries())
        if (entry.type == LogType::Log)
            lines.push_back(entry.message.c_str());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("requesting \"level_a.bytes\" from \"data\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("\"level_a.bytes\" from \"data\" arrived"), std::string::npos) << lines[1];
    const double requested = std::stod(lines[0].substr(lines[0].find(':') + 1));
    const double arrived = std::stod(lines[1].substr(lines[1].find(':') + 1));
    EXPECT_LE(requested, arrived);
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 0);
}

TEST_F(DataAssetLoaderTest, AMissingAssetArrivesOnceAsNullAfterOneError)
{
    EXPECT_EQ(Load("missing"), std::vector<int>{-1});
    EXPECT_EQ(CountOf(m_Log, LogType::Error), 1);
    EXPECT_EQ(CountOf(m_Log, LogType::Exception), 0);
}

TEST_F(DataAssetLoaderTest, PersistentFilePathTakesANullNameAsEmpty)
{
    ApplicationFolderPaths paths;
    paths.documentsPath = "/tmp/brenvik-documents";
    SetApplicationFolders(paths);
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(System::String::FromUtf8("save"))->ToUtf8(), "/tmp/brenvik-documents/save.bytes");
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(System::String::FromUtf8(""))->ToUtf8(), "/tmp/brenvik-documents/.bytes");
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(Ref<System::String>())->ToUtf8(), "/tmp/brenvik-documents/.bytes");
    ResetApplicationFolders();
    EXPECT_EQ(DataAssetLoader::DataFolderPath()->ToUtf8(), QuarnEngine::Application::get_dataPath()->ToUtf8() + "/Data");
}
} // namespace DataAssetLoaderTests
} // namespace GameTests
