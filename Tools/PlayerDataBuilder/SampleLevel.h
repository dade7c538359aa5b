#pragma once
// The sample level as the data builder writes it (SampleGame/README.md), made from the level scene
// builder's layout: the level scene "Main" (file "level1": the builder's scene without the level
// objects, with the game camera, the pointer input, building by drag, the simulation pause, the level
// object loader and the run driver), the level objects' prefabs by resource path, the level document
// whose nodes place them, and the surface material (friction 0.9). Everything is made below inactive
// holders, so nothing wakes before it is written; the holders and the material belong to the objects
// given. Needs the script runtime with the game's modules. Main thread.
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
    const char* path; // as the level's nodes and the resource manager name it
    GameObject* root;
};

struct SampleLevel
{
    std::vector<GameObject*> sceneRoots;
    std::vector<SamplePrefab> prefabs;
    ::PhysicsMaterial2D* surface = nullptr;
    ScriptRuntime::Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document;
};

SampleLevel MakeSampleLevel(MadeObjects& objects);
