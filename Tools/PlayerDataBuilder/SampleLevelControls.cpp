/*
 * Builds the buttons of the level scene as script objects below the given parent.
 * MakeLevelControls makes the section selection, then the canvas, then one panel per group of
 * level states, and last the event system. MakePanel ties a panel to its states, and MakeButton
 * fills the panel's row with an image, a label and a click handler. Object names are part of the
 * result: the paths in the header spell them out, so a renamed object breaks the matching path.
 */
#include "Tools/PlayerDataBuilder/SampleLevelControls.h"

#include "Game/BuildButtons/BuildStateButton.h"
#include "Game/BuildButtons/PauseButton.h"
#include "Game/BuildButtons/RecordTable.h"
#include "Game/BuildButtons/ResumeButton.h"
#include "Game/BuildButtons/SectionButton.h"
#include "Game/BuildButtons/UndoButton.h"
#include "Game/LevelState/LevelState.h"
#include "Game/Menus/GameStatePanel.h"
#include "Game/Settings/PlayModeSetting.h"
#include "ScriptAPI/Core/GameObject.h"
#include "ScriptAPI/UI/Button.h"
#include "Tools/PlayerDataBuilder/SampleCanvas.h"

#include <cstdint>
#include <initializer_list>

namespace SampleLevelControlsCpp
{
using namespace SampleCanvas;
using namespace SampleLevelControls;
using enum Brenvik::LevelState;

SceneObject Make(const char* name, const ScriptRuntime::Ref<QuarnEngine::Transform>& parent)
{
    SceneObject made = ScriptRuntime::New<QuarnEngine::GameObject>(System::String::FromUtf8(name));
    made->get_transform()->SetParent(parent);
    return made;
}

// A panel over the whole canvas whose buttons show in the given states.
SceneObject MakePanel(const char* name, const SceneObject& canvas, std::initializer_list<Brenvik::LevelState> states)
{
    SceneObject panel = Make(name, canvas->get_transform());
    Place(panel, 0.0f, 0.0f, kReferenceWidth, kReferenceHeight);
    ScriptRuntime::Ref<Brenvik::GameStatePanel> follower = panel->AddComponent<Brenvik::GameStatePanel>();
    follower->defaultVisible = false;
    // The array gets exactly one slot per state, so the loop below fills it fully: two for the
    // building panel, one for each of the others.
    follower->visibleStates = System::Array<Brenvik::LevelState>::New(static_cast<int32_t>(states.size()));
    int32_t i = 0;
    for (Brenvik::LevelState state : states)
        (*follower->visibleStates)[i++] = state;
    return panel;
}

// A button of the panel at x on the row: its tinted image, its label child, then its click handler T.
template <class T> ScriptRuntime::Ref<T> MakeButton(const SceneObject& panel, const char* name, float x)
{
    SceneObject made = Make(name, panel->get_transform());
    Place(made, x, kRowY, kButtonWidth, kButtonHeight);
    // The image added here is both what a tap hits and what the button tints.
    made->AddComponent<QuarnEngine::UI::Button>()->set_targetGraphic(AddTapTarget(made, kButtonColor));
    SceneObject label = Make("Label", made->get_transform());
    Place(label, 0.0f, 0.0f, kButtonWidth, kButtonHeight);
    AddLabel(label, name);
    // Returned so that the caller can set the handler's own fields, as the start button does with
    // its section index.
    return made->AddComponent<T>();
}
} // namespace SampleLevelControlsCpp

namespace SampleLevelControls
{
void MakeLevelControls(const ScriptRuntime::Ref<QuarnEngine::Transform>& parent, bool withRaycaster)
{
    using namespace SampleLevelControlsCpp;
    // The play modes' selection the start button sets; the level's first mode is always open.
    Make("Section Selection", parent)->AddComponent<Brenvik::RecordTable>();
    SceneObject canvas = Make("Buttons", parent);
    MakeOverlayCanvas(canvas, withRaycaster);
    // Both building states share this panel. Neighbouring places are 160 apart and buttons 140
    // wide, which leaves gaps of 20: the right one spans 470 to 610, the next 310 to 450.
    SceneObject building = MakePanel("While Building", canvas, {kBuilding, kAltBuilding});
    MakeButton<Brenvik::SectionButton>(building, "Start", kRightX)->sectionIndex = Brenvik::PlayModes::kFirst;
    MakeButton<Brenvik::UndoButton>(building, "Undo", kLeftX);
    MakeButton<Brenvik::PauseButton>(building, "Pause", kFarLeftX);
    SceneObject running = MakePanel("While Running", canvas, {kSimulation});
    // The same button name may recur across panels, since the panel's name keeps the paths apart.
    MakeButton<Brenvik::PauseButton>(running, "Pause", kRightX);
    MakeButton<Brenvik::BuildStateButton>(running, "Build", kLeftX);
    SceneObject paused = MakePanel("While Paused", canvas, {kPaused});
    MakeButton<Brenvik::ResumeButton>(paused, "Resume", kRightX);
    MakeButton<Brenvik::BuildStateButton>(paused, "Build", kLeftX);
    AddEventSystem(Make("Event System", parent));
}
} // namespace SampleLevelControls
