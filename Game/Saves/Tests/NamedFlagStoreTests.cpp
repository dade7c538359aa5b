// The named flags over the save image: reads never add, of two flags of one name the first is read and
// written, the developer overlay's checkbox, clicked in real GUI passes, switches a flag that the next save keeps through a restart, and
// a measuring pass advances the cursor by the same rows without drawing, also as the console's draw method.
#include "Game/Saves/NamedFlagStore.h"
#include "Game/Tests/ConsoleDrawPasses.h"
#include "Game/Tests/GUIPasses.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/Diagnostics/DebugGui/DebugGuiScale.h"
#include "ScriptAPI/IMGUI/GUIRecording.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace GameTests
{
namespace NamedFlagStoreTests
{
using namespace KolvaneProtocolBuffersModel;
using Brenvik::NamedFlagStore;
using Brenvik::SaveGameStore;
using OstrevanDiagnostics::DebugGuiLayout;
using QuarnEngine::GUICallKind;
using ScriptRuntime::Ref;
namespace GUIRecording = QuarnEngine::GUIRecording;

Ref<System::String> S(const std::string& text)
{
    return System::String::FromUtf8(text);
}

// Gives each test a running session: a GUI host, a loaded save store and a flag store that has
// reported ready. StartSession puts new objects into m_Store and m_Flags, so a list or reference
// taken from them before a restart belongs to the old session.
class NamedFlagStoreTest : public SaveStoreFixture
{
public:
    void SetUp() override
    {
        SaveStoreFixture::SetUp();
        GUIPasses::EnsureModule();
        GUIPasses::Reset();
        // The GUI host is made outside StartSession and EndSession does not destroy it, so one
        // host serves the sessions before and after a restart.
        Make("gui")->AddComponent<GUIPassHost>();
        StartSession();
    }
    void TearDown() override
    {
        GUIPasses::Reset();
        SaveStoreFixture::TearDown();
    }
    void StartSession()
    {
        m_Store = NewStore();
        Activate(m_Store);
        m_Flags = Make("flags")->AddComponent<NamedFlagStore>();
        // Waits at most five frames and stops as soon as the status is 2.
        for (int frame = 0; frame < 5 && m_Flags->get_Status() != 2; ++frame)
            RunFrame();
        // A failed ASSERT leaves only this function. Called from SetUp it keeps the test body from
        // running, but a test that calls StartSession itself goes on to its next line.
        ASSERT_EQ(m_Flags->get_Status(), 2);
    }
    void EndSession()
    {
        // The quit message writes the last save and turns saving off, so destroying the objects
        // afterwards cannot change the file. The flag store goes first, while the save store it
        // works on still exists.
        m_Store->OnApplicationQuit();
        QuarnEngine::Object::DestroyImmediate(m_Flags->get_gameObject());
        QuarnEngine::Object::DestroyImmediate(m_Store->get_gameObject());
        RunFrame();
    }
    void Append(const char* name, bool value)
    {
        Ref<NamedOptionMessage> flag = ScriptRuntime::New<NamedOptionMessage>();
        flag->Name = S(name);
        flag->Flag = value;
        // Goes past SetFlag, which would write to the existing flag of that name; this is how a
        // test gets two flags of one name.
        m_Store->get_Data()->NamedOptions->Add(flag);
    }
    // The overlay's rows drawn in the GUI passes of one repaint and the input it queued.
    DebugGuiLayout Draw(bool draw, DebugGuiLayout start)
    {
        DebugGuiLayout cursor = start;
        // The call may run once per pass. It begins at start each time, so cursor ends as the
        // result of the last pass and not as a sum over the passes.
        GUIPasses::RunWith([&] { cursor = m_Flags->DrawDebugGui(draw, start); });
        return cursor;
    }
    // Copies the list into plain pairs, so that one comparison checks names, values, order and
    // number, duplicates included.
    std::vector<std::pair<std::string, bool>> Image()
    {
        std::vector<std::pair<std::string, bool>> flags;
        Ref<System::Collections::Generic::List<NamedOptionMessage>> list = m_Store->get_Data()->NamedOptions;
        for (int32_t i = 0; i < list->Count(); ++i)
            flags.emplace_back((*list)[i]->Name->ToUtf8(), (*list)[i]->Flag);
        return flags;
    }

    Ref<SaveGameStore> m_Store;
    Ref<NamedFlagStore> m_Flags;
};

using Flags = std::vector<std::pair<std::string, bool>>;

TEST_F(NamedFlagStoreTest, ReadsNeverAddAndOnlyTheFirstFlagOfANameCounts)
{
    // Compares addresses, not contents: the flag store must work on the very list that is saved,
    // so that a changed flag needs no copying back.
    EXPECT_EQ(m_Flags->Flags.Get(), m_Store->get_Data()->NamedOptions.Get()) << "the save image's own list";
    EXPECT_FALSE(m_Flags->GetFlag(S("unknown")));
    EXPECT_FALSE(m_Flags->HasFlag(S("unknown")));
    EXPECT_EQ(Image(), Flags{}) << "reading an unknown name adds nothing";

    m_Flags->SetFlag(S("seen"), true);
    EXPECT_EQ(Image(), (Flags{{"seen", true}})) << "an unknown name appends exactly one flag";
    EXPECT_TRUE(m_Flags->GetFlag(S("seen")));
    EXPECT_FALSE(m_Flags->HasFlag(S("Seen"))) << "names compare ordinally";

    Append("twice", false);
    Append("twice", true);
    EXPECT_TRUE(m_Flags->HasFlag(S("twice")));
    EXPECT_FALSE(m_Flags->GetFlag(S("twice"))) << "the first of two is read";
    m_Flags->SetFlag(S("twice"), true);
    m_Flags->SetFlag(S("seen"), false);
    // Only the first "twice" went from false to true; the second was true from the start. A write
    // that appended would give a fourth entry.
    EXPECT_EQ(Image(), (Flags{{"seen", false}, {"twice", true}, {"twice", true}})) << "and written, nothing appended";
}

TEST_F(NamedFlagStoreTest, AFlagSwitchedByTheOverlayCheckboxIsKeptThroughARestart)
{
    m_Flags->SetFlag(S("intro done"), false);
    m_Flags->SetFlag(S("hint shown"), true);
    // The click is queued by the checkbox's label before the drawing, which then finds it as
    // input.
    GUIRecording::ClickOnce("intro done");
    const DebugGuiLayout cursor = Draw(true, DebugGuiLayout{5.0f, 10.0f, 400.0f});
    const std::vector<QuarnEngine::GUIDrawCall>& calls = GUIRecording::Calls();
    // One heading and two checkboxes. ASSERT is needed because the next lines index into the
    // calls.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].kind, GUICallKind::Label);
    EXPECT_EQ(calls[0].text, NamedFlagStore::kHeading);
    EXPECT_EQ(calls[1].kind, GUICallKind::Checkbox);
    EXPECT_EQ(calls[1].text, "intro done");
    EXPECT_EQ(calls[2].text, "hint shown");
    const float row = OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight();
    // The heading takes the row at 10, so the first checkbox is one row lower, and after three
    // rows the cursor stands at 10 + 3 * row.
    EXPECT_FLOAT_EQ(calls[1].rect.get_y(), 10.0f + row);
    EXPECT_FLOAT_EQ(cursor.y, 10.0f + 3.0f * row);
    EXPECT_TRUE(m_Flags->GetFlag(S("intro done"))) << "the checkbox's result is stored back";
    EXPECT_TRUE(m_Flags->GetFlag(S("hint shown")));

    ASSERT_TRUE(m_Store->Save());
    EndSession();
    StartSession();
    // Read from the new store, so both the names and the switched value must have come back from
    // the file. "intro done" began as false, so true can only be the clicked value.
    EXPECT_EQ(Image(), (Flags{{"intro done", true}, {"hint shown", true}}));
    EXPECT_TRUE(m_Flags->GetFlag(S("intro done")));
}

TEST_F(NamedFlagStoreTest, MeasuringAdvancesTheSameRowsAndDrawsNothing)
{
    m_Flags->SetFlag(S("a"), true);
    m_Flags->SetFlag(S("b"), false);
    // A click is waiting while the rows are only measured: if measuring ran the checkbox, "b"
    // would become true.
    GUIRecording::ClickOnce("b");
    const DebugGuiLayout measured = Draw(false, DebugGuiLayout{0.0f, 0.0f, 400.0f});
    EXPECT_TRUE(GUIRecording::Calls().empty());
    EXPECT_FALSE(m_Flags->GetFlag(S("b"))) << "no checkbox, no change";
    // The click was not used up by measuring; left in place, it would switch "b" in the drawn pass
    // below.
    GUIRecording::ClearInput();
    const DebugGuiLayout drawn = Draw(true, DebugGuiLayout{0.0f, 0.0f, 400.0f});
    EXPECT_FLOAT_EQ(measured.y, drawn.y);
    EXPECT_FALSE(m_Flags->GetFlag(S("b")));
}
// As the console runs its draw method: measured and drawn in every pass, the click switching once.
TEST_F(NamedFlagStoreTest, AsTheConsolesDrawMethodMeasuringDrawsNothingAndTheCheckboxSwitchesOnce)
{
    m_Flags->SetFlag(S("a"), true);
    m_Flags->SetFlag(S("b"), false);
    ConsoleDrawPasses passes(m_Flags);
    ASSERT_EQ(passes.DrawMethodName(), "DrawConsoleRows");
    const DebugGuiLayout at{5.0f, 10.0f, 400.0f};
    // Both runs name the same checkbox, and only the second, with true as its last argument, may
    // switch it.
    passes.Run(at, "b", false);
    EXPECT_FALSE(m_Flags->GetFlag(S("b"))) << "measuring answers no click";
    passes.Run(at, "b", true);
    // "b" started as false, so a click counted in two passes would switch it back and fail here.
    EXPECT_TRUE(m_Flags->GetFlag(S("b"))) << "switched once";
    // Three rows: the heading, "a" and "b".
    EXPECT_FLOAT_EQ(passes.drawn, 3.0f * OstrevanDiagnostics::DebugGuiScale::get_LargeRowHeight());
    EXPECT_EQ(passes.largestDifference, 0.0f);
    EXPECT_EQ(passes.eventsUsedWhileMeasuring, 0);
    EXPECT_EQ(passes.controlsDrawnWhileMeasuring, 0);
}
} // namespace NamedFlagStoreTests
} // namespace GameTests
