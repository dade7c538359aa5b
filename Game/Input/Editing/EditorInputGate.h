#pragma once
// The building interaction's input gate, as the pointer input controller meets it: it locks the controller's mouse-drag
// and two-finger panning (panLocked) while an edit needs the pointer (while the level is edited, state 8: always in
// terrain and path painting, in object editing only while a tool places, moves or shows its context menu; in the
// building state 9 of an editor level only that last rule; never in any other state). Main thread.
#include "Game/EditorModes/IEditorModeState.h"
#include "Game/EditorModes/IEditorToolModeSource.h"
#include "Libraries/StandardScripts/Singletons/Singleton.h"
#include "ScriptAPI/Core/Vector2.h"
#include "ScriptAPI/Core/Vector3.h"

#include <cstdint>

namespace Brenvik
{
using ScriptRuntime::Ref;
class EditorInteractionState;
class PointerInputController;
class StateBroadcaster;

class EditorInputGate : public Ostrevan::ExtendedBehaviour
{
    SCRIPT_CLASS(EditorInputGate, Ostrevan::ExtendedBehaviour)

public:
    // The base routine with the level editor (silent when missing), the interaction state, the input
    // controller and the broadcaster, each tracked.
    Ref<System::Object> OnInitialize() override;
    // Every change of one of them sets the lock afresh.
    void OnRefresh() override;
    void SetPanLocked(bool locked);
    // Whether pointer drags are held away from the controller now.
    bool ShouldLock();

    Ref<IEditorToolModeSource> levelEditor;
    Ref<EditorInteractionState> editorState;
    Ref<PointerInputController> controller;
    Ref<StateBroadcaster> stateBroadcaster;
};
} // namespace Brenvik
