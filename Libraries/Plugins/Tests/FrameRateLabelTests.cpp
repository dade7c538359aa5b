// The frame rate label under a stepped clock at a steady 60 frames a second: the text changes only when
// a batch of 100 frames completes, each batch writes mean and median 60, and the running averages follow
// their rule (the first batch sets them to 0, the next ones weigh each batch by 1 / n).
#include "Libraries/Plugins/Components/FrameRateLabel.h"
#include "Libraries/Plugins/Tests/SteppedClockFixture.h"
#include "ScriptAPI/Core/GameObject.h"

#include <gtest/gtest.h>

#include <string>

namespace PluginsTests
{
using OstrevanPlugins::FrameRateLabel;
using ScriptRuntime::Ref;

class FrameRateLabelTest : public SteppedClockFixture
{
protected:
    void SetUp() override
    {
        SteppedClockFixture::SetUp();
        m_Owner = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8("label"));
        m_Text = m_Owner->AddComponent<QuarnEngine::UI::Text>();
        m_Text->set_text(System::String::FromUtf8("start"));
        m_Label = m_Owner->AddComponent<FrameRateLabel>();
    }
    void TearDown() override
    {
        QuarnEngine::Object::DestroyImmediate(m_Owner);
        SteppedClockFixture::TearDown();
    }
    std::string Shown() { return m_Text->get_text()->ToUtf8(); }
    // Frames at 60 a second; the text after each.
    std::vector<std::string> Frames(int count)
    {
        std::vector<std::string> shown;
        for (int i = 0; i < count; ++i)
        {
            Step(1.0 / 60.0);
            m_Label->Update();
            shown.push_back(Shown());
        }
        return shown;
    }

    Ref<QuarnEngine::GameObject> m_Owner;
    Ref<QuarnEngine::UI::Text> m_Text;
    Ref<FrameRateLabel> m_Label;
};

TEST_F(FrameRateLabelTest, TheTextChangesOnlyWhenABatchOfAHundredFramesCompletes)
{
    const std::vector<std::string> shown = Frames(300);
    for (int frame = 0; frame < 300; ++frame)
    {
        SCOPED_TRACE(frame);
        const std::string before = frame == 0 ? std::string("start") : shown[frame - 1];
        EXPECT_EQ(shown[frame] != before, (frame + 1) % 100 == 0);
    }
    EXPECT_EQ(shown[99], "60.0 fps mean, 60.0 median (averages 0.0, 0.0)") << "the first batch sets the averages to 0";
    EXPECT_EQ(shown[199], "60.0 fps mean, 60.0 median (averages 30.0, 30.0)");
    EXPECT_EQ(shown[299], "60.0 fps mean, 60.0 median (averages 40.0, 40.0)");
    EXPECT_EQ(m_Label->samples->Count(), 0);
    EXPECT_EQ(m_Label->samples->Capacity(), 100) << "the list keeps its capacity between batches";
}
} // namespace PluginsTests
