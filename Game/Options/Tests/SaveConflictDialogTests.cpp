// The save conflict dialog over a synchronised file system whose pending conflict the test sets: empty
// versions and labels without a conflict or a trailer, the local and cloud copies with their device and
// time, the choice buttons' two-second lock on scaled time, and the reload handler's overlay and restart.
#include "Game/Options/SaveConflict/ConflictFirstVersionView.h"
#include "Game/Options/SaveConflict/ConflictSecondVersionView.h"
#include "Game/Options/SaveConflict/ConflictVersionView.h"
#include "Game/Options/SaveConflict/ReloadHandler.h"
#include "Game/Options/SaveConflict/SaveDeviceLabel.h"
#include "Game/Options/SaveConflict/SaveTimeLabel.h"
#include "Game/Options/SaveConflict/VersionChoiceButton.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Time.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/Text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace GameTests
{
namespace SaveConflictDialogTests
{
using namespace OstrevanFiles;
using Brenvik::ConflictVersionView;

// A null device leaves the trailer unset and the year unused, which gives a version with data but
// neither device nor time. The three bytes of data keep it apart from the empty version a view
// returns without a conflict.
Ref<SaveContainer> Version(const char* device, int32_t year)
{
    Ref<SaveContainer> version = ScriptRuntime::New<SaveContainer>();
    version->Data = System::Array<uint8_t>::New(3);
    if (device != nullptr)
    {
        version->Trailer = ScriptRuntime::New<SaveTrailer>();
        version->Trailer->DeviceName = System::String::FromUtf8(device);
        // The timestamp is a value inside the trailer, so its constructor is run in place. It
        // becomes 4 March of the given year, 05:06:07 UTC.
        version->Trailer->Timestamp.Ctor(year, 3, 4, 5, 6, 7, System::DateTimeKind::Utc);
    }
    return version;
}

// Builds one dialog with the file system on its root and both version views below it. Tests steer
// it through m_Sync->PendingConflict and then call Refresh, because the views are told of a change
// by hand.
class SaveConflictDialogTest : public SimulationSceneFixture
{
public:
    void SetUp() override
    {
        SimulationSceneFixture::SetUp();
        m_Dialog = Make("dialog");
        // The dialog stays inactive while it is put together, so syncEnabled is already false and
        // the labels already have their parents when activation starts the components.
        m_Dialog->SetActive(false);
        m_Sync = m_Dialog->AddComponent<CloudSyncedFileSystem>();
        m_Sync->syncEnabled = false;
        m_First = Label<Brenvik::ConflictFirstVersionView>("first");
        m_Second = Label<Brenvik::ConflictSecondVersionView>("second");
        m_Dialog->SetActive(true);
        Settle();
    }
    void TearDown() override
    {
        // The time scale is global and one test sets it to zero. Resetting it here also covers a
        // test that stops early at a failed ASSERT, so the next test does not start with frozen
        // time.
        QuarnEngine::Time::set_timeScale(1.0f);
        SimulationSceneFixture::TearDown();
    }
    // A view with a device label and a time label on objects below it.
    template <class T> Ref<T> Label(const char* name)
    {
        Ref<QuarnEngine::GameObject> go = Make(name, m_Dialog);
        Ref<T> view = go->AddComponent<T>();
        Ref<QuarnEngine::GameObject> device = Make("device", go);
        // The order of these calls fixes the indices used by Shown: the first view gets 0 for the
        // device and 1 for the time, the second view 2 and 3.
        m_Texts.push_back(device->AddComponent<QuarnEngine::UI::Text>());
        device->AddComponent<Brenvik::SaveDeviceLabel>();
        Ref<QuarnEngine::GameObject> time = Make("time", go);
        m_Texts.push_back(time->AddComponent<QuarnEngine::UI::Text>());
        time->AddComponent<Brenvik::SaveTimeLabel>();
        return view;
    }
    void Settle(int frames = 4)
    {
        for (int frame = 0; frame < frames; ++frame)
            RunFrame();
    }
    // A null text reads as an empty string, so a label that was never written and one that was
    // cleared compare alike.
    std::string Shown(size_t index) { return m_Texts[index]->get_text() ? m_Texts[index]->get_text()->ToUtf8() : ""; }
    void Refresh()
    {
        m_First->NotifyChanged();
        m_Second->NotifyChanged();
        Settle();
    }

    Ref<QuarnEngine::GameObject> m_Dialog;
    Ref<CloudSyncedFileSystem> m_Sync;
    Ref<ConflictVersionView> m_First;
    Ref<ConflictVersionView> m_Second;
    std::vector<Ref<QuarnEngine::UI::Text>> m_Texts;
};

TEST_F(SaveConflictDialogTest, TheViewsShowTheConflictsCopiesAndEmptyVersionsWithoutOne)
{
    for (const Ref<ConflictVersionView>& view : {m_First, m_Second})
    {
        // The test never assigns sync, so this shows that each view found the file system on the
        // dialog by itself.
        ASSERT_EQ(view->sync.Get(), m_Sync.Get());
        Ref<SaveContainer> empty = view->get_Value();
        // Without a conflict the value is still a container, not null. Its data may be null or
        // have length zero; both count as empty.
        ASSERT_TRUE(empty);
        EXPECT_FALSE(empty->Trailer);
        EXPECT_TRUE(!empty->Data || empty->Data->Length() == 0);
    }
    Refresh();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(Shown(i), "") << i;

    Ref<SaveContainer> local = Version("phone", 2026);
    Ref<SaveContainer> cloud = Version(nullptr, 0);
    m_Sync->PendingConflict = ScriptRuntime::New<SaveConflict>(local, cloud);
    Refresh();
    // Compared by identity: the views must hand out the conflict's own containers, local in the
    // first view and cloud in the second, not copies.
    EXPECT_EQ(m_First->get_Value().Get(), local.Get());
    EXPECT_EQ(m_Second->get_Value().Get(), cloud.Get());
    EXPECT_EQ(Shown(0), "phone");
    EXPECT_EQ(Shown(1), Brenvik::SaveTimeLabel::FormatTime(local->Trailer->Timestamp)->ToUtf8());
    // The line above takes its expectation from the formatter itself, so a formatter that returned
    // nothing would pass it. The fixed year prefix rules that out.
    EXPECT_EQ(Shown(1).substr(0, 5), "2026-");
    EXPECT_EQ(Shown(2), "") << "a version without a trailer";
    EXPECT_EQ(Shown(3), "");
}

TEST_F(SaveConflictDialogTest, AChoiceButtonIsLockedForTwoScaledSecondsThenWritesItsChoice)
{
    m_Sync->PendingConflict = ScriptRuntime::New<SaveConflict>(Version("a", 2025), Version("b", 2025));
    Ref<QuarnEngine::GameObject> go = Make("keep local", m_Dialog);
    // Inactive until choice is set, so the button does not start up with the default choice.
    go->SetActive(false);
    go->AddComponent<QuarnEngine::UI::Button>();
    Ref<Brenvik::VersionChoiceButton> keep = go->AddComponent<Brenvik::VersionChoiceButton>();
    keep->choice = 1;
    go->SetActive(true);
    // Three frames let the component find its button but use up only 0.06 of the two seconds, at
    // 0.02 seconds a frame.
    Settle(3);
    ASSERT_TRUE(keep->button);
    EXPECT_FALSE(keep->button->get_interactable());
    keep->button->Press();
    EXPECT_EQ(m_Sync->PendingConflict->Decision, ConflictDecision::None);

    // At scale zero a lock on unscaled time would run out within the 150 frames, so a button that
    // is still locked proves that scaled time is counted.
    QuarnEngine::Time::set_timeScale(0.0f);
    Settle(150); // three seconds of frames, none of game time
    EXPECT_FALSE(keep->button->get_interactable());
    QuarnEngine::Time::set_timeScale(1.0f);
    // 110 frames of 0.02 seconds are 2.2 seconds of game time, just past the lock.
    Settle(110);
    EXPECT_TRUE(keep->button->get_interactable());
    keep->button->Press();
    EXPECT_EQ(m_Sync->PendingConflict->Decision, ConflictDecision::KeepLocal);
}

TEST_F(SaveConflictDialogTest, TeardownRemovesTheOverlayAndRestartsOnlyForModeTwoWithRestart)
{
    Ref<QuarnEngine::GameObject> prefab = Make("overlay prefab");
    Ref<Brenvik::ReloadHandler> handler = Make("reload")->AddComponent<Brenvik::ReloadHandler>();
    handler->overlayPrefab = prefab;
    struct Case
    {
        int32_t mode;
        bool restart;
    };
    // A restart needs mode 2 and the flag together. The cases lack the flag, the mode and both in
    // turn; the overlay has to go in each.
    for (const Case& c : {Case{2, false}, Case{1, true}, Case{0, false}})
    {
        handler->ShowOverlay();
        ASSERT_TRUE(handler->overlay);
        Ref<System::Collections::IEnumerator> routine = handler->Teardown(c.mode, c.restart);
        // The routine is stepped by hand to its end, without frames in between and without regard
        // to what it yields.
        while (routine->MoveNext())
        {
        }
        // The conversion asks whether the object is still alive, so a reference left to a
        // destroyed overlay counts as false just like null.
        EXPECT_FALSE(QuarnEngine::Object::op_Implicit(handler->overlay));
        EXPECT_TRUE(QuarnEngine::Object::op_Implicit(prefab)) << "nothing else is touched";
        EXPECT_EQ(CountLogged("Reload: restarting"), 0);
    }
}
} // namespace SaveConflictDialogTests
} // namespace GameTests

namespace GameTests
{
namespace SaveConflictDialogTests
{
TEST_F(SaveConflictDialogTest, ARestartKeepsOnlyThePersistentRootsObjects)
{
    Ref<QuarnEngine::GameObject> root = Make(Brenvik::ReloadHandler::kPersistentRootName);
    Ref<QuarnEngine::GameObject> kept = Make("kept child", root);
    Ref<QuarnEngine::GameObject> other = Make("other");
    // The handler sits below the persistent root, so it outlives the clean-up that its own routine
    // carries out.
    Ref<Brenvik::ReloadHandler> handler = kept->AddComponent<Brenvik::ReloadHandler>();
    handler->overlayPrefab = Make("overlay prefab", root);
    handler->ShowOverlay();
    Ref<System::Collections::IEnumerator> routine = handler->Teardown(2, true);
    // The test player has no scenes in its build list: the load of scene 0, the last step, fails.
    bool loadFailed = false;
    try
    {
        while (routine->MoveNext())
        {
        }
    }
    catch (const ScriptRuntime::ManagedException&)
    {
        loadFailed = true;
    }
    EXPECT_TRUE(loadFailed);
    // Runs a frame so that deferred destruction is complete before the objects are checked.
    RunFrame();
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(other));
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(m_Dialog));
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(root));
    EXPECT_TRUE(QuarnEngine::Object::op_Implicit(kept));
    EXPECT_EQ(CountLogged("Reload: restarting"), 1);
    EXPECT_EQ(CountLogged("Reload: keeping kept child"), 1);
}
} // namespace SaveConflictDialogTests
} // namespace GameTests
