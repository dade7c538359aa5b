// The gesture source: the kit's press and drag recognizers reach its press, drag and drag-end events.
#include "Game/Input/GestureSource.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

namespace GameTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using GestureSourceTest = SimulationSceneFixture;

TEST_F(GestureSourceTest, KitRecognizersRaiseDragDragEndAndPress)
{
    Ref<QuarnEngine::GameObject> host = Make("gestures");
    host->SetActive(false);
    Ref<GestureKit::DragRecognizer> drag = host->AddComponent<GestureKit::DragRecognizer>();
    Ref<GestureKit::PressRecognizer> press = host->AddComponent<GestureKit::PressRecognizer>();
    Ref<Brenvik::GestureSource> source = host->AddComponent<Brenvik::GestureSource>();
    source->dragRecognizer = drag;
    source->pressRecognizer = press;
    host->SetActive(true);

    std::vector<std::string> heard;
    source->add_Dragged(Brenvik::GestureSource::DragCallback::FromLambda([&](float dx, float dy, Vector3 at) {
        heard.push_back("drag " + std::to_string(static_cast<int>(dx)) + " at " + std::to_string(static_cast<int>(at.x)));
    }));
    source->add_DragEnded(Brenvik::GestureSource::DragEndCallback::FromLambda(
        [&](int32_t state, Vector3) { heard.push_back("end " + std::to_string(state)); }));
    source->add_Pressed(Brenvik::GestureSource::PressCallback::FromLambda(
        [&](int32_t state, Ref<System::String>, Vector3) { heard.push_back("press " + std::to_string(state)); }));

    const GestureKit::FingerSample down{0, Vector2{100, 100}};
    const GestureKit::FingerSample moved{0, Vector2{120, 100}};
    drag->Step(&down, 1, 0.0f);
    drag->Step(&moved, 1, 0.1f);
    drag->Step(nullptr, 0, 0.2f);
    press->Step(&down, 1, 0.0f);
    press->Step(&down, 1, 1.0f);
    const std::vector<std::string> expected{"drag 20 at 120", "end 4", "press 4"};
    EXPECT_EQ(heard, expected);

    host->SetActive(false);
    drag->Step(&down, 1, 2.0f);
    drag->Step(&moved, 1, 2.1f);
    EXPECT_EQ(heard.size(), expected.size()) << "a disabled source hears nothing";
}
} // namespace GameTests
