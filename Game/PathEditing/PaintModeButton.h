#pragma once
// PaintModeButton: the path tool's menu button for one paint mode (modeNumber 1 erases, 2 draws). A click
// makes its mode the tool's current one; its highlight is shown in every frame whose update finds its mode
// current, whoever set it. A modeNumber outside 1 and 2 names no mode: the button then does nothing and
// says so once when it initialises. Main thread.
#include "Game/EditorTools/PaintMode.h"
#include "Game/Menus/ButtonClickHandler.h"
#include "ScriptAPI/Core/GameObject.h"

#include <cstdint>

namespace Brenvik
{
class PathGridEditor;

class PaintModeButton final : public ButtonClickHandler
{
    SCRIPT_CLASS(PaintModeButton, ButtonClickHandler)

public:
    Ref<System::Object> OnInitialize() override;
    void Update();
    void OnClick() override;

    int32_t modeNumber = 2;
    Ref<QuarnEngine::GameObject> highlight;
    Ref<PathGridEditor> editor;
    Ref<PaintMode> mode;

private:
    // The Modes entry modeNumber names; null outside 1 and 2.
    SCRIPT_HIDDEN Ref<PaintMode> NamedMode() const;
};
} // namespace Brenvik
