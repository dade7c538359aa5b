/*
 * Draws a button at a fixed place in each GUI pass and opens the address when Button reports a
 * click.
 */
#include "Libraries/Plugins/Components/LinkButton.h"

#include "ScriptAPI/Core/Application.h"
#include "ScriptAPI/IMGUI/GUI.h"

namespace OstrevanPlugins
{
void LinkButton::OnGUI()
{
    if (QuarnEngine::GUI::Button(QuarnEngine::Rect{20, 20, 200, 60}, SCRIPT_STR(kCaption)))
        QuarnEngine::Application::OpenURL(SCRIPT_STR(kAddress));
}
} // namespace OstrevanPlugins
