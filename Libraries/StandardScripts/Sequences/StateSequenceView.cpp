/*
 * Copies the current state's name each frame in play mode, and leaves the field untouched outside
 * it.
 */
#include "Libraries/StandardScripts/Sequences/StateSequenceView.h"

#include "ScriptAPI/Core/Application.h"

namespace Ostrevan
{
void StateSequenceView::Update()
{
    if (!QuarnEngine::Application::get_isPlaying())
        return;
    currentStateName = sequence.IsNull() ? SCRIPT_STR("(no sequence)") : sequence->get_CurrentStateName();
}
} // namespace Ostrevan
