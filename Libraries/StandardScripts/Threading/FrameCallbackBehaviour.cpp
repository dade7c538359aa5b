/*
 * Passes each frame message on only while the application is playing, so outside play mode the
 * subclass's operations are not called from here.
 */
#include "Libraries/StandardScripts/Threading/FrameCallbackBehaviour.h"

#include "ScriptAPI/Core/Application.h"

namespace Ostrevan
{
void FrameCallbackBehaviour::Update()
{
    if (QuarnEngine::Application::get_isPlaying())
        OnFirstCallback();
}

void FrameCallbackBehaviour::LateUpdate()
{
    if (QuarnEngine::Application::get_isPlaying())
        OnSecondCallback();
}

void FrameCallbackBehaviour::FixedUpdate()
{
    if (QuarnEngine::Application::get_isPlaying())
        OnThirdCallback();
}
} // namespace Ostrevan
