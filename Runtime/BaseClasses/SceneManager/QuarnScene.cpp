/*
 * Manages a scene's lifetime, its level managers and its list of root transforms.
 * ExtractLevelGameManagers fills the manager IDs, RegisterLevelGameManagers then publishes them to
 * the manager context, and DestroyLevelGameManagers withdraws and destroys them. A root is linked
 * through a node inside its transform, so list membership and the transform's m_Scene pointer must
 * change together. The last Release runs the destructor, which unlinks the roots and gives back
 * the scene's own physics scenes but leaves the level managers alone.
 */
#include "Runtime/BaseClasses/SceneManager/QuarnScene.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/IPhysics.h"
#include "Runtime/BaseClasses/IPhysics2D.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Serialize/AwakeFromLoadQueue.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <cstring>
#include <new>

QuarnScene* QuarnScene::Create(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex,
                               const char* sharedAssetsFile)
{
    void* memory = AllocateWithLabel(sizeof(QuarnScene), label, alignof(QuarnScene), __FILE__, __LINE__);
    return new (memory) QuarnScene(handle, label, path, buildIndex, sharedAssetsFile);
}

QuarnScene::QuarnScene(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex,
                       const char* sharedAssetsFile)
    : m_Label(label), m_Handle(handle), m_Path(path != nullptr ? path : "", label), m_Name(label),
      m_SharedAssetsFile(sharedAssetsFile != nullptr ? sharedAssetsFile : "", label), m_BuildIndex(buildIndex),
      m_OwnedObjects(label)
{
    const char* text = m_Path.c_str();
    const char* slash = std::strrchr(text, '/');
    const char* start = slash != nullptr ? slash + 1 : text;
    // The dot is searched for only after the last slash, so a dot in a folder name is ignored.
    // "Levels.old/Intro.v2.scene" gives "Intro.v2", and a file name without a dot is kept whole.
    const char* dot = std::strrchr(start, '.');
    m_Name.assign(start, dot != nullptr ? static_cast<size_t>(dot - start) : std::strlen(start));
}

QuarnScene::~QuarnScene()
{
    // Roots outlive the scene; none may keep pointing at it.
    ForgetRoots();
    // Either physics module can be absent, and a default physics scene belongs to its module, so
    // only a handle of the scene's own is given back.
    IPhysics2D* physics = GetPhysicsManager2DModule();
    if (m_PhysicsScene2D != -1 && physics != nullptr && !physics->IsDefaultPhysicsScene(m_PhysicsScene2D))
        physics->DestroyPhysicsScene(m_PhysicsScene2D);
    IPhysics* physics3D = GetPhysicsModule();
    if (m_PhysicsScene3D != -1 && physics3D != nullptr && m_PhysicsScene3D != physics3D->GetDefaultPhysicsScene())
        physics3D->ReleasePhysicsScene(m_PhysicsScene3D);
    m_PhysicsScene3D = -1;
}

void QuarnScene::ForgetRoots()
{
    // Each pass unlinks the front root, so the loop ends on an empty list and never steps on from
    // a removed node.
    while (Transform* root = GetFirstRoot())
        RemoveRootTransform(*root);
}

Object* QuarnScene::GetLevelManager(int32_t slot) const
{
    const int32_t index = slot - kFirstLevelManagerSlot;
    if (index < 0 || index >= kLevelManagerCount || m_LevelGameManagers[index] == 0)
        return nullptr;
    return FindLiveObject(m_LevelGameManagers[index]);
}

void QuarnScene::ExtractLevelGameManagers(const AwakeFromLoadQueue* loaded)
{
    for (int32_t& id : m_LevelGameManagers)
        id = 0;
    const ManagerContext& context = GetManagerContext();
    for (int32_t i = 0; i < kLevelManagerCount; ++i)
    {
        const TypeRecord* type = context.m_ManagerTypes[kFirstLevelManagerSlot + i];
        if (type == nullptr)
            continue;
        if (loaded != nullptr)
        {
            for (const AwakeFromLoadQueue::Item& item : loaded->GetBucketItems(0))
            {
                // Types are compared exactly, so a manager of a derived class does not fill the
                // slot.
                if (item.object == nullptr || item.object->GetTypeRecord() != type)
                    continue;
                // The first live manager of the type keeps the slot; later ones are reported and
                // not recorded.
                if (GetLevelManager(kFirstLevelManagerSlot + i) != nullptr)
                {
                    ErrorString(Format("Multiple managers are loaded of type: %s", type->name).c_str());
                    continue;
                }
                m_LevelGameManagers[i] = item.object->Is<LevelGameManager>() ? item.instanceID : 0;
            }
        }
        // This also covers a load that held no matching manager. Afterwards a slot stays empty
        // only when its type is missing or Produce returns null.
        if (GetLevelManager(kFirstLevelManagerSlot + i) == nullptr)
        {
            Object* manager = Object::Produce(type, type, 0, m_Label, ObjectCreationMode::Default);
            if (manager == nullptr)
                continue;
            manager->Reset();
            manager->AwakeFromLoad(AwakeFromLoadMode::Default);
            manager->SetName(type->name);
            m_LevelGameManagers[i] = manager->GetInstanceID();
        }
    }
}

void QuarnScene::RegisterLevelGameManagers() const
{
    for (int32_t i = 0; i < kLevelManagerCount; ++i)
    {
        if (Object* manager = GetLevelManager(kFirstLevelManagerSlot + i))
            SetManagerInContext(kFirstLevelManagerSlot + i, manager);
    }
}

void QuarnScene::DestroyLevelGameManagers()
{
    for (int32_t i = 0; i < kLevelManagerCount; ++i)
    {
        Object* manager = GetLevelManager(kFirstLevelManagerSlot + i);
        // The ID is cleared before destruction, so GetLevelManager no longer returns the manager
        // while it is being destroyed.
        m_LevelGameManagers[i] = 0;
        if (manager == nullptr)
            continue;
        // The context slot may hold another scene's manager by now, and that one must stay
        // registered.
        if (GetManagerPtrFromContext(kFirstLevelManagerSlot + i) == manager)
            SetManagerInContext(kFirstLevelManagerSlot + i, nullptr);
        DestroyObjectHighLevel(manager);
    }
}

void QuarnScene::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes writes that other threads made before their own releases
    // visible to the destructor.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // Copied first, because m_Label ends with the object while FreeWithLabel still needs it.
        const MemLabelId label = m_Label;
        this->~QuarnScene();
        FreeWithLabel(this, label);
    }
}

void QuarnScene::AddRootTransform(QuarnScene& scene, Transform& transform)
{
    // A linked transform keeps its present list and scene, so moving it to another scene this way
    // needs RemoveRootTransform first.
    if (transform.m_SceneRootLink.IsInList())
        return;
    scene.m_Roots.PushBack(transform.m_SceneRootLink);
    transform.m_Scene = &scene;
}

void QuarnScene::RemoveRootTransform(Transform& transform)
{
    transform.m_SceneRootLink.RemoveFromList();
    transform.m_Scene = nullptr;
}

Transform* QuarnScene::GetFirstRoot() const
{
    ListNode<Transform>* node = m_Roots.Front();
    return node != nullptr ? node->GetData() : nullptr;
}

Transform* QuarnScene::GetNextRoot(const Transform& root) const
{
    ListNode<Transform>* node = m_Roots.Next(root.m_SceneRootLink);
    return node != nullptr ? node->GetData() : nullptr;
}

void QuarnScene::TakeRootsFrom(QuarnScene& source)
{
    if (&source == this)
        return;
    // The scene pointers are changed while the source list still links the roots; after the splice
    // it could no longer be walked from its front.
    for (Transform* root = source.GetFirstRoot(); root != nullptr; root = source.GetNextRoot(*root))
        root->m_Scene = this;
    m_Roots.SpliceAllFrom(source.m_Roots);
}
