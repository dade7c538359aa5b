/*
 * Builds scene files out of live objects: they are made in memory, written through
 * ObjectFileBuilder and destroyed again, so a successful WriteScene leaves two files on disk and
 * two path remaps. The build scene list is separate: SetBuildScenes puts a BuildSettings object
 * into its manager slot, and RemoveBuildScenes takes it out after the test.
 */
#include "Runtime/Misc/PreloadManager/Tests/TestSceneFiles.h"

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/PersistentManager.h"
#include "Runtime/BaseClasses/Serialize/PreloadData.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Tools/SerializedFileWriter/ObjectFileBuilder.h"

namespace TestSceneFiles
{
namespace
{
// The Transform is added before activation, and WriteScene depends on it being there when it
// parents the child.
GameObject* MakeGameObject(const std::string& name)
{
    GameObject* gameObject = Object::Produce<GameObject>();
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    gameObject->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    AddComponent(*gameObject, Transform::GetTypeStatic());
    gameObject->Activate();
    return gameObject;
}
} // namespace

void SetBuildScenes(const std::vector<std::string>& names)
{
    BuildSettings* build = Object::Produce<BuildSettings>();
    build->Reset();
    // The name "Main" becomes "Assets/Scenes/Main.quarn".
    for (const std::string& name : names)
        build->m_Scenes.push_back(core::string(("Assets/Scenes/" + name + ".quarn").c_str()));
    // The list is filled before the awake call, which treats the object as one read from disk.
    build->AwakeFromLoad(AwakeFromLoadMode::DidLoadFromDisk);
    SetManagerInContext(kBuildSettingsSlot, build);
}

void RemoveBuildScenes()
{
    if (Object* build = GetManagerPtrFromContext(kBuildSettingsSlot))
    {
        // The slot is emptied first, so the context does not point at a destroyed object.
        SetManagerInContext(kBuildSettingsSlot, nullptr);
        DestroySingleObject(build);
    }
}

bool WriteScene(const std::string& folder, int32_t index, const std::vector<std::string>& roots,
                const std::vector<std::string>& bundleDependencies)
{
    const std::string level = "level" + std::to_string(index);
    const std::string shared = "sharedassets" + std::to_string(index) + ".assets";
    ObjectFileBuilder levelFile;
    std::vector<GameObject*> made;
    for (const std::string& name : roots)
    {
        GameObject* root = MakeGameObject(name);
        GameObject* child = MakeGameObject(name + ".Child");
        child->QueryTransform()->SetParent(root->QueryTransform(), Transform::SetParentMode::LocalValuesStay);
        levelFile.AddHierarchy(*root);
        // Only roots are remembered, because destroying a root takes its child along.
        made.push_back(root);
    }
    const bool levelWritten = levelFile.WriteTo(folder + "/" + level);
    // Cleanup comes before the result is checked, so a failed write leaves no objects behind.
    for (GameObject* root : made)
        DestroyObjectHighLevel(root);
    if (!levelWritten)
        return false;

    ObjectFileBuilder sharedFile;
    PreloadData* preload = Object::Produce<PreloadData>();
    PreloadData* asset = Object::Produce<PreloadData>(); // any named asset will do
    asset->SetName(("Shared" + std::to_string(index)).c_str());
    preload->GetAssets().push_back(PPtr<Object>(asset));
    for (const std::string& dependency : bundleDependencies)
        preload->GetDependencies().push_back(core::string(dependency.c_str()));
    sharedFile.Add(*preload, 1);
    sharedFile.Add(*asset, 2);
    const bool sharedWritten = sharedFile.WriteTo(folder + "/" + shared);
    DestroySingleObject(preload);
    DestroySingleObject(asset);
    if (!sharedWritten)
        return false;

    // Remaps are set only once both files exist, so a failed call does not redirect "level0" to a
    // missing file.
    GetPersistentManager().SetPathRemap(level.c_str(), (folder + "/" + level).c_str());
    GetPersistentManager().SetPathRemap(shared.c_str(), (folder + "/" + shared).c_str());
    return true;
}
} // namespace TestSceneFiles
