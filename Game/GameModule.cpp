#include "Game/GameModule.h"

#include "Game/Bridge/BridgeController.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/LocalizationPointerCheck.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelScene/FieldValueGameRows.h"
#include "Game/PhysicsComponents/TerrainShapeCollider.h"
#include "Game/SceneTransitions/SceneReturnSource.h"
#include "Game/SceneTransitions/ScreenFlashSource.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Simulation/SimulationClockSource.h"
#include "Game/Simulation/TransformSnapshot.h"
#include "Libraries/StandardScripts/Behaviours/ComponentLookup.h"

namespace Brenvik
{
namespace GameModuleCpp
{
EditorObjectKindId PlacedObjectKind(System::Object& object)
{
    Ref<LevelEditorObject> placed = ScriptRuntime::As<LevelEditorObject>(Ref<System::Object>(&object));
    return placed ? placed->kind : EditorObjectKindId::None;
}

template <class Requester> Ref<System::Object> FindLevelEditor(Requester& requester)
{
    Ref<LevelEditor> editor;
    // Silent when missing: levels played outside the editor have none.
    Ostrevan::ExtendedBehaviour::ResolveOptions options;
    options.logError = false;
    Ref<System::Object> step = Ostrevan::ExtendedBehaviour::ResolveComponent<LevelEditor>(&requester, editor, nullptr, options);
    requester.levelEditor = editor;
    return step;
}
Ref<System::Object> FindBridgeController(TransformSnapshot& requester)
{
    Ref<BridgeController> controller;
    Ref<System::Object> step = Ostrevan::ExtendedBehaviour::ResolveComponent<BridgeController>(&requester, controller);
    requester.levelController = controller;
    return step;
}

void FollowBridgeChanged(QuarnEngine::Component& controller, const Ref<System::Action<bool>>& handler, bool subscribe)
{
    Ref<BridgeController> bridge = ScriptRuntime::Cast<BridgeController>(&controller);
    if (subscribe)
        bridge->add_BridgeChanged(handler);
    else
        bridge->remove_BridgeChanged(handler);
}
} // namespace GameModuleCpp

void RegisterGameScripts()
{
    RegisterGameScriptClasses();
    // The physics components find the simulation stepper, which steps their world from above them.
    InstallSimulationClock();
    // The level object loader goes back to the menu through the scene loader, above it.
    InstallSceneReturn();
    // The scene-state components flash the screen through the menus' screen fader.
    InstallScreenFlash();
    // The language tables pick key variants by the input layer's pointer-device check, above them.
    InstallLocalizationPointerCheck();
    // The session's selection reads the kind of the level's placed objects, above it.
    Session::SelectionManager::SetKindReader(&GameModuleCpp::PlacedObjectKind);
    // ... and follows the level editor, above it.
    Session::SelectionManager::SetLevelEditorLookup(&GameModuleCpp::FindLevelEditor<Session::SelectionManager>);
    // So does the editor's interaction state.
    EditorInteractionState::SetLevelEditorLookup(&GameModuleCpp::FindLevelEditor<EditorInteractionState>);
    // Terrain shapes get their chain colliders from the physics components, above them.
    InstallTerrainShapeCollider();
    // The transform snapshot follows the bridge controller's bridge, above it.
    TransformSnapshot::SetLevelControllerAccess(&GameModuleCpp::FindBridgeController, &GameModuleCpp::FollowBridgeChanged);
    // The field value stream writes and reads the game classes of the areas above it.
    FieldValueGameRows::Install();
}
} // namespace Brenvik
