// Touch through the headless host (the device's default profile): touch scripts played into the shell's
// touch callbacks reach the pointer input controller through the gesture kit, and each gives its events
// in order: taps and the tap distance, double taps, drags and pans, pinches, long and short presses,
// and the finished level state blocking presses.
#include "Game/Tests/PointerSceneFixture.h"

#include <functional>
#include <iterator>

namespace GameTests
{
using QuarnEngine::Vector2;
namespace
{
// Plays finger scripts with the desktop switch off and compares the events that come out, all from
// one table. Each case runs its preparation on the fixture, such as locking the pan or finishing
// the level, and names the kinds of event it compares. Listed kinds without an expected line must
// stay silent, which is how the table tests taps, pans and presses that are held back.
class PointerTouchTest : public PointerSceneFixture
{
public:
    void SetUp() override
    {
        PointerSceneFixture::SetUp();
        Build(false);
    }
};
} // namespace

TEST_F(PointerTouchTest, TouchScriptsGiveTheirEventsInOrderWhenPlayedThroughTheKit)
{
    const std::function<void(PointerSceneFixture&)> nothing;
    // A line gives the time, finger, phase and point; phase 0 is down, 1 a move and 3 up. A
    // release 59 pixels away is still a tap, at 60 it isn't. Two fingers pan by their midpoint:
    // 110 and 210 give 160, 10 more than before. In the pinch the gap grows from 100 to 120 pixels
    // and gives -1, then shrinks to 110 and gives 0.5, so -0.05 a pixel.
    const PointerScriptCase cases[] = {
        {"tap", "0.00 1 0 100 360\n0.10 1 3 100 360\n", nothing, {"pressed", "released", "tapped", "double", "dragged", "panned"},
         {"pressed 0 100,360", "released 0 100,360", "tapped 0 100,360 100,360"}},
        {"release at 59 px", "0.00 1 0 100 360\n0.04 1 1 159 360\n0.08 1 3 159 360\n", nothing,
         {"pressed", "released", "tapped"},
         {"pressed 0 100,360", "released 0 159,360", "tapped 0 100,360 159,360"}},
        {"release at 60 px", "0.00 1 0 100 360\n0.04 1 1 160 360\n0.08 1 3 160 360\n", nothing,
         {"pressed", "released", "tapped"},
         {"pressed 0 100,360", "released 0 160,360"}},
        {"double tap", "0.00 1 0 100 360\n0.06 1 3 100 360\n0.12 1 0 104 360\n0.18 1 3 104 360\n", nothing,
         {"pressed", "released", "tapped", "double"},
         {"pressed 0 100,360", "released 0 100,360", "tapped 0 100,360 100,360", "pressed 0 104,360",
          "double 0 100,360 104,360"}},
        {"second tap with another button", "0.00 1 0 100 360\n0.06 1 3 100 360\n0.12 1 0 104 360\n0.18 1 3 104 360\n",
         [](PointerSceneFixture& f) {
             // The first tap's own handler switches secondary mode on, so the second release comes
             // as button 4 instead of 0. Taps of different buttons don't pair, so a second single
             // tap is expected and no double tap.
             f.m_Controller->add_Tapped(Brenvik::TapHandler::FromLambda(
                 [&f](int32_t, Vector2, Vector2) { f.m_SecondaryMode->secondaryMode = true; }));
         },
         {"pressed", "released", "tapped", "double"},
         {"pressed 0 100,360", "released 0 100,360", "tapped 0 100,360 100,360", "pressed 0 104,360",
          "released 4 104,360", "tapped 4 104,360 104,360"}},
        {"one-finger drag", "0.00 1 0 100 360\n0.04 1 1 110 360\n0.08 1 1 130 360\n0.12 1 3 130 360\n", nothing,
         {"dragged", "panned"},
         {"dragged 110,360 by 10,0", "panned 110,360 by 10,0", "dragged 130,360 by 20,0", "panned 130,360 by 20,0",
          "dragged 130,360 by 0,0", "panned 130,360 by 0,0"}},
        {"one-finger drag while a joint moves", "0.00 1 0 100 360\n0.04 1 1 110 360\n0.08 1 1 130 360\n0.12 1 3 130 360\n",
         [](PointerSceneFixture& f) { f.m_Mover->moving = true; }, {"dragged", "panned"},
         {"dragged 110,360 by 10,0", "dragged 130,360 by 20,0", "dragged 130,360 by 0,0"}},
        {"two-finger pan", "0.00 1 0 100 360\n0.02 2 0 200 360\n0.04 1 1 110 360\n0.04 2 1 210 360\n0.08 1 1 120 360\n0.08 2 1 220 360\n"
         "0.12 1 3 120 360\n0.12 2 3 220 360\n",
         nothing, {"pressed", "released", "dragged", "panned", "zoomed"},
         {"pressed 0 100,360", "panned 160,360 by 10,0", "panned 170,360 by 10,0", "panned 170,360 by 0,0"}},
        {"two-finger pan while locked", "0.00 1 0 100 360\n0.02 2 0 200 360\n0.04 1 1 110 360\n0.04 2 1 210 360\n"
         "0.08 1 3 110 360\n0.08 2 3 210 360\n",
         [](PointerSceneFixture& f) { f.m_Controller->panLocked = true; }, {"pressed", "panned"},
         {"pressed 0 100,360"}},
        {"pinch", "0.00 1 0 100 360\n0.00 2 0 200 360\n0.04 1 1 90 360\n0.04 2 1 210 360\n0.08 1 1 95 360\n0.08 2 1 205 360\n"
         "0.12 1 3 95 360\n0.12 2 3 205 360\n",
         nothing, {"zoomed", "panned"}, {"zoomed -1", "zoomed 0.5"}},
        {"long and short press", "0.00 1 0 100 360\n0.50 1 3 100 360\n", nothing, {"gesture", "tapped"},
         {"gesture 4 ShortPressGesture 100,360", "gesture 4 PrimaryGesture 100,360"}},
        {"finished level blocks every press", "0.00 1 0 100 360\n0.10 1 3 100 360\n",
         [](PointerSceneFixture& f) { f.m_States->Finish(); }, {"pressed", "released", "tapped"}, {}},
    };
    // The first argument is false, in line with the build in SetUp, whereas the mouse scripts pass
    // true.
    PlayCases(false, cases, std::size(cases));
}
} // namespace GameTests
