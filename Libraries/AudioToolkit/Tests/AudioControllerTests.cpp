// The audio controller until the toolkit's mixer exists: it records what was asked, in order, with the
// place of a positioned item.
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptAPI/GameObject.h"

namespace AudioToolkitTests
{
using OstrevanAudio::AudioController;
using QuarnEngine::Vector3;

namespace
{
class AudioControllerTest : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    void TearDown() override
    {
        AudioController::ClearPlayed();
        AudioController::ClearCategories();
        ScriptAPIFixture::TearDown();
    }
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
    ScriptRuntime::Ref<System::Array<System::String>> names = System::Array<System::String>::New(2);
    (*names)[0] = System::String::FromUtf8("music");
    (*names)[1] = System::String::FromUtf8("effects");
    ScriptRuntime::Ref<System::Array<float>> volumes = System::Array<float>::New(2);
    (*volumes)[0] = 0.75f;
    (*volumes)[1] = 0.5f;
    AudioController::SetCategories(names, volumes);
    LogCapture log;
    EXPECT_EQ(AudioController::GetCategoryVolume(System::String::FromUtf8("music")), 0.75f);
    AudioController::SetCategoryVolume(System::String::FromUtf8("effects"), 0.25f);
    EXPECT_EQ(AudioController::GetCategoryVolume(System::String::FromUtf8("effects")), 0.25f);
    EXPECT_TRUE(log.GetEntries().empty());

    AudioController::SetCategoryVolume(System::String::FromUtf8("voices"), 0.5f);
    EXPECT_EQ(AudioController::GetCategoryVolume(System::String::FromUtf8("voices")), 0.0f);
    ASSERT_EQ(log.GetEntries().size(), 2u);
    for (const CapturedLogEntry& entry : log.GetEntries())
        EXPECT_EQ(entry.type, LogType::Warning);
    AudioController::ClearCategories();
    EXPECT_EQ(AudioController::GetCategoryVolume(System::String::FromUtf8("music")), 0.0f) << "no scene data, no categories";
}
} // namespace AudioToolkitTests
