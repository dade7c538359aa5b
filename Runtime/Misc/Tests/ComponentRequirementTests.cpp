// The relation tables: rows expand to derived classes, unregistered rows are inert, module rows
// follow core rows, and the allow-multiple test is exact.
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/Misc/Tests/ComponentTestClasses.h"
#include "Runtime/BaseClasses/Transform/RectTransform.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include <gtest/gtest.h>

namespace ComponentRequirementTestsLocal
{
std::vector<std::string> Names(const ComponentTypeList& list)
{
    std::vector<std::string> names;
    for (const TypeRecord* type : list)
        names.push_back(type->name);
    return names;
}
} // namespace ComponentRequirementTestsLocal

using ComponentRequirementTestsLocal::Names;
using Names_t = std::vector<std::string>;

TEST(ComponentRequirement, RowsReachDerivedClassesWhenTheBaseIsNamed)
{
    EnsureComponentTestModule();
    // The named class gets its row twice (row plus its own place in the derived range); a derived
    // class gets it once, without a row of its own.
    EXPECT_EQ(Names(GetRequiredComponents(TestColliderBase::GetTypeStatic())), (Names_t{"Transform", "Transform"}));
    EXPECT_EQ(Names(GetRequiredComponents(TestDerivedCollider::GetTypeStatic())), (Names_t{"Transform"}));
    EXPECT_EQ(Names(GetRequiredComponents(TestFlare::GetTypeStatic())), (Names_t{"TestCamera", "TestCamera"}));
    EXPECT_TRUE(GetRequiredComponents(TestMulti::GetTypeStatic()).empty());
    EXPECT_TRUE(GetRequiredComponents(nullptr).empty());
}

TEST(ComponentRequirement, RowsNamingUnregisteredClassesAreSkippedWhenBuilding)
{
    EnsureComponentTestModule();
    // "TestMesh requires TestUnregistered" names a class this build lacks.
    EXPECT_TRUE(GetRequiredComponents(TestMesh::GetTypeStatic()).empty());
    EXPECT_EQ(Names(GetConflictingComponents(TestMesh::GetTypeStatic())), (Names_t{"TestSprite", "TestSprite"}));
    EXPECT_EQ(Names(GetConflictingComponents(TestSprite::GetTypeStatic())), (Names_t{"TestMesh", "TestMesh"}));
}

TEST(ComponentRequirement, AllowMultipleIsExactWhenAskedForADerivedClass)
{
    EnsureComponentTestModule();
    struct Case
    {
        const TypeRecord* type;
        bool allows;
    };
    const Case cases[] = {{TestMulti::GetTypeStatic(), true},
                          {TestColliderBase::GetTypeStatic(), true},
                          {TestDerivedCollider::GetTypeStatic(), false}, // listed base, not itself
                          {TestCamera::GetTypeStatic(), false},
                          {Transform::GetTypeStatic(), false},
                          {nullptr, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type != nullptr ? c.type->name : "null");
        EXPECT_EQ(ComponentAllowsMultiple(c.type), c.allows);
    }
}

TEST(ComponentRequirement, TablesRebuildWhenCleanedUp)
{
    EnsureComponentTestModule();
    const ComponentTypeList& before = GetRequiredComponents(TestCanvas::GetTypeStatic());
    EXPECT_EQ(Names(before), (Names_t{"RectTransform", "RectTransform"}));
    CleanupComponentRequirements();
    EXPECT_EQ(Names(GetRequiredComponents(TestCanvas::GetTypeStatic())), (Names_t{"RectTransform", "RectTransform"}));
}
