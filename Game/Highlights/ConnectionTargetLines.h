#pragma once
// ConnectionTargetLines: the green lines from the selected editor object's highlight element to every
// element it is connected with, handed to the editor's line drawer at each refresh (the previous ones
// taken back first, so a selection without relations leaves none). Its EditorLine objects are made on
// demand and kept for its whole life; those beyond the current relations stay undrawn. Disabling takes
// them all back. SelectedHighlightElement: the highlight element on the selection source's selected
// object (on its game object, else below it); none without either. Main thread.
#include "Game/Highlights/EditorLineDrawer.h"
#include "Game/Highlights/IHighlightElement.h"
#include "Libraries/StandardScripts/Behaviours/ExtendedBehaviour.h"

namespace Brenvik
{
class IEditorSelectionSource;

namespace ConnectionLineSupport
{
Ref<IHighlightElement> SelectedHighlightElement(const Ref<IEditorSelectionSource>& source);
} // namespace ConnectionLineSupport

class ConnectionTargetLines final : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(ConnectionTargetLines, Ostrevan::ExtendedBehaviour)

public:
    void Ctor();
    Ref<System::Object> OnInitialize() override;
    void OnRefresh() override;
    void OnDisable();

    Ref<IEditorSelectionSource> selectionSource;
    Ref<EditorLineList> lines;
    QuarnEngine::Color lineColor{};
};
} // namespace Brenvik
