// The audio controller until the toolkit's mixer exists: it records what was asked, in order, with the
// place of a positioned item; each play's audio object plays until it, or its item, is stopped.
#include "Libraries/AudioToolkit/AudioController.h"
#include "Libraries/AudioToolkit/AudioObject.h"
#include "Libraries/AudioToolkit/Tests/SoundModelBuilder.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/LogSink/LogCapture.h"
#include "ScriptAPI/Core/GameObject.h"

namespace AudioToolkitTests
{
using OstrevanAudio::AudioController;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace
{
class AudioControllerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    AudioControllerTest() : ScriptAPIFixture({"Ostrevan.StandardScripts.dll", "Ostrevan.AudioToolkit.dll"}) {}
    // A stopped audio object's object is destroyed at the end of the frame, through the delayed calls.
    void SetUp() override
    {
        ScriptAPIFixture::SetUp();
        m_Delayed = Object::Produce<DelayedCallManager>();
        m_Delayed->Reset();
        SetManagerInContext(kDelayedCallManagerSlot, m_Delayed);
        m_Delayed->AwakeFromLoad(AwakeFromLoadMode::Default);
    }
    void TearDown() override
    {
        AudioController::ClearPlayed();
        m_Delayed->RunAndClearAll();
        SetManagerInContext(kDelayedCallManagerSlot, nullptr);
        DestroySingleObject(m_Delayed);
        ScriptAPIFixture::TearDown();
    }

    DelayedCallManager* m_Delayed = nullptr;
};

std::string NameAt(int32_t index)
{
    return (*AudioController::get_PlayedItems())[index]->ToUtf8();
}
} // namespace

TEST_F(AudioControllerTest, PlayAndPlayAtRecordTheItemNamesInOrderWhenNothingCanPlay)
{
    ScriptRuntime::Ref<QuarnEngine::GameObject> go =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("speaker"));
    go->get_transform()->set_position(Vector3{1.0f, 2.0f, 3.0f});
    AudioController::Play(System::String::FromUtf8("click"));
    AudioController::PlayAt(System::String::FromUtf8("crack"), go->get_transform(), Vector3{9.0f, 9.0f, 9.0f});
    ASSERT_EQ(AudioController::get_PlayedItems()->Count(), 2);
    EXPECT_EQ(NameAt(0), "click");
    EXPECT_EQ(NameAt(1), "crack");
    EXPECT_EQ(AudioController::get_LastPosition().y, 2.0f) << "attached to the transform";

    AudioController::PlayAt(System::String::FromUtf8("splash"), ScriptRuntime::Ref<QuarnEngine::Transform>(),
                            Vector3{4.0f, 5.0f, 6.0f});
    EXPECT_EQ(AudioController::get_LastPosition().y, 5.0f) << "at the world position without a parent";
    QuarnEngine::Object::DestroyImmediate(go);
}

TEST_F(AudioControllerTest, CategoryVolumesComeFromTheSceneAndUnknownNamesAreWarnedOf)
{
    using namespace AudioToolkitTestSupport;
    Ref<AudioController> controller = MakeController("audio", {Category("music", 0.75f), Category("effects", 0.5f)});
    LogCapture log;
    EXPECT_EQ(AudioController::GetCategoryLevel(System::String::FromUtf8("music")), 0.75f);
    AudioController::SetCategoryLevel(System::String::FromUtf8("effects"), 0.25f);
    EXPECT_EQ(AudioController::GetCategoryLevel(System::String::FromUtf8("effects")), 0.25f);
    EXPECT_TRUE(log.GetEntries().empty());

    AudioController::SetCategoryLevel(System::String::FromUtf8("voices"), 0.5f);
    EXPECT_EQ(AudioController::GetCategoryLevel(System::String::FromUtf8("voices")), 0.0f);
    ASSERT_EQ(log.GetEntries().size(), 2u);
    for (const CapturedLogEntry& entry : log.GetEntries())
        EXPECT_EQ(entry.type, LogType::Warning);
    DestroyController(controller);
    EXPECT_EQ(AudioController::GetCategoryLevel(System::String::FromUtf8("music")), 0.0f) << "no scene data, no categories";
}
TEST_F(AudioControllerTest, AnAudioObjectPlaysUntilItOrItsItemIsStopped)
{
    using OstrevanAudio::AudioObject;
    const ScriptRuntime::Ref<System::String> hum = System::String::FromUtf8("hum");
    const ScriptRuntime::Ref<System::String> beep = System::String::FromUtf8("beep");
    ScriptRuntime::Ref<AudioObject> first = AudioController::Play(hum);
    ScriptRuntime::Ref<AudioObject> second = AudioController::PlayAtPosition(hum, Vector3{1.0f, 2.0f, 0.0f});
    ScriptRuntime::Ref<AudioObject> other = AudioController::Play(beep);
    ASSERT_TRUE(first && second && other);
    EXPECT_EQ(second->get_transform()->get_position().y, 2.0f);
    EXPECT_EQ(AudioController::get_LastPosition().y, 2.0f);
    EXPECT_TRUE(AudioController::IsPlaying(hum));

    first->Stop();
    first->Stop(); // once only
    EXPECT_FALSE(first->IsPlaying());
    EXPECT_TRUE(AudioController::IsPlaying(hum)) << "the second instance";
    AudioController::Stop(hum);
    EXPECT_FALSE(second->IsPlaying());
    EXPECT_FALSE(AudioController::IsPlaying(hum));
    EXPECT_TRUE(other->IsPlaying()) << "another item";
    ASSERT_EQ(AudioController::get_StoppedItems()->Count(), 2);
    EXPECT_EQ((*AudioController::get_StoppedItems())[1]->ToUtf8(), "hum");
    EXPECT_FALSE(AudioController::IsPlaying(System::String::FromUtf8("never")));

    EXPECT_FALSE(AudioController::Play(System::String::FromUtf8(""))) << "an empty name plays nothing";
    EXPECT_FALSE(AudioController::Play(ScriptRuntime::Ref<System::String>()));
}

TEST_F(AudioControllerTest, AnItemPlayedAtATransformGoesWithIt)
{
    ScriptRuntime::Ref<QuarnEngine::GameObject> go =
        ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("speaker"));
    const ScriptRuntime::Ref<System::String> chime = System::String::FromUtf8("chime");
    ScriptRuntime::Ref<OstrevanAudio::AudioObject> played =
        AudioController::PlayAt(chime, go->get_transform(), Vector3{});
    ASSERT_TRUE(played);
    EXPECT_EQ(played->get_transform()->get_parent().Get(), go->get_transform().Get());
    QuarnEngine::Object::DestroyImmediate(go);
    EXPECT_FALSE(QuarnEngine::Object::op_Implicit(played));
    EXPECT_FALSE(AudioController::IsPlaying(chime)) << "gone with its transform";
}
TEST_F(AudioControllerTest, PlayMusicIsRecordedAndReplacesTheMusicTrackPlaying)
{
    const ScriptRuntime::Ref<System::String> theme = System::String::FromUtf8("theme");
    const ScriptRuntime::Ref<System::String> finale = System::String::FromUtf8("finale");
    EXPECT_FALSE(AudioController::get_MusicTrack());
    ScriptRuntime::Ref<OstrevanAudio::AudioObject> first = AudioController::PlayMusic(theme, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(first);
    EXPECT_EQ(AudioController::get_MusicTrack().Get(), first.Get());
    ScriptRuntime::Ref<OstrevanAudio::AudioObject> second = AudioController::PlayMusic(finale, 1.0f, 0.0f, 0.0f);
    ASSERT_TRUE(second);
    EXPECT_FALSE(first->IsPlaying()) << "one music track at a time";
    EXPECT_TRUE(AudioController::IsPlaying(finale));
    EXPECT_EQ(AudioController::get_MusicTrack().Get(), second.Get());
    ASSERT_EQ(AudioController::get_PlayedItems()->Count(), 2);
    EXPECT_EQ(NameAt(0), "theme");
    EXPECT_EQ(NameAt(1), "finale");
    second->Stop();
    EXPECT_FALSE(AudioController::get_MusicTrack()) << "a stopped track is no longer the music";
}
} // namespace AudioToolkitTests
