#pragma once
// The sample level as the data builder writes it, made from the level scene builder's layout (a gap of
// 12 scene units between two ground blocks, an anchored joint at each edge, the arrival zone on the far
// side, four vehicles waiting on the near side):
//   - the level scene "Main" (file "level1"): the builder's scene (level state, simulation, statistics, the bridge
//     controller with its pooled joint and link prefabs) without the level objects, with the scene start
//     sequencer first (so it wakes before what registers with it; no start delay), the main camera
//     (the game camera over the gap), the pointer input (the gesture kit's driver and recognizers, the
//     pointer input controller), building by drag (settings, link builder, link drag input), the
//     simulation pause, the asset bundle manager loading the level's prefab bundle, the level object loader
//     (over the hash table) and the run driver;
//   - the prefabs of the level objects, one per kind, at the origin, each named by its key (they go into
//     the level's prefab bundle);
//   - the level document whose nodes name those prefabs and place the level's objects: two ground
//     blocks, the two anchors ("left-anchor", "right-anchor"), the arrival zone and four vehicles,
//     each a node of its own, the vehicles' arrival candidates numbered 1 to 4 in saved member state,
//     its bundle name "sample";
//   - the level hash table recording the document's content hash under the level's name ("sample");
//   - the surface material (friction 0.9) that tyres, decks and the ground share.
// Everything is made below inactive holders, so nothing wakes before it is written; the holders and the
// material belong to the objects given. Needs the script runtime with the game's modules. Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <cstdint>
#include <vector>

class GameObject;
class PhysicsMaterial2D;

// The tag number of the game's ground tag in the sample's tag manager: the first user tag.
constexpr uint16_t kSampleGroundTag = 20000;

struct SamplePrefab
{
    const char* path; // the key the level's nodes name it by, and its name in the bundle
    GameObject* root;
};

// The level's bundle name (the document's Text) and its level name (its file's, the hash table's key).
constexpr const char* kSampleBundleName = "sample";
constexpr const char* kSampleLevelName = "sample";

struct SampleLevel
{
    std::vector<GameObject*> sceneRoots;
    std::vector<SamplePrefab> prefabs;
    ::PhysicsMaterial2D* surface = nullptr;
    // The level hash table's native object (a script asset's host).
    Object* hashTable = nullptr;
    ScriptRuntime::Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document;
};

SampleLevel MakeSampleLevel(MadeObjects& objects);
