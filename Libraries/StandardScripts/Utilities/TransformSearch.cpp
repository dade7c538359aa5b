/*
 * Searches a transform's descendants, re-parents with the local scale kept and maps surface
 * normals. Both FindChild overloads check for null, wrap their criterion in a lambda and share one
 * recursive template; both normal mappings share MapNormal and differ only in the matrix they
 * pass.
 */
#include "Libraries/StandardScripts/Utilities/TransformSearch.h"

#include "Libraries/StandardScripts/Formats/ComponentPath.h"
#include "ScriptAPI/Core/Debug.h"
#include "ScriptAPI/Core/GameObject.h"

namespace Ostrevan
{
using QuarnEngine::Transform;
using QuarnEngine::Vector3;
using ScriptRuntime::Ref;

namespace TransformSearchCpp
{
template <class Match> Ref<Transform> FindChildWhere(Transform* transform, const Match& match, bool recursive)
{
    for (int32_t i = 0; i < transform->get_childCount(); ++i) // read again: the match may add children
    {
        Ref<Transform> child = transform->GetChild(i);
        // Testing the child before descending makes a parent win over its own descendants, and a
        // hit ends the whole search. An empty result means that nothing matched.
        if (match(child.Get()))
            return child;
        if (recursive)
        {
            if (Ref<Transform> found = FindChildWhere(child.Get(), match, true))
                return found;
        }
    }
    return Ref<Transform>();
}
} // namespace TransformSearchCpp

Ref<Transform> TransformSearch::FindChild(Ref<Transform> transform, Ref<TransformMatch> match, bool recursive)
{
    // Checked up front because a transform without children would never reach the match, and a
    // null one would go unnoticed.
    if (transform.IsNull() || match.IsNull())
        ScriptRuntime::ThrowNullReference();
    return TransformSearchCpp::FindChildWhere(
        transform.Get(), [&match](Transform* child) { return match->Invoke(child); }, recursive);
}

Ref<Transform> TransformSearch::FindChild(Ref<Transform> transform, Ref<System::String> name, bool recursive)
{
    if (transform.IsNull() || name.IsNull())
        ScriptRuntime::ThrowNullReference();
    return TransformSearchCpp::FindChildWhere(
        transform.Get(),
        [&name](Transform* child) { return System::String::Equals(child->get_name().Get(), name.Get()); }, recursive);
}

void TransformSearch::SetParentKeepLocalScale(Ref<Transform> transform, Ref<Transform> parent)
{
    // Read before the parent changes, since the value restored below must be the one from before
    // the move.
    Vector3 scale = transform->get_localScale();
    transform->SetParent(parent, false);
    transform->set_localScale(scale);
}

Ref<System::String> TransformSearch::GetPath(Ref<Transform> transform)
{
    return ComponentPath::OfTransform(transform);
}

// Normals need the inverse transpose of the local-to-world matrix, so the world-to-local one is
// passed and MapNormal transposes it. With scale (2, 1, 1), normal (1, 1, 0) becomes (0.5, 1, 0),
// still perpendicular to the surface direction (1, -1, 0), which becomes (2, -1, 0).
Vector3 TransformSearch::TransformNormal(Ref<Transform> transform, Vector3 direction)
{
    return MapNormal(transform->get_worldToLocalMatrix(), direction);
}

Vector3 TransformSearch::InverseTransformNormal(Ref<Transform> transform, Vector3 direction)
{
    return MapNormal(transform->get_localToWorldMatrix(), direction);
}

Vector3 TransformSearch::MapNormal(QuarnEngine::Matrix4x4 matrix, Vector3 direction)
{
    QuarnEngine::Debug::LogWarning(
        SCRIPT_STR("TransformSearch maps normals with the full inverse transpose; prefer Transform.TransformDirection "
                   "where the scale is uniform."));
    // The matrix is a by-value copy, so this leaves the transform's own matrix alone.
    matrix.SetColumn(3, QuarnEngine::Vector4{0.0f, 0.0f, 0.0f, 1.0f});
    QuarnEngine::Vector4 mapped =
        QuarnEngine::Matrix4x4::Transpose(matrix) * QuarnEngine::Vector4{direction.x, direction.y, direction.z, 0.0f};
    return Vector3{mapped.x, mapped.y, mapped.z};
}
} // namespace Ostrevan
