/*
 * Implements a small tree of test classes that record what the object system does to them, such as
 * awakes, destruction and class initialization. RegisterTestObjectClasses has to run before the
 * types are numbered if these classes are to get their indices in that pass.
 */
#include "Runtime/BaseClasses/Tests/TestObjects.h"

#include "Runtime/BaseClasses/TypeAttributeKind.h"

QUARN_IMPLEMENT_OBJECT(TestObjectBase, kTestObjectBaseClassID, "", TypeFlags::Abstract)
QUARN_IMPLEMENT_OBJECT(TestObjectA, kTestObjectAClassID, "", TypeFlags::None)
namespace TestObjectsCpp
{
constexpr TestMarkerAttribute kMarker{42};
// The entry refers to kMarker by address, so the marker and this table both need static storage.
constexpr TypeAttributeEntry kTestObjectBAttributes[] = {MakeTypeAttribute(kMarker)};
} // namespace TestObjectsCpp
QUARN_IMPLEMENT_OBJECT_WITH_ATTRIBUTES(TestObjectB, kTestObjectBClassID, "", TypeFlags::None,
                                       TestObjectsCpp::kTestObjectBAttributes)
QUARN_IMPLEMENT_OBJECT(TestObjectAChild, kTestObjectAChildClassID, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestNamedAsset, kTestNamedAssetClassID, "", TypeFlags::None)

int32_t TestObjectA::s_InitializeCount = 0;

void TestObjectBase::AwakeFromLoad(AwakeFromLoadMode mode)
{
    ++m_AwakeCount;
    m_LastAwakeMode = mode;
}

void TestObjectBase::PreDestroyCleanup()
{
    // The ID goes out through a pointer because the object's own fields are gone once it is
    // destroyed. Null, the default, means that no test asked for it.
    if (m_PreDestroyInstanceID != nullptr)
        *m_PreDestroyInstanceID = GetInstanceID();
}

void TestObjectA::InitializeClass()
{
    ++s_InitializeCount;
}

void TestObjectA::CleanupClass() {}

void RegisterTestObjectClasses()
{
    TestObjectBase::RegisterClass("Test");
    TestObjectA::RegisterClass("Test");
    TestObjectB::RegisterClass("Test");
    TestObjectAChild::RegisterClass("Test");
    TestNamedAsset::RegisterClass("Test");
}
