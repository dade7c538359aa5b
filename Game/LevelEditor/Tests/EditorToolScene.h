/*
 * Builds a complete editor scene that tests of the object tools derive from. MakeScene fills an
 * inactive tools object, enters the prefabs directly in the factory's table, then wakes everything
 * together and moves the level to kStopped. After that, Place takes an object from the factory
 * through pairing, positioning and spawning, and SetState moves the level on. Both let three
 * frames pass before returning, so a test sees the scene after its components have reacted.
 * TearDown removes the copies, which live outside the objects the fixture makes.
 */
#pragma once
// A level editor scene for the object tools: the editor with a catalogue of three kinds (a portal, kind
// 4; a rock, kind 7; a fixed stone whose kind allows no action, kind 5), its interaction state, the
// selection, the object registry, the factory with a prefab per kind (kept under an inactive parent, so
// that only their copies wake), the portal pair list, the undo history and the level's state.
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/LevelState/LevelState.h"
#include "Game/LevelState/StateBroadcaster.h"
#include "Game/Portals/Portal.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/SimulationSceneFixture.h"
#include "ScriptAPI/Core/Transform.h"

namespace GameTests
{
// The members are empty until a test calls MakeScene, and the other helpers rely on them.
class EditorToolScene : public SimulationSceneFixture
{
public:
    static constexpr Brenvik::EditorObjectKindId kRock = Brenvik::EditorObjectKinds::FromNumber(7);
    static constexpr Brenvik::EditorObjectKindId kFixed = Brenvik::EditorObjectKinds::FromNumber(5);

    void MakeScene()
    {
        // The id count belongs to the class and outlives a scene, so each scene starts it afresh.
        Brenvik::LevelEditorObject::ResetObjectIds();
        m_States = MakeLevelState(0, false, true);
        m_Tools = Make("Editor Tools");
        // Keeps the components from waking one by one as they are added. The editor would
        // otherwise start without its kinds and the factory without its prefabs.
        m_Tools->SetActive(false);
        m_Editor = m_Tools->AddComponent<Brenvik::LevelEditor>();
        AddKind(Brenvik::EditorObjectKindId::Portal, "portal", 0);
        AddKind(kRock, "rock", 3);
        // AddKind returns the kind already in the catalogue, so clearing the flag here changes the
        // entry the tools read.
        AddKind(kFixed, "fixed", 0)->actionFlag = false;
        m_Interaction = m_Tools->AddComponent<Brenvik::EditorInteractionState>();
        m_Selection = m_Tools->AddComponent<Brenvik::Session::SelectionManager>();
        m_Registry = m_Tools->AddComponent<Brenvik::EditorObjectRegistry>();
        m_Factory = m_Tools->AddComponent<Brenvik::EditorObjectFactory>();
        m_Pairs = m_Tools->AddComponent<Brenvik::PortalPairRegistry>();
        m_InputMode = m_Tools->AddComponent<Brenvik::InputModeController>();
        m_Undo = m_Tools->AddComponent<Brenvik::UndoHistory>();
        m_Move = m_Tools->AddComponent<Brenvik::ObjectMoveTool>();
        m_Pointer = m_Tools->AddComponent<Brenvik::EditorPointerInput>();
        // A separate object and not a child of the tools, so that it stays inactive when the tools
        // are activated below.
        m_Prefabs = Make("Prefabs");
        m_Prefabs->SetActive(false);
        // The portal component is added after the prefab was entered in the factory. That works
        // because the table refers to this same object, and copies are made only later.
        AddPrefab("portal", Brenvik::EditorObjectKindId::Portal)->AddComponent<Brenvik::Portal>();
        AddPrefab("rock", kRock);
        AddPrefab("fixed", kFixed);
        m_Tools->SetActive(true);
        Settle();
        // Comes after the first three frames, so that the components have started and can hear the
        // change to kStopped.
        SetState(Brenvik::LevelState::kStopped);
    }
    void TearDown() override
    {
        // The factory's copies live under the content root, which no test made itself.
        if (QuarnEngine::GameObject::Find(System::String::FromUtf8(Brenvik::EditorObjectFactory::kContentRootName)))
            QuarnEngine::Object::DestroyImmediate(Brenvik::EditorObjectFactory::GetContentRoot()->get_gameObject());
        SimulationSceneFixture::TearDown();
    }
    // Gives the kind a single variant, whose prefabKey must match the key passed to AddPrefab,
    // since Place asks the factory for objects by that key.
    Ref<Brenvik::EditorObjectKind> AddKind(Brenvik::EditorObjectKindId id, const char* prefabKey, int32_t limit)
    {
        Ref<Brenvik::EditorObjectKind> kind = ScriptRuntime::New<Brenvik::EditorObjectKind>();
        kind->id = id;
        kind->limit = limit;
        Ref<Brenvik::EditorObjectVariant> variant = ScriptRuntime::New<Brenvik::EditorObjectVariant>();
        variant->prefabKey = System::String::FromUtf8(prefabKey);
        kind->variants->Add(variant);
        m_Editor->objectKinds->Add(kind);
        return kind;
    }
    Ref<QuarnEngine::GameObject> AddPrefab(const char* key, Brenvik::EditorObjectKindId kind)
    {
        Ref<QuarnEngine::GameObject> prefab = Make(key, m_Prefabs);
        prefab->AddComponent<Brenvik::LevelEditorObject>()->kind = kind;
        // Stands in for loading: Create finds the prefab under this key without a prefab source in
        // the scene.
        m_Factory->prefabs->Add(System::String::FromUtf8(key), prefab);
        return prefab;
    }
    void SetState(Brenvik::LevelState state)
    {
        m_States->ChangeState(state, true);
        Settle();
    }
    // Three frames, the same wait after start-up, a state change and a placement.
    void Settle()
    {
        for (int32_t frame = 0; frame < 3; ++frame)
            RunFrame();
    }
    // A copy of the kind's prefab, awake, at the local point.
    Ref<Brenvik::LevelEditorObject> Place(Brenvik::EditorObjectKindId kind, QuarnEngine::Vector3 at, int32_t pair = 0)
    {
        // Any kind other than the portal and the rock gives the fixed stone, so a new kind needs
        // its own key here as well as its AddKind and AddPrefab calls.
        const char* key = kind == Brenvik::EditorObjectKindId::Portal ? "portal" : kind == kRock ? "rock" : "fixed";
        Ref<Brenvik::LevelEditorObject> object = m_Factory->Create(System::String::FromUtf8(key));
        // Only portals use the pair number. Two portals placed without one both get 0 and so
        // belong to the same pair; a test that wants them apart passes different numbers, such as
        // 0 and 1.
        if (Ref<Brenvik::Portal> portal = object->GetComponent<Brenvik::Portal>())
            m_Pairs->SetPairId(portal, pair);
        object->get_transform()->set_localPosition(at);
        // Marked once the pair number and position are set and before the frames run, so whatever
        // reacts to the spawn sees the object in its final place.
        Brenvik::LevelEditorObject::MarkSpawned(object);
        Settle();
        return object;
    }

    Ref<Brenvik::StateBroadcaster> m_States;
    Ref<QuarnEngine::GameObject> m_Tools;
    Ref<QuarnEngine::GameObject> m_Prefabs;
    Ref<Brenvik::LevelEditor> m_Editor;
    Ref<Brenvik::EditorInteractionState> m_Interaction;
    Ref<Brenvik::Session::SelectionManager> m_Selection;
    Ref<Brenvik::EditorObjectRegistry> m_Registry;
    Ref<Brenvik::EditorObjectFactory> m_Factory;
    Ref<Brenvik::PortalPairRegistry> m_Pairs;
    Ref<Brenvik::InputModeController> m_InputMode;
    Ref<Brenvik::UndoHistory> m_Undo;
    Ref<Brenvik::ObjectMoveTool> m_Move;
    Ref<Brenvik::EditorPointerInput> m_Pointer;
};
} // namespace GameTests
