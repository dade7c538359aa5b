/*
 * Turns modeNumber into one of the PaintMode objects that PathGridEditor shares, hands that object
 * to the editor on a click, and compares it with the editor's current mode on each update to
 * switch the highlight. The comparison is by reference, so it relies on get_Modes giving the same
 * objects each time.
 */
#include "Game/PathEditing/PaintModeButton.h"

#include "Game/PathEditing/PathGridEditor.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"
#include "Libraries/StandardScripts/Behaviours/DependencyReadiness.h"
#include "Libraries/StandardScripts/Routines/RoutineSet.h"
#include "ScriptAPI/Core/Debug.h"

#include <string>

namespace Brenvik
{
Ref<PaintMode> PaintModeButton::NamedMode() const
{
    const Ref<System::Collections::Generic::List<PaintMode>> modes = PathGridEditor::get_Modes();
    if (modeNumber < 1 || modeNumber > modes->Count())
        return {};
    // Mode numbers start at 1 and list entries at 0: modeNumber 2 reads entry 1, the draw mode.
    return (*modes)[modeNumber - 1];
}

Ref<System::Object> PaintModeButton::OnInitialize()
{
    mode = NamedMode();
    if (!mode)
        QuarnEngine::Debug::LogError(Ref<System::Object>(System::String::FromUtf8(
            "Paint mode button: mode number " + std::to_string(modeNumber) + " names no paint mode")));
    Ref<System::Object> base = ButtonClickHandler::OnInitialize();
    return Ostrevan::RoutineSet::Of(base, ResolveComponent<PathGridEditor>(this, editor));
}

void PaintModeButton::Update()
{
    if (!editor || !highlight || !Ostrevan::DependencyReadiness::IsDependencyReady(this, editor))
        return;
    const bool current = mode && editor->get_CurrentMode().Get() == mode.Get();
    // Calls SetActive only on a real change, not once per frame.
    if (highlight->get_activeSelf() != current)
        highlight->SetActive(current);
}

void PaintModeButton::OnClick()
{
    const Ref<PaintMode> chosen = NamedMode();
    if (editor && chosen)
        editor->set_CurrentMode(chosen);
}
} // namespace Brenvik
