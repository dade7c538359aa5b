// The reset-progress button: a touch resets at once; the command confirmation resets after three
// requested commands in a row (a wrong one starts again, held and released phases count for nothing),
// each change notifying at once, the requested command's glyph following in the same frame; the reset
// clears the saved progress, the level selection, and loads the menu scene; an empty candidate list
// raises and resets nothing.
#include "Game/Input/InputReceiver.h"
#include "Game/LevelCatalog/LevelSelection.h"
#include "Game/Options/Glyphs/InputGlyph.h"
#include "Game/Options/Glyphs/InputGlyphEntry.h"
#include "Game/Options/Glyphs/InputGlyphProfile.h"
#include "Game/Options/Glyphs/InputGlyphTable.h"
#include "Game/Options/Glyphs/RequestedCommandGlyphImage.h"
#include "Game/Options/ResetProgressButton.h"
#include "Game/SceneTransitions/SceneLoader.h"
#include "Game/Tests/MenuSceneFixture.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "Libraries/LevelModel/Messages/SaveDataMessages.h"
#include "Libraries/StandardScripts/Utilities/PlatformUtility.h"
#include "Libraries/StandardScripts/Utilities/RandomUtility.h"
#include "ScriptAPI/Core/Sprite.h"
#include "ScriptAPI/Core/Texture2D.h"
#include "ScriptAPI/UI/Image.h"
#include "Tests/TestFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdlib.h>
#include <string>
#include <vector>

namespace GameTests
{
namespace ResetProgressTests
{
using Brenvik::InputAction;
using Brenvik::InputPhase;
using Brenvik::ResetProgressButton;
using QuarnEngine::GameObject;
using Loads = std::vector<std::string>;

// The receivers' pad button 3 raises Submit (8).
constexpr int32_t kSubmitButton = 3;
// Both constants are command numbers that Press casts to InputAction; they need to differ, so that
// one can serve as the wrong command when the other is requested.
constexpr int32_t kSubmit = 8;
constexpr int32_t kOther = 2;

// Each test gets a save store on a file in its own temporary folder, a scene loader and a fixed
// random sequence. A reset is recognised by the saved level count falling from 1 to 0 and by the
// load that follows.
class ResetProgressTest : public MenuSceneFixture
{
public:
    void SetUp() override
    {
        MenuSceneFixture::SetUp();
        std::string folder = TestFolders::TemporaryFolder() + "/reset-progress-XXXXXX";
        // mkdtemp replaces the X characters in place, so it needs the writable buffer, and the
        // real folder name is known only after the call. m_Folder is therefore assigned
        // afterwards.
        ASSERT_NE(mkdtemp(folder.data()), nullptr);
        m_Folder = folder;
        m_Store = AddInactiveSaveGameStore(Make("save game store"), m_Folder + "/progress.sav");
        // The data is loaded while the store is still inactive, so it is there by the time the
        // store wakes.
        ASSERT_TRUE(m_Store->Load());
        m_Store->get_gameObject()->SetActive(true);
        m_Loader = Make("scene loader")->AddComponent<Brenvik::SceneLoader>();
        // A fixed seed makes the draws of requested commands repeat from run to run. TearDown puts
        // a null generator back so that the seeded one does not carry over to other tests.
        Ostrevan::RandomUtility::SetGenerator(ScriptRuntime::New<System::Random>(7));
        // The table's choice is static state; forgetting it here and in TearDown keeps a profile
        // chosen in one test out of the next.
        Brenvik::InputGlyphTable::ForgetChoice();
    }
    void TearDown() override
    {
        Brenvik::InputGlyphTable::ForgetChoice();
        Ostrevan::RandomUtility::SetGenerator(Ref<System::Random>());
        MenuSceneFixture::TearDown();
        // This is static too. Clearing it after the scene is torn down also covers an image set
        // during that teardown; the folder goes last, when the scene no longer needs its file.
        Brenvik::SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
        std::filesystem::remove_all(m_Folder);
    }
    void AddSavedLevel()
    {
        m_Store->get_Data()->Levels->Add(
            ScriptRuntime::New<KolvaneProtocolBuffersModel::LevelProgressMessage>(Text("done")));
    }
    int32_t SavedLevels() { return m_Store->get_Data()->Levels->Count(); }
    // A button under a receiver, its source set as scene data sets it.
    Ref<ResetProgressButton> MakeButton(std::vector<int32_t> candidates = {})
    {
        Ref<GameObject> root = Make("menu");
        m_Receiver = root->AddComponent<Brenvik::InputReceiver>();
        Ref<GameObject> go = Make("reset", root);
        // Inactive until the source and candidates are set, so that the button wakes with them and
        // draws its first command from the intended list.
        go->SetActive(false);
        Ref<ResetProgressButton> button = go->AddComponent<ResetProgressButton>();
        button->inputSource = m_Receiver;
        // An empty argument means the button's own default candidates, not an empty list. A test
        // that wants no candidates has to clear the list itself afterwards.
        if (!candidates.empty())
        {
            button->candidateCommands->Clear();
            for (int32_t command : candidates)
                button->candidateCommands->Add(command);
        }
        go->SetActive(true);
        RunFrames(2);
        // Throws away loads recorded during set-up, so that LoadsAfterDelay reports only what came
        // later.
        TakeLoads();
        return button;
    }
    // Calls the button's handler directly and bypasses the receiver, so a test can send a command
    // in a phase of its choice.
    static void Press(const Ref<ResetProgressButton>& button, int32_t command, InputPhase phase = InputPhase::Pressed)
    {
        button->OnConfirmCommand(0, static_cast<InputAction>(command), phase);
    }
    // The load the reset asked for, after the loader's delay.
    Loads LoadsAfterDelay()
    {
        // The load does not come in the frame of the reset, so reading the list at once would be
        // too early; these frames outlast the loader's delay.
        RunFrames(13);
        return TakeLoads();
    }

    std::string m_Folder;
    Ref<Brenvik::SaveGameStore> m_Store;
    Ref<Brenvik::SceneLoader> m_Loader;
    Ref<Brenvik::InputReceiver> m_Receiver;
};

TEST_F(ResetProgressTest, ThreeRequestedCommandsInARowResetAndLoadTheMenuScene)
{
    Ref<ResetProgressButton> button = MakeButton();
    AddSavedLevel();
    // The requested command is read again before each press, because a right press can lead to a
    // different one being requested.
    for (int i = 0; i < 2; ++i)
        Press(button, button->get_requestedCommand());
    EXPECT_EQ(button->get_progress(), 2);
    EXPECT_EQ(SavedLevels(), 1);
    Press(button, button->get_requestedCommand());
    EXPECT_EQ(SavedLevels(), 0) << "the third resets";
    EXPECT_EQ(button->get_progress(), 3) << "the count is not set back";
    EXPECT_EQ(LoadsAfterDelay(), Loads{"sync Main"});
}

TEST_F(ResetProgressTest, AWrongCommandStartsTheCountAgainAndOtherPhasesCountForNothing)
{
    // With a single candidate the requested command stays 8, so the test knows in advance which
    // press is right: two right presses count to 2, and the wrong one (2) sets the count to 0.
    Ref<ResetProgressButton> button = MakeButton({kSubmit});
    AddSavedLevel();
    Press(button, kSubmit);
    Press(button, kSubmit);
    Press(button, kOther);
    EXPECT_EQ(button->get_progress(), 0);
    for (InputPhase phase : {InputPhase::Held, InputPhase::Released})
    {
        Press(button, kSubmit, phase);
        Press(button, kOther, phase);
    }
    EXPECT_EQ(button->get_progress(), 0) << "held and released are ignored";
    // Takes the count from 0 to 2 again. Had a held or released Submit been counted above, the
    // reset would have come by now and the saved level would be gone.
    Press(button, kSubmit);
    Press(button, kSubmit);
    EXPECT_EQ(SavedLevels(), 1);
    // The third through the receiver: the button listens to its source.
    m_Receiver->HandlePadButton(kSubmitButton, 0, InputPhase::Pressed);
    EXPECT_EQ(SavedLevels(), 0);
    EXPECT_EQ(LoadsAfterDelay(), Loads{"sync Main"});
}

TEST_F(ResetProgressTest, ATouchResetsAtOnceAndClearsTheSelection)
{
    Ref<ResetProgressButton> button = MakeButton();
    MakeLevelState(0);
    RunFrames(3);
    // A selection is made and asserted first, so that the null found after the reset is a change
    // and not the starting state.
    m_LevelSelection->Select(Ref<System::Object>(m_LevelSource->get_CurrentLevel()), 0.0f);
    ASSERT_FALSE(m_LevelSelection->get_Selected().IsNull());
    AddSavedLevel();
    // One right press leaves the count short of three, so the reset that follows is due to the
    // touch alone.
    Press(button, button->get_requestedCommand());
    button->OnClick();
    EXPECT_EQ(SavedLevels(), 0);
    EXPECT_TRUE(m_LevelSelection->get_Selected().IsNull());
    EXPECT_EQ(LoadsAfterDelay(), Loads{"sync Main"});
}

TEST_F(ResetProgressTest, EachChangeNotifiesAndTheRequestedGlyphFollowsInTheSameFrame)
{
    Ref<GameObject> tableGo = Make("glyphs");
    tableGo->SetActive(false);
    Ref<Brenvik::InputGlyphTable> table = tableGo->AddComponent<Brenvik::InputGlyphTable>();
    Ref<Brenvik::InputGlyphProfile> profile = (*table->profiles)[0];
    // The profile is given the platform the test runs on, so that the table finds a match when it
    // is activated below.
    profile->platform = static_cast<int32_t>(Ostrevan::PlatformUtility::CurrentPlatform());
    std::vector<Ref<QuarnEngine::Sprite>> sprites;
    for (const Ref<Brenvik::InputGlyphEntry>& entry : *profile->entries)
    {
        // Each entry has its own sprite, so comparing sprite pointers tells which command's glyph
        // is shown.
        entry->glyph = ScriptRuntime::New<Brenvik::InputGlyph>();
        entry->glyph->sprite = QuarnEngine::Sprite::Create(
            ScriptRuntime::New<QuarnEngine::Texture2D>(4, 4, QuarnEngine::TextureFormat::RGBA32, false),
            QuarnEngine::Rect{0, 0, 4, 4}, QuarnEngine::Vector2{0.5f, 0.5f}, 100.0f);
    }
    tableGo->SetActive(true);
    Ref<ResetProgressButton> button = MakeButton();
    Ref<GameObject> imageGo = Make("requested glyph", button->get_gameObject());
    imageGo->SetActive(false);
    Ref<QuarnEngine::UI::Image> image = imageGo->AddComponent<QuarnEngine::UI::Image>();
    Ref<Brenvik::RequestedCommandGlyphImage> glyph = imageGo->AddComponent<Brenvik::RequestedCommandGlyphImage>();
    glyph->source = button;
    imageGo->SetActive(true);
    RunFrames(2);
    EXPECT_EQ(image->get_sprite().Get(), Brenvik::InputGlyphTable::GetGlyph(button->get_requestedCommand())->sprite.Get());

    int notified = 0;
    button->AddChangeListener(Ostrevan::ChangeCallback::FromLambda([&](Ostrevan::IChangeSource*) { ++notified; }));
    // Picks a command that is certain to be wrong: 8 when 2 is requested, otherwise 2.
    Press(button, button->get_requestedCommand() == kOther ? kSubmit : kOther);
    EXPECT_GE(notified, 1) << "the count set back notifies";
    notified = 0;
    // A draw may return the command already requested, so it is repeated, up to eight times, until
    // the command differs. The counter was set to zero just before, so it holds notifications from
    // these draws only.
    for (int draw = 0; draw < 8; ++draw)
    {
        const int32_t before = button->get_requestedCommand();
        button->PickNextCommand();
        if (button->get_requestedCommand() != before)
            break;
    }
    EXPECT_GE(notified, 1) << "a new requested command notifies";
    // A single frame is allowed between the new command and the comparison; an image that updated
    // a frame late would still show the old sprite.
    RunFrames(1);
    EXPECT_EQ(image->get_sprite().Get(), Brenvik::InputGlyphTable::GetGlyph(button->get_requestedCommand())->sprite.Get())
        << "the glyph follows in the frame of the notification";
}

TEST_F(ResetProgressTest, AnEmptyCandidateListRaisesAndResetsNothing)
{
    Ref<ResetProgressButton> button = MakeButton({kSubmit});
    AddSavedLevel();
    // Emptied after the button has started: 8 was already drawn and stays requested. The press is
    // therefore right and raises the count to 1, and the exception comes from drawing the next
    // command, before any reset.
    button->candidateCommands->Clear();
    EXPECT_EQ(ScriptAPIFixtures::RaisedBy([&] { Press(button, kSubmit); }).className, "InvalidOperationException");
    EXPECT_EQ(button->get_progress(), 1);
    EXPECT_EQ(SavedLevels(), 1);
    EXPECT_TRUE(LoadsAfterDelay().empty());
}
} // namespace ResetProgressTests
} // namespace GameTests
