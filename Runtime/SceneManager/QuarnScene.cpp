/*
 * Scenes are built in place in memory taken under their own label, and root transforms are linked
 * through nodes stored inside the transforms. Adding, removing or taking over roots changes list
 * membership and the transform's scene pointer together, so the two must be kept in step. The
 * destructor uses the same unlinking path.
 */
#include "Runtime/SceneManager/QuarnScene.h"

#include "Runtime/Allocator/AllocationFunctions.h"
#include "Runtime/Transform/Transform.h"

#include <cstring>
#include <new>

QuarnScene* QuarnScene::Create(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex)
{
    void* memory = AllocateWithLabel(sizeof(QuarnScene), label, alignof(QuarnScene), __FILE__, __LINE__);
    return new (memory) QuarnScene(handle, label, path, buildIndex);
}

QuarnScene::QuarnScene(int32_t handle, MemLabelId label, const char* path, int32_t buildIndex)
    : m_Label(label), m_Handle(handle), m_Path(path != nullptr ? path : "", label), m_Name(label),
      m_BuildIndex(buildIndex)
{
    // The dot is searched only after the last slash, so "a.b/Main.x" gives "Main" and "a.b/Main"
    // also gives "Main". An empty path gives an empty name.
    const char* text = m_Path.c_str();
    const char* slash = std::strrchr(text, '/');
    const char* start = slash != nullptr ? slash + 1 : text;
    const char* dot = std::strrchr(start, '.');
    m_Name.assign(start, dot != nullptr ? static_cast<size_t>(dot - start) : std::strlen(start));
}

QuarnScene::~QuarnScene()
{
    // Roots outlive the scene; none may keep pointing at it.
    while (Transform* root = GetFirstRoot())
        RemoveRootTransform(*root);
}

void QuarnScene::Release()
{
    // fetch_sub returns the count before the decrement, so 1 marks the last holder.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        // The label is a member, so it is copied out before the destructor ends its lifetime.
        const MemLabelId label = m_Label;
        this->~QuarnScene();
        FreeWithLabel(this, label);
    }
}

void QuarnScene::AddRootTransform(QuarnScene& scene, Transform& transform)
{
    // A transform still linked to another scene is not moved; unlink it first.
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
    // Scene pointers change while the source list can still be walked; splicing first would leave
    // nothing to visit.
    for (Transform* root = source.GetFirstRoot(); root != nullptr; root = source.GetNextRoot(*root))
        root->m_Scene = this;
    m_Roots.SpliceAllFrom(source.m_Roots);
}
