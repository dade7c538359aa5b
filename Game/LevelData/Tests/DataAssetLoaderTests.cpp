// The data asset loader in a scene: an asset of the data collection reaches the callback once with its
// bytes between two timing lines; a missing asset reaches it once with null after one error; and the
// data file paths.
#include "Game/LevelData/Tests/DataAssetFixture.h"
#include "Game/Tests/LogCounting.h"
#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Tests/TestFolders.h"

#include <string>
#include <vector>

namespace GameTests
{
namespace DataAssetLoaderTests
{
using Brenvik::DataAssetLoader;

class DataAssetLoaderTest : public DataAssetFixture
{
public:
    void SetUp() override
    {
        DataAssetFixture::SetUp();
        AddAsset("a", std::string("\x01\x02\x03", 3));
    }
    // Loads the name and runs frames until the callback ran; the calls' byte counts (-1: null).
    std::vector<int> Load(const char* name)
    {
        std::vector<int> calls;
        m_Loader->LoadBytes(System::String::FromUtf8(name), Brenvik::BytesCallback::FromLambda([&calls](Ref<System::Array<uint8_t>> bytes) {
                                calls.push_back(bytes.IsNull() ? -1 : bytes->Length());
                            }));
        RunUntil([&calls] { return !calls.empty(); });
        return calls;
    }
};

TEST_F(DataAssetLoaderTest, AnAssetArrivesOnceWithItsBytesBetweenTwoTimingLines)
{
    EXPECT_EQ(Load("a"), std::vector<int>{3});
    const std::vector<std::string> lines = LogLines();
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
    // The Documents folder is made when first asked for: one of the test's own.
    const ScopedTestFolder folder("brenvik-documents");
    const std::string documents = folder / "Documents";
    ApplicationFolderPaths paths;
    paths.documentsPath = documents.c_str();
    SetApplicationFolders(paths);
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(System::String::FromUtf8("save"))->ToUtf8(),
              documents + "/save.bytes");
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(System::String::FromUtf8(""))->ToUtf8(), documents + "/.bytes");
    EXPECT_EQ(DataAssetLoader::PersistentFilePath(Ref<System::String>())->ToUtf8(), documents + "/.bytes");
    ResetApplicationFolders();
    EXPECT_EQ(DataAssetLoader::DataFolderPath()->ToUtf8(), QuarnEngine::Application::get_dataPath()->ToUtf8() + "/Data");
}
} // namespace DataAssetLoaderTests
} // namespace GameTests
