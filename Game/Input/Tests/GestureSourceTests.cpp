// The gesture source: the kit's press and drag recognizers reach its press, drag and drag-end events,
// and the pointer input controller's primary taps its tap event.
#include "Game/Input/GestureSource.h"
#include "Game/Tests/PointerSceneFixture.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "StandIns/GestureKit/DragRecognizer.h"
#include "StandIns/GestureKit/PressRecognizer.h"

namespace GameTests
{
using QuarnEngine::Vector2;
using QuarnEngine::Vector3;
using GestureSourceTest = SimulationSceneFixture;

// Samples and times go straight into each recognizer's Step, so the test sets the gesture timing
// itself.
TEST_F(GestureSourceTest, KitRecognizersRaiseDragDragEndAndPress)
{
    Ref<QuarnEngine::GameObject> host = Make("gestures");
    // The host stays inactive while its components are added and wired, so the source is first
    // enabled with both recognizer fields already set.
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
    // The finger moves from x 100 to 120, giving a delta of 20 reported at 120; the step with no
    // samples then lifts it and ends the drag.
    drag->Step(&down, 1, 0.0f);
    drag->Step(&moved, 1, 0.1f);
    drag->Step(nullptr, 0, 0.2f);
    press->Step(&down, 1, 0.0f);
    // The finger is still down at the same point one second later, so the press is heard without a
    // release.
    press->Step(&down, 1, 1.0f);
    const std::vector<std::string> expected{"drag 20 at 120", "end 4", "press 4"};
    EXPECT_EQ(heard, expected);

    host->SetActive(false);
    // The recognizer is stepped by hand although its host is inactive, so an event could still
    // reach a subscription the source had kept.
    drag->Step(&down, 1, 2.0f);
    drag->Step(&moved, 1, 2.1f);
    EXPECT_EQ(heard.size(), expected.size()) << "a disabled source hears nothing";
}
} // namespace GameTests

namespace GameTests
{
namespace
{
// Supplies the pointer scene's Build, Play and m_Controller to the tap test.
class GestureSourceTapTest : public PointerSceneFixture
{
};
} // namespace

TEST_F(GestureSourceTapTest, APointerTapFromATouchScriptRaisesTheTapAtItsReleasePoint)
{
    Build(false);
    Ref<Brenvik::GestureSource> source = Make("gestures")->AddComponent<Brenvik::GestureSource>();
    // The source was added to a live object before it had a controller; switching it off and on
    // again lets enabling run with pointerInput set.
    source->set_enabled(false);
    source->pointerInput = m_Controller;
    source->set_enabled(true);
    std::vector<std::string> heard;
    source->add_Tapped(Brenvik::GestureSource::TapCallback::FromLambda([&](bool handled, QuarnEngine::Vector3 at) {
        heard.push_back(std::string(handled ? "handled " : "tap ") + std::to_string(static_cast<int>(at.x)) + "," +
                        std::to_string(static_cast<int>(at.y)));
    }));
    // The touch starts at x 100 and ends at 130, so the expected 130 tells the release point from
    // the press point.
    Play("0.00 1 0 100 360\n0.04 1 1 130 360\n0.08 1 3 130 360\n");
    EXPECT_EQ(heard, (std::vector<std::string>{"tap 130,360"}));
    source->set_enabled(false);
    Play("0.00 1 0 100 360\n0.08 1 3 100 360\n");
    // The list is not cleared, so the one entry is the earlier tap.
    EXPECT_EQ(heard.size(), 1u) << "a disabled source hears no tap";
}
} // namespace GameTests
