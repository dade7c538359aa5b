#pragma once
// The constraint tests' fixture: game objects made and destroyed per test, constraints added to them,
// and direct access to a transform's slot (values written and read as stored).
#include "Modules/Animation/Constraints/ConstraintComponent.h"
#include "Modules/Animation/Constraints/ConstraintJob.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/GameObjectUtility.h"
#include "Runtime/BaseClasses/Transform/Transform.h"
#include "Runtime/BaseClasses/Transform/TransformHierarchy.h"
#include "Runtime/Export/Tests/ScriptAPIFixture.h"

namespace ConstraintTests
{
inline kinetra::float4 Quaternion(float x, float y, float z, float w)
{
    return kinetra::Normalize({x, y, z, w});
}

class ConstraintFixture : public ScriptAPIFixtures::ScriptAPIFixture
{
protected:
    Transform& MakeTransform(const char* name, Transform* parent = nullptr)
    {
        return *MakeGameObject(name, parent).QueryTransform();
    }
    template <class T> T& AddConstraint(Transform& transform)
    {
        core::string error;
        Component* added = AddComponent(transform.GetGameObject(), T::GetTypeStatic(), nullptr, &error);
        EXPECT_NE(nullptr, added) << error.c_str();
        return *static_cast<T*>(added);
    }
    static TransformTRS& Slot(Transform& transform)
    {
        const TransformAccess access = transform.GetTransformAccess();
        return access.hierarchy->localTRS[access.index];
    }
    static void SetRotation(Transform& transform, const kinetra::float4& q)
    {
        Slot(transform).rotation = Quaternionf(q.x, q.y, q.z, q.w);
    }
};
} // namespace ConstraintTests
