// The audio controller until the toolkit's mixer exists: it records what was asked, in order, with the
// place of a positioned item.
#include "Libraries/AudioToolkit/AudioController.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"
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
} // namespace AudioToolkitTests
