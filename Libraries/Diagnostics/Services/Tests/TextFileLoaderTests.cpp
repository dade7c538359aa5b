// The text loader's routine (a file read, a missing file, a web address refused, each callback order) and
// the activation switcher's start (off first, then on; an empty off list only switches on).
#include "Libraries/Diagnostics/Components/ActivationSwitcher.h"
#include "Libraries/Diagnostics/Services/TextFileLoader.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/LogSink/LogCapture.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace TextFileLoaderTests
{
using OstrevanDiagnostics::ActivationSwitcher;
using OstrevanDiagnostics::TextFileLoader;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Gives each test a folder of its own under the temporary folder. SetUp runs the base fixture
// first and TearDown runs it last, so the folder is made and removed while the base fixture is
// still set up.
class TextFileLoaderTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void SetUp() override
    {
        ScriptAPIFixtures::ScriptAPIFixture::SetUp();
        m_Folder = TestFolders::MakeFolderIn(TestFolders::TemporaryFolder(), "text-loader");
        // A fatal failure in SetUp makes gtest skip the test body, so no test writes under an
        // empty folder path.
        ASSERT_FALSE(m_Folder.empty());
    }
    void TearDown() override
    {
        std::filesystem::remove_all(m_Folder);
        ScriptAPIFixtures::ScriptAPIFixture::TearDown();
    }
    // The routine run to its end; what the callbacks saw, in order.
    std::vector<std::string> Run(const std::string& path)
    {
        // Both lambdas below hold a reference to this local. That works because the routine is
        // driven to its end before Run returns.
        std::vector<std::string> seen;
        Ref<TextFileLoader::ErrorCallback> onError =
            TextFileLoader::ErrorCallback::FromLambda([&seen] { seen.push_back("error"); });
        Ref<TextFileLoader::LoadedCallback> onLoaded = TextFileLoader::LoadedCallback::FromLambda(
            [&seen](System::String* text) { seen.push_back("loaded:" + text->ToUtf8()); });
        Ref<System::Collections::IEnumerator> routine = TextFileLoader::Load(System::String::FromUtf8(path), onError, onLoaded);
        // The step limit keeps a routine that never finishes from hanging the test. Load has no
        // yield, so its first MoveNext already answers false and the loop body is not entered.
        for (int steps = 0; routine->MoveNext() && steps < 100; ++steps)
        {
        }
        return seen;
    }
    std::string m_Folder;
};

TEST_F(TextFileLoaderTest, AFileIsLoadedAndAFailureRunsTheErrorCallbackThenTheLoadedOneWithAnEmptyText)
{
    const std::string path = m_Folder + "/level.txt";
    // The temporary stream is closed at the end of this statement, so the bytes are on file before
    // Run reads them. Binary mode keeps the line feed as one byte on every platform.
    std::ofstream(path, std::ios::binary) << "\xEF\xBB\xBF" "line 1\nline \xC3\xA9";
    EXPECT_EQ(Run(path), (std::vector<std::string>{"loaded:line 1\nline \xC3\xA9"}));
    EXPECT_EQ(Run(m_Folder + "/missing.txt"), (std::vector<std::string>{"error", "loaded:"}));
    {
        LogCapture capture;
        EXPECT_EQ(Run("https://example.invalid/level.txt"), (std::vector<std::string>{"error", "loaded:"}));
        const std::string console = capture.GetConsoleText().c_str();
        const std::string refused = std::string(TextFileLoader::kWebRefusedText) + "https://example.invalid/level.txt";
        // Finding the text once, and not again from the next position, proves exactly one logged
        // error. The ASSERT between the two searches matters: npos + 1 wraps to 0, which would
        // restart the search from the beginning.
        const size_t first = console.find(refused);
        ASSERT_NE(first, std::string::npos) << console;
        EXPECT_EQ(console.find(refused, first + 1), std::string::npos) << "one logged error";
    }
    Ref<System::Collections::IEnumerator> quiet = TextFileLoader::Load(System::String::FromUtf8(path), nullptr, nullptr);
    EXPECT_FALSE(quiet->MoveNext()) << "no callbacks: nothing to hand over";
    // Both temporaries live until the end of the full expression, so the second encoding cannot
    // reuse the first one's address and the comparison is sound.
    EXPECT_NE(TextFileLoader::Utf8NoBom().Get(), TextFileLoader::Utf8NoBom().Get()) << "a new encoding every call";
}

TEST_F(TextFileLoaderTest, TheSwitcherSwitchesOffThenOn)
{
    const auto make = [](const char* name, bool active)
    {
        Ref<QuarnEngine::GameObject> go = New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
        go->SetActive(active);
        return go;
    };
    // The starting states are the opposite of what a wrong switch would leave: shown must change
    // from off to on, while hidden, which is in neither list, must stay on.
    Ref<QuarnEngine::GameObject> shown = make("shown", false);
    Ref<QuarnEngine::GameObject> hidden = make("hidden", true);
    Ref<QuarnEngine::GameObject> host = make("switcher", true);
    Ref<ActivationSwitcher> switcher = host->AddComponent<ActivationSwitcher>();
    switcher->deactivate = System::Array<QuarnEngine::GameObject>::New(0);
    switcher->activate = System::Array<QuarnEngine::GameObject>::New(1);
    (*switcher->activate)[0] = shown;
    switcher->Start();
    EXPECT_TRUE(shown->get_activeSelf());
    EXPECT_TRUE(hidden->get_activeSelf()) << "an empty off list switches nothing off";

    // Only element 0 is filled, so element 1 stays null. Start switches shown off, then raises at
    // the null element. As shown is also in the on list, finding it still off proves that the
    // second pass did not begin.
    switcher->deactivate = System::Array<QuarnEngine::GameObject>::New(2);
    (*switcher->deactivate)[0] = shown;
    switcher->activate = System::Array<QuarnEngine::GameObject>::New(1);
    (*switcher->activate)[0] = shown;
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { switcher->Start(); }).className, "NullReferenceException");
    EXPECT_FALSE(shown->get_activeSelf()) << "the missing second element stopped the pass before the on list";
    for (const Ref<QuarnEngine::GameObject>& go : {shown, hidden, host})
        QuarnEngine::Object::DestroyImmediate(go);
}
} // namespace TextFileLoaderTests
