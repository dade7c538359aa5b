#pragma once
// Transform operations of the library: depth-first child search by a match or a name, re-parenting that
// keeps the local scale, the scene path, and mapping surface normals between local and world space.
// A null transform, match or name raises NullReferenceException. Main thread.
#include "ScriptAPI/Core/Matrix4x4.h"
#include "ScriptAPI/Core/Transform.h"

namespace Ostrevan
{
using TransformMatch = System::Func<bool(QuarnEngine::Transform*)>;

class TransformSearch : public System::Object
{
    SCRIPT_CLASS(TransformSearch, System::Object)

public:
    // Children in index order, pre-order: the first child the match accepts; with recursive a child's
    // subtree is searched before its next sibling. The transform itself is never tested. The child count
    // is read before each child, so children the match adds are visited.
    static ScriptRuntime::Ref<QuarnEngine::Transform> FindChild(ScriptRuntime::Ref<QuarnEngine::Transform> transform,
                                                                ScriptRuntime::Ref<TransformMatch> match, bool recursive);
    // The same, matching the child's object name (ordinal).
    static ScriptRuntime::Ref<QuarnEngine::Transform> FindChild(ScriptRuntime::Ref<QuarnEngine::Transform> transform,
                                                                ScriptRuntime::Ref<System::String> name, bool recursive);
    // Sets the parent without keeping the world placement, then restores the local scale.
    static void SetParentKeepLocalScale(ScriptRuntime::Ref<QuarnEngine::Transform> transform,
                                        ScriptRuntime::Ref<QuarnEngine::Transform> parent);
    // ComponentPath.OfTransform.
    static ScriptRuntime::Ref<System::String> GetPath(ScriptRuntime::Ref<QuarnEngine::Transform> transform);
    // A local surface normal in world space (the transposed world-to-local matrix without translation),
    // not normalised; logs a warning on every call.
    static QuarnEngine::Vector3 TransformNormal(ScriptRuntime::Ref<QuarnEngine::Transform> transform,
                                               QuarnEngine::Vector3 direction);
    // A world surface normal in local space (the same with the local-to-world matrix); logs the warning.
    static QuarnEngine::Vector3 InverseTransformNormal(ScriptRuntime::Ref<QuarnEngine::Transform> transform,
                                                      QuarnEngine::Vector3 direction);

private:
    // The matrix with its fourth column (0, 0, 0, 1), transposed, times (direction, 0); logs the warning.
    static QuarnEngine::Vector3 MapNormal(QuarnEngine::Matrix4x4 matrix, QuarnEngine::Vector3 direction);
};
} // namespace Ostrevan
