#pragma once
// A level scene for the building menus' tests: the bridge scene (a level of kind 0, its state, the
// bridge controller and its undo history), the level editor's object tools over it (a catalogue of a
// portal, kind 4, and a rock, kind 7, each with a prefab; the registry, factory, portal pairs, placement
// and delete tools), a save game store over a temporary file, loaded, and the level progress store over
// it as the store the slots and entries use. The save time comes from a clock the test sets.
#include "Game/Bridge/Tests/BridgeSceneFixture.h"
#include "Game/Bridge/Undo/UndoHistory.h"
#include "Game/EditorTools/ObjectDeleteTool.h"
#include "Game/EditorTools/ObjectPlacementTool.h"
#include "Game/LevelCatalog/LevelProgressStore.h"
#include "Game/LevelEditor/EditorObjectFactory.h"
#include "Game/LevelEditor/EditorObjectRegistry.h"
#include "Game/LevelEditor/LevelEditorObject.h"
#include "Game/LevelEditor/PortalPairs/PortalPairRegistry.h"
#include "Game/Saves/SaveGameStore.h"

#include <cstdint>
#include <string>
#include <vector>

namespace GameTests
{
class BuildMenuScene : public BridgeSceneFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

public:
    static constexpr Brenvik::EditorObjectKindId kRock = Brenvik::EditorObjectKinds::FromNumber(7);
    static constexpr int64_t kStartTicks = System::DateTime::TicksFromParts(2030, 5, 4, 3, 2, 1);

    // A copy of the kind's prefab placed by the player (portals get the pair number).
    Ref<Brenvik::LevelEditorObject> Place(Brenvik::EditorObjectKindId kind, float x, int32_t pair = 0);
    // An object of the level itself (not the player's).
    Ref<Brenvik::LevelEditorObject> PlaceLevelObject(Brenvik::EditorObjectKindId kind, float x, int32_t pair = 0);
    // A link the undo history records as a step of its own.
    Ref<Brenvik::BridgeLink> RecordedLink(QuarnEngine::Vector2 a, QuarnEngine::Vector2 b)
    {
        return m_Controller->Editing().CreateLink({.type = Brenvik::LinkType::Beam,
                                                   .segmentMode = KolvaneProtocolBuffersModel::SegmentMode::NotDrivable,
                                                   .pointA = a,
                                                   .pointB = b,
                                                   .record = true,
                                                   .takeMode = true});
    }
    int32_t Segments() { return m_Controller->GetBridgeModel()->Segments->Count(); }
    int32_t Objects() { return m_Registry->get_Count(); }
    void Settle(int32_t frames = 3);
    std::vector<char> File();
    // The save clock moves on by whole seconds.
    static void AdvanceClock(int64_t seconds) { s_Ticks += seconds * 10000000LL; }

    Ref<Brenvik::UndoHistory> m_Undo;
    Ref<Brenvik::EditorObjectRegistry> m_Registry;
    Ref<Brenvik::EditorObjectFactory> m_Factory;
    Ref<Brenvik::PortalPairRegistry> m_Pairs;
    Ref<Brenvik::ObjectPlacementTool> m_Placement;
    Ref<Brenvik::ObjectDeleteTool> m_DeleteTool;
    Ref<Brenvik::SaveGameStore> m_SaveStore;
    Ref<Brenvik::LevelProgressStore> m_Progress;
    std::string m_Folder;
    // The editor tools' object: what is made below it finds the tools by its lookups.
    Ref<QuarnEngine::GameObject> m_Tools;

private:
    Ref<Brenvik::LevelEditorObject> MakeObject(Brenvik::EditorObjectKindId kind, float x, int32_t pair, bool byPlayer);
    Ref<QuarnEngine::GameObject> m_Prefabs;
    System::UtcClockSource m_KeptClock = nullptr;
    static inline int64_t s_Ticks = kStartTicks;
};
} // namespace GameTests
