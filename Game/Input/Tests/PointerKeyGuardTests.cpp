// The pointer input controller's keys while a canvas control is selected: a selected slider or input
// field keeps every axis and button to itself; any other selection, or none, leaves them to the
// controller.
#include "Game/Input/PointerNames.h"
#include "Game/Tests/PointerSceneFixture.h"

#include "Libraries/AudioToolkit/Input/KeyboardEventHub.h"
#include "ScriptAPI/UI/Button.h"
#include "ScriptAPI/UI/EventSystems/EventSystem.h"
#include "ScriptAPI/UI/InputField.h"
#include "ScriptAPI/UI/Slider.h"

#include <string>

namespace GameTests
{
using Brenvik::InputAction;
using Brenvik::InputPhase;
using QuarnEngine::Vector2;

namespace
{
// Checks the same button release and axis push against four kinds of selection in one scene. The
// event system made in SetUp holds the selection, and each case makes a new control, selects it
// and then calls the controller. What the controller raises is collected in one list, in order,
// and compared with either both reactions or none.
class PointerKeyGuardTest : public PointerSceneFixture
{
public:
    void SetUp() override
    {
        PointerSceneFixture::SetUp();
        Build(true);
        // Kept as a member because the test changes the selection through it for each case.
        m_Events = Make("event system")->AddComponent<QuarnEngine::UI::EventSystem>();
    }
    static Ref<System::String> Text(const char* text) { return System::String::FromUtf8(text); }

    Ref<QuarnEngine::UI::EventSystem> m_Events;
};
} // namespace

TEST_F(PointerKeyGuardTest, KeysDoNothingWhenASliderOrInputFieldIsSelectedAndActAsBeforeOtherwise)
{
    enum class Selected
    {
        Nothing,
        Button,
        Slider,
        InputField,
    };
    // The plain button is there to show that a selected control alone doesn't hold the keys back;
    // the kind of control decides.
    const struct
    {
        const char* what;
        Selected selected;
        bool acts;
    } cases[] = {{"nothing selected", Selected::Nothing, true},
                 {"a button", Selected::Button, true},
                 {"a slider", Selected::Slider, false},
                 {"an input field", Selected::InputField, false}};
    Lines heard;
    m_Controller->add_ActionTriggered(Brenvik::ActionHandler::FromLambda(
        [&heard](int32_t, InputAction a, InputPhase) { heard.push_back("action " + std::to_string(static_cast<int32_t>(a))); }));
    m_Controller->add_Panned(Brenvik::PanHandler::FromLambda([&heard](Vector2, Vector2) { heard.push_back("pan"); }));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Ref<QuarnEngine::GameObject> control = Make(c.what);
        if (c.selected == Selected::Button)
            control->AddComponent<QuarnEngine::UI::Button>();
        else if (c.selected == Selected::Slider)
            control->AddComponent<QuarnEngine::UI::Slider>();
        else if (c.selected == Selected::InputField)
            control->AddComponent<QuarnEngine::UI::InputField>();
        // Passing an empty reference clears the selection, although a control object has been made
        // for this case too.
        m_Events->SetSelectedGameObject(c.selected == Selected::Nothing ? Ref<QuarnEngine::GameObject>() : control);
        RunFrame();
        // Comes after the frame, so that anything raised while it ran isn't taken for a reaction
        // to the keys.
        heard.clear();
        // Button A gives Secondary, number 9, in this state, so the expected action is known
        // whatever state came before.
        m_States->ChangeState(Brenvik::LevelState::kSimulation, true);
        // The release alone is enough, since state buttons act when let go.
        m_Controller->OnButton(Text(Brenvik::PointerNames::kStateButtonA), InputPhase::Released);
        m_Controller->OnAxis(Text(Brenvik::PointerNames::kHorizontalAxis), 1.0f);
        EXPECT_EQ(heard, (c.acts ? Lines{"action 9", "pan"} : Lines{}));
    }
}
} // namespace GameTests
