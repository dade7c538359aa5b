/*
 * Builds a level editor over the bridge scene for each test. The clock and a temporary folder come
 * first, then the editor tools with their catalogue and prefabs, then the save store and the
 * progress store over it. Objects made later go through the factory and get a few frames to
 * settle. TearDown takes back what outlives a scene: the progress store instance, the clock
 * source, the pending save image and the folder.
 */
#include "Game/Menus/Tests/BuildMenuScene.h"

#include "Game/Input/Editing/EditorInputGate.h"
#include "Game/Input/Editing/EditorInteractionState.h"
#include "Game/Input/InputModeController.h"
#include "Game/LevelEditor/EditorObjectKind.h"
#include "Game/LevelEditor/EditorPointerInput.h"
#include "Game/LevelEditor/LevelEditor.h"
#include "Game/LevelEditor/ObjectMoveTool.h"
#include "Game/Portals/Portal.h"
#include "Game/Selection/SelectionManager.h"
#include "Game/Tests/SaveStoreFixture.h"
#include "ScriptAPI/Core/Transform.h"
#include "Tests/TestFolders.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdlib.h>

namespace GameTests
{
namespace
{
// The catalogue's variants and the factory's prefabs both take their key from here, so the two
// always agree. Any kind but the portal gets the rock's key.
const char* PrefabKey(Brenvik::EditorObjectKindId kind)
{
    return kind == Brenvik::EditorObjectKindId::Portal ? "portal" : "rock";
}
} // namespace

void BuildMenuScene::SetUp()
{
    BridgeSceneFixture::SetUp();
    // The ticks are static, so a clock moved on by one test would otherwise carry over into the
    // next.
    s_Ticks = kStartTicks;
    m_KeptClock = System::SetUtcClockSource([] { return s_Ticks; });
    std::string folder = TestFolders::TemporaryFolder() + "/build-menus-XXXXXX";
    // mkdtemp writes the real name over the X's in place, so the member is set only after it.
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    m_Folder = folder;
    Brenvik::LevelEditorObject::ResetObjectIds();
    MakeBridgeScene();
    m_Undo = m_Controller->undoHistory;
    m_Tools = Make("Editor Tools");
    // Inactive while it is filled, so no tool wakes before the others, the catalogue and the
    // prefabs are there; activating it below wakes them together.
    m_Tools->SetActive(false);
    Ref<Brenvik::LevelEditor> editor = m_Tools->AddComponent<Brenvik::LevelEditor>();
    for (Brenvik::EditorObjectKindId id : {Brenvik::EditorObjectKindId::Portal, kRock})
    {
        Ref<Brenvik::EditorObjectKind> kind = ScriptRuntime::New<Brenvik::EditorObjectKind>();
        kind->id = id;
        Ref<Brenvik::EditorObjectVariant> variant = ScriptRuntime::New<Brenvik::EditorObjectVariant>();
        variant->prefabKey = System::String::FromUtf8(PrefabKey(id));
        kind->variants->Add(variant);
        editor->objectKinds->Add(kind);
    }
    m_Tools->AddComponent<Brenvik::EditorInteractionState>();
    m_Tools->AddComponent<Brenvik::Session::SelectionManager>();
    m_Registry = m_Tools->AddComponent<Brenvik::EditorObjectRegistry>();
    m_Factory = m_Tools->AddComponent<Brenvik::EditorObjectFactory>();
    m_Pairs = m_Tools->AddComponent<Brenvik::PortalPairRegistry>();
    m_Tools->AddComponent<Brenvik::InputModeController>();
    m_Tools->AddComponent<Brenvik::ObjectMoveTool>();
    m_Tools->AddComponent<Brenvik::EditorPointerInput>();
    m_Placement = m_Tools->AddComponent<Brenvik::ObjectPlacementTool>();
    m_DeleteTool = m_Tools->AddComponent<Brenvik::ObjectDeleteTool>();
    m_Prefabs = Make("Prefabs");
    // Under an inactive parent the prefabs' own components do not wake as objects of the level.
    m_Prefabs->SetActive(false);
    for (Brenvik::EditorObjectKindId kind : {Brenvik::EditorObjectKindId::Portal, kRock})
    {
        Ref<QuarnEngine::GameObject> prefab = Make(PrefabKey(kind), m_Prefabs);
        prefab->AddComponent<Brenvik::LevelEditorObject>()->kind = kind;
        if (kind == Brenvik::EditorObjectKindId::Portal)
            prefab->AddComponent<Brenvik::Portal>();
        m_Factory->prefabs->Add(System::String::FromUtf8(PrefabKey(kind)), prefab);
    }
    m_Tools->SetActive(true);
    m_SaveStore = AddInactiveSaveGameStore(Make("save game store"), m_Folder + "/progress.sav");
    m_SaveStore->get_gameObject()->SetActive(true);
    // Three frames let the tools and the save store start before the progress store is built on
    // top.
    Settle();
    m_Progress = ScriptRuntime::New<Brenvik::LevelProgressStore>(m_SaveStore);
    Brenvik::LevelProgressStore::set_Instance(m_Progress);
}

void BuildMenuScene::TearDown()
{
    Brenvik::LevelProgressStore::set_Instance(nullptr);
    // Looked up by name first, because a test that made no object may have no content root to
    // destroy.
    if (QuarnEngine::GameObject::Find(System::String::FromUtf8(Brenvik::EditorObjectFactory::kContentRootName)))
        QuarnEngine::Object::DestroyImmediate(Brenvik::EditorObjectFactory::GetContentRoot()->get_gameObject());
    BridgeSceneFixture::TearDown();
    // Put back only after the base's teardown, so whatever reads the time until then still gets
    // the test's ticks.
    System::SetUtcClockSource(m_KeptClock);
    Brenvik::SaveGameStore::set_PendingImage(Ref<System::Array<uint8_t>>());
    std::filesystem::remove_all(m_Folder);
}

Ref<Brenvik::LevelEditorObject> BuildMenuScene::MakeObject(Brenvik::EditorObjectKindId kind, float x, int32_t pair, bool byPlayer)
{
    Ref<Brenvik::LevelEditorObject> object = m_Factory->Create(System::String::FromUtf8(PrefabKey(kind)));
    // Only a portal uses the pair number; for a rock it has no effect.
    if (Ref<Brenvik::Portal> portal = object->GetComponent<Brenvik::Portal>())
        m_Pairs->SetPairId(portal, pair);
    object->get_transform()->set_localPosition(QuarnEngine::Vector3{x, 0.0f, 0.0f});
    // This mark is the whole difference between Place and PlaceLevelObject.
    if (byPlayer)
        Brenvik::LevelEditorObject::MarkSpawned(object);
    Settle();
    return object;
}

Ref<Brenvik::LevelEditorObject> BuildMenuScene::Place(Brenvik::EditorObjectKindId kind, float x, int32_t pair)
{
    return MakeObject(kind, x, pair, true);
}

Ref<Brenvik::LevelEditorObject> BuildMenuScene::PlaceLevelObject(Brenvik::EditorObjectKindId kind, float x, int32_t pair)
{
    return MakeObject(kind, x, pair, false);
}

void BuildMenuScene::Settle(int32_t frames)
{
    for (int32_t frame = 0; frame < frames; ++frame)
        RunFrame();
}

// Reads the save file's raw bytes; a file that does not exist gives an empty vector, not a
// failure.
std::vector<char> BuildMenuScene::File()
{
    std::ifstream in(m_Folder + "/progress.sav", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
} // namespace GameTests
