#pragma once
// A small class tree for the registry tests (class IDs in a range no engine class uses):
//   TestObjectBase (abstract) -> TestObjectA -> TestObjectAChild (sealed)
//                             -> TestObjectB
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/NamedObject.h"

#include <cstdint>

class TestObjectBase : public EditorExtension
{
    QUARN_DECLARE_OBJECT(TestObjectBase, EditorExtension)
public:
    TestObjectBase(MemLabelId label, ObjectCreationMode mode) : EditorExtension(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Reset() override { ++m_ResetCount; }
    void PreDestroyCleanup() override;

    int32_t m_AwakeCount = 0;
    AwakeFromLoadMode m_LastAwakeMode = AwakeFromLoadMode::Default;
    int32_t m_ResetCount = 0;
    // Written by PreDestroyCleanup: a place that outlives the object.
    int32_t* m_PreDestroyInstanceID = nullptr;
};

class TestObjectA : public TestObjectBase
{
    QUARN_DECLARE_OBJECT(TestObjectA, TestObjectBase)
public:
    TestObjectA(MemLabelId label, ObjectCreationMode mode) : TestObjectBase(label, mode) {}
    static void InitializeClass();
    static void CleanupClass();
    static int32_t s_InitializeCount;
};

// An attribute that TestObjectB carries.
struct TestMarkerAttribute
{
    static constexpr const char* kAttributeKindName = "TestMarker";
    int32_t value;
};

class TestObjectB : public TestObjectBase
{
    QUARN_DECLARE_OBJECT(TestObjectB, TestObjectBase)
public:
    TestObjectB(MemLabelId label, ObjectCreationMode mode) : TestObjectBase(label, mode) {}
};

class TestObjectAChild final : public TestObjectA
{
    QUARN_DECLARE_OBJECT(TestObjectAChild, TestObjectA)
public:
    TestObjectAChild(MemLabelId label, ObjectCreationMode mode) : TestObjectA(label, mode) {}
};

constexpr int32_t kTestObjectBaseClassID = 900000;
constexpr int32_t kTestObjectAClassID = 900001;
constexpr int32_t kTestObjectBClassID = 900002;
constexpr int32_t kTestObjectAChildClassID = 900003;

// A named asset with no fields of its own.
class TestNamedAsset : public NamedObject
{
    QUARN_DECLARE_OBJECT(TestNamedAsset, NamedObject)
public:
    TestNamedAsset(MemLabelId label, ObjectCreationMode mode) : NamedObject(label, mode) {}
};
constexpr int32_t kTestNamedAssetClassID = 900004;

void RegisterTestObjectClasses();
