/*
 * Compares the broadcaster's level state with a list and shows or hides the panel accordingly.
 * OnEnable subscribes one handler to both state events, and OnDisable removes it. Every route,
 * including the initialisation, ends in OnStateChanged, which looks only at the new state.
 */
#include "Game/Menus/GameStatePanel.h"

namespace Brenvik
{
void GameStatePanel::Ctor()
{
    UiVisibilityController::Ctor();
    visibleStates = System::Array<LevelState>::New(0);
}

Ref<System::Object> GameStatePanel::OnInitialize()
{
    return Ref<System::Object>(Initialize());
}

Ref<System::Collections::IEnumerator> GameStatePanel::Initialize()
{
    co_yield UiVisibilityController::OnInitialize();
    // A panel disabled by this point is left alone; its next OnEnable applies the state.
    if (broadcaster && get_isActiveAndEnabled())
        OnStateChanged(broadcaster->get_State(), broadcaster->get_State());
}

void GameStatePanel::OnEnable()
{
    UiVisibilityController::OnEnable();
    if (!broadcaster)
        broadcaster = Find<StateBroadcaster>(this, Ref<System::String>());
    m_Handler = StateChange::Bind<&GameStatePanel::OnStateChanged>(this);
    broadcaster->add_Event2(m_Handler);
    broadcaster->add_Event3(m_Handler);
    OnStateChanged(broadcaster->get_State(), broadcaster->get_State());
}

void GameStatePanel::OnDisable()
{
    UiVisibilityController::OnDisable();
    // A null handler means no subscription is held, so there is nothing to remove.
    if (!broadcaster || !m_Handler)
        return;
    broadcaster->remove_Event2(m_Handler);
    broadcaster->remove_Event3(m_Handler);
    m_Handler = nullptr;
}

void GameStatePanel::OnStateChanged(LevelState, LevelState state)
{
    bool shown = false;
    // A null or empty list leaves shown false.
    for (int32_t i = 0; visibleStates && i < visibleStates->Length(); ++i)
        shown = shown || (*visibleStates)[i] == state;
    SetVisible(shown);
}
} // namespace Brenvik
