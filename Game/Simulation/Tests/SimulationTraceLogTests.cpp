// The simulation trace: nothing logged, written or deleted while off; the header's time (0 before the
// first step, one time for one step), the owner and the caller named from the shadow stack; the values
// of every overload; file numbers (two new files in a row skip one); and the clean-up at enable, which
// removes the trace files of the folder and leaves every other file alone.
#include "Game/Simulation/SimulationTraceLog.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Application.h"
#include "StandIns/ScriptRuntime/ShadowStack.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace GameTests
{
namespace SimulationTraceLogTests
{
using Brenvik::SimulationTraceLog;
namespace fs = std::filesystem;

Ref<System::String> Text(const char* text)
{
    return System::String::FromUtf8(text);
}

// Cuts the shared trace buffer into lines. The line end after the last entry does not give an
// extra empty line, and an empty buffer gives an empty list, which the switched-off test relies
// on.
std::vector<std::string> Lines()
{
    std::vector<std::string> lines;
    std::istringstream in(SimulationTraceLog::get_BufferText()->ToUtf8());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Splits one trace line at its tabs. The first three fields are the header: the time, the owner
// with the caller, and the label. The logged values follow from index 3.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> fields;
    std::istringstream in(line);
    for (std::string field; std::getline(in, field, '\t');)
        fields.push_back(field);
    return fields;
}

// A caller that records itself on the shadow stack, as the trace's callers do.
struct TracedCaller
{
    static void Report(SimulationTraceLog& log, Ref<QuarnEngine::Object> owner)
    {
        // Has to stand before the call to Log, because the trace takes the caller's name from the
        // shadow stack, and this line is what puts Report on it.
        SCRIPT_FRAME();
        log.Log(owner, Text("report"), 7);
    }
};

class SimulationTraceLogTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        MakeSimulation();
        m_Folder = fs::path(QuarnEngine::Application::get_persistentDataPath()->ToUtf8()) / "traces";
        // The folder and the trace's buffer both outlive a single test. Removing the folder gives
        // an empty disk state, and starting a new file empties the buffer, so no test sees the
        // lines of the one before.
        fs::remove_all(m_Folder);
        SimulationTraceLog::StartNewFile();
    }
    void TearDown() override
    {
        fs::remove_all(m_Folder);
        SimulationSceneFixture::TearDown();
    }
    // The trace on an object enabled only after loggingEnabled is set, so its enable step sees it.
    Ref<SimulationTraceLog> MakeLog(bool enabled)
    {
        Ref<QuarnEngine::GameObject> go = Make("trace");
        go->SetActive(false);
        Ref<SimulationTraceLog> log = go->AddComponent<SimulationTraceLog>();
        log->loggingEnabled = enabled;
        go->SetActive(true);
        return log;
    }
    // Puts a small file in the trace folder for the clean-up to find or leave alone. It creates
    // the folder first, because SetUp has removed it.
    void Touch(const std::string& name)
    {
        fs::create_directories(m_Folder);
        std::ofstream(m_Folder / name) << "kept";
    }

    fs::path m_Folder;
};

TEST_F(SimulationTraceLogTest, SwitchedOffItAppendsWritesAndDeletesNothing)
{
    // This name is one that enabling would remove if logging were on, so its survival shows that
    // the clean-up depends on the switch too.
    Touch("trace-001.txt");
    Ref<SimulationTraceLog> log = MakeLog(false);
    log->Log(log, Text("a"), 1.0f);
    log->Log(log, Text("b"), true);
    log->WriteFile();
    EXPECT_TRUE(Lines().empty());
    EXPECT_TRUE(fs::exists(m_Folder / "trace-001.txt"));
    EXPECT_FALSE(fs::exists(m_Folder / "trace-000.txt"));
    EXPECT_FALSE(fs::exists(m_Folder / "trace-002.txt"));
}

TEST_F(SimulationTraceLogTest, TheHeaderHoldsTheStepTimeTheOwnerAndTheCaller)
{
    Ref<SimulationTraceLog> log = MakeLog(true);
    Ref<QuarnEngine::GameObject> owner = Make("wheel");
    log->Log(owner, Text("before"), 1);
    // The count is set directly, without running any steps, since the header's time is worked out
    // from it: 3 steps give 0.0600, that is 0.02 for each.
    m_Stepper->set_stepCount(3);
    log->Log(owner, Text("first"), 2);
    // Logs from another method within the same step, so the time must stay the same while the
    // caller's name changes.
    TracedCaller::Report(*log, owner);

    const std::vector<std::string> lines = Lines();
    ASSERT_EQ(lines.size(), 3u);
    const std::vector<std::string> before = Fields(lines[0]);
    const std::vector<std::string> first = Fields(lines[1]);
    const std::vector<std::string> report = Fields(lines[2]);
    EXPECT_EQ(before[0], "0.0000");
    EXPECT_EQ(first[0], "0.0600");
    EXPECT_EQ(report[0], first[0]) << "one step, one time";
    ASSERT_EQ(report.size(), 4u);
    // The owner's object name comes first, then the type with its namespaces joined by dots, then
    // the method, with a colon between the three parts.
    EXPECT_EQ(report[1], "wheel:GameTests.SimulationTraceLogTests.TracedCaller:Report");
    EXPECT_EQ(report[2], "report");
    EXPECT_EQ(report[3], "7");
}

TEST_F(SimulationTraceLogTest, EachOverloadAppendsItsValuesInOrder)
{
    Ref<SimulationTraceLog> log = MakeLog(true);
    const QuarnEngine::Vector2 a{1.5f, -2.0f};
    const QuarnEngine::Vector2 b{0.25f, 3.0f};
    log->Log(log, Text("fv"), 0.5f, b);
    log->Log(log, Text("vv"), a, b);
    // The explicit wrap as an object reference selects the overload that takes any object, and not
    // one for a more specific type.
    log->Log(log, Text("o"), Ref<System::Object>(Text("word")));
    log->Log(log, Text("v"), a);
    log->Log(log, Text("b"), false);
    log->Log(log, Text("f"), 2.0f);
    log->Log(log, Text("i"), -4);
    // Only the values after the header are listed. Vectors are written as x and then y in separate
    // fields, floats with four decimals, integers without any, and a boolean as the capitalised
    // word.
    const std::vector<std::vector<std::string>> expected = {{"0.5000", "0.2500", "3.0000"},
                                                            {"1.5000", "-2.0000", "0.2500", "3.0000"},
                                                            {"word"},
                                                            {"1.5000", "-2.0000"},
                                                            {"False"},
                                                            {"2.0000"},
                                                            {"-4"}};
    const std::vector<std::string> lines = Lines();
    // Stops the test on a wrong count, so the loop below cannot index past the end of the expected
    // rows.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 0; i < lines.size(); ++i)
    {
        const std::vector<std::string> fields = Fields(lines[i]);
        EXPECT_EQ(std::vector<std::string>(fields.begin() + 3, fields.end()), expected[i]) << lines[i];
    }
}

TEST_F(SimulationTraceLogTest, FilesAreNumberedAndEnablingRemovesOnlyTraceFiles)
{
    // Only the first name has the trace form with three digits. The others miss it in one way
    // each: two digits, letters for digits, another name, and an extra ending.
    for (const char* name : {"trace-904.txt", "trace-04.txt", "trace-abc.txt", "notes.txt", "trace-904.txt.bak"})
        Touch(name);
    // A folder whose name fits the form must stay, so the name alone does not decide what is
    // removed.
    fs::create_directories(m_Folder / "trace-905.txt");
    // A link whose name fits is removed itself, but the removal must not follow it to the file it
    // points to.
    fs::create_symlink(m_Folder / "notes.txt", m_Folder / "trace-906.txt");
    Ref<SimulationTraceLog> log = MakeLog(true);
    std::vector<std::string> left;
    for (const fs::directory_entry& entry : fs::directory_iterator(m_Folder))
        left.push_back(entry.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"notes.txt", "trace-04.txt", "trace-904.txt.bak", "trace-905.txt",
                                              "trace-abc.txt"}));
    EXPECT_TRUE(fs::exists(m_Folder / "notes.txt")) << "the link's target survives";

    // The number keeps rising from one new file to the next across tests, so the expected names
    // are worked out from the current value and not written as fixed numbers.
    const int32_t start = SimulationTraceLog::get_FileIndex();
    log->Log(log, Text("kept"), 1);
    log->WriteFile();
    // Two new files in a row move the number on by 2. Nothing is written in between, so the middle
    // number never gets a file: from 7, the files would be 007 and 009.
    SimulationTraceLog::StartNewFile();
    SimulationTraceLog::StartNewFile();
    log->Log(log, Text("later"), 2);
    log->WriteFile();
    EXPECT_EQ(SimulationTraceLog::get_FileIndex(), start + 2);
    char name[32];
    std::snprintf(name, sizeof(name), "trace-%03d.txt", static_cast<int>(start));
    std::ifstream firstFile(m_Folder / name);
    std::string first((std::istreambuf_iterator<char>(firstFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(first.find("kept"), std::string::npos);
    std::snprintf(name, sizeof(name), "trace-%03d.txt", static_cast<int>(start + 1));
    EXPECT_FALSE(fs::exists(m_Folder / name)) << "one number skipped";
    std::snprintf(name, sizeof(name), "trace-%03d.txt", static_cast<int>(start + 2));
    std::ifstream laterFile(m_Folder / name);
    std::string later((std::istreambuf_iterator<char>(laterFile)), std::istreambuf_iterator<char>());
    EXPECT_NE(later.find("later"), std::string::npos);
    EXPECT_EQ(later.find("kept"), std::string::npos) << "a new file starts an empty buffer";
}

TEST_F(SimulationTraceLogTest, FindAncestorWalksUpToTheFirstMatch)
{
    Ref<QuarnEngine::GameObject> root = Make("root");
    Ref<QuarnEngine::GameObject> middle = Make("middle", root);
    Ref<QuarnEngine::GameObject> leaf = Make("leaf", middle);
    auto named = [](const char* name) {
        // Copied into a string that the returned match owns, so the match does not depend on the
        // pointer it was made from.
        std::string wanted = name;
        return Brenvik::GameObjectMatch::FromLambda(
            [wanted](Ref<QuarnEngine::GameObject> go) { return go->get_name()->ToUtf8() == wanted; });
    };
    // The search begins with the object itself, so an object that matches is its own result.
    EXPECT_EQ(SimulationTraceLog::FindAncestor(leaf, named("leaf")).Get(), leaf.Get());
    EXPECT_EQ(SimulationTraceLog::FindAncestor(leaf, named("root")).Get(), root.Get());
    // Children are not looked at: from the middle object only itself and the root are tried, and
    // running out of parents gives an empty reference.
    EXPECT_FALSE(SimulationTraceLog::FindAncestor(middle, named("leaf")));
}
} // namespace SimulationTraceLogTests
} // namespace GameTests
