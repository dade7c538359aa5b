#pragma once
// The sample level as the data builder writes it (SampleGame/README.md), made from the level scene
// builder's layout: the level scene "Level" (file "level2": the builder's scene without the level
// objects, with the game camera, the pointer input, building by drag, the simulation pause, the level's
// controls with their event system, the level object loader, the run driver and the directional light), the level objects' prefabs by key (for the level's prefab bundle), the
// level document whose nodes place them with the vehicles' saved arrival numbers, the level hash table
// and the surface material (friction 0.9). Everything is made below inactive
// holders, so nothing wakes before it is written; the holders and the material belong to the objects
// given. Needs the script runtime with the game's modules. Main thread.
#include "Libraries/LevelModel/Messages/LevelDocumentMessages.h"
#include "Tools/PlayerDataBuilder/DataFileBuilder.h"

#include <cstdint>
#include <vector>

class GameObject;
class Material;
class PhysicsMaterial2D;
class RuntimeAnimatorController;
namespace SampleDrawing
{
struct Materials;
}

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
// The content version the level scene's asset bundle manager holds (its versionText).
constexpr const char* kSampleContentVersion = "1";

struct SampleLevel
{
    std::vector<GameObject*> sceneRoots;
    std::vector<SamplePrefab> prefabs;
    ::PhysicsMaterial2D* surface = nullptr;
    // The level hash table's native object (a script asset's host).
    Object* hashTable = nullptr;
    // The level scene's main camera.
    GameObject* mainCamera = nullptr;
    ScriptRuntime::Ref<KolvaneProtocolBuffersModel::LevelDocumentMessage> document;
};

// The level's controls (SampleLevelControls.h) with their canvas's graphic ray caster unless asked not to.
SampleLevel MakeSampleLevel(MadeObjects& objects, bool withControlRaycaster = true);

// Gives the level's prefabs (its level objects' and the scene's link prefabs) their meshes and
// renderers with the kinds' materials (SampleDrawing.h) and the main camera its sky; the meshes made
// are listed in assets.
void AddSampleLevelDrawing(const SampleLevel& level, const SampleDrawing::Materials& materials, MadeObjects& objects,
                           std::vector<Object*>& assets);

// Gives the arrival zone's prefab its particle effect (ArrivalEffect.h), made below the prefab, drawn
// with the material.
void AddSampleLevelParticles(const SampleLevel& level, Material* material);
// Gives the "ArrivalZone" prefab an empty child of that name, which the sample's arrival clip animates,
// and an animator playing the controller (culling mode 0, no avatar). Before the drawing, which gives
// the child its mesh.
void AddSampleArrivalAnimator(const SampleLevel& level, const char* markerName, RuntimeAnimatorController& controller);
