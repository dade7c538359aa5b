#pragma once
// Test components whose relations come from the "ComponentRequirementTest" module's rows (see
// ComponentTestClasses.cpp), so the add and destroy rules are tested without the engine's render,
// audio or physics classes:
//   TestCamera requires Transform; TestFlare requires TestCamera; TestNeedsCamera requires TestCamera
//   and TestFlare (a chain); TestShape (abstract) has TestBox and TestSphere; TestNeedsShape
//   requires TestShape; TestMesh and TestSprite conflict; TestMulti may repeat; TestCanvas requires
//   RectTransform; TestColliderBase requires Transform and TestDerivedCollider inherits that.
// Every test component appends "<Class>:<event>" to TestComponentEvents() on reset and awake.
#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntries.h"

#include <atomic>
#include <string>
#include <vector>

std::vector<std::string>& TestComponentEvents();

#define QUARN_TEST_COMPONENT(Name, Parent)                                                                             \
    class Name : public Parent                                                                                         \
    {                                                                                                                  \
        QUARN_DECLARE_OBJECT(Name, Parent)                                                                             \
    public:                                                                                                            \
        Name(MemLabelId label, ObjectCreationMode mode) : Parent(label, mode) {}                                       \
        void Reset() override { TestComponentEvents().push_back(std::string(GetClassName()) + ":Reset"); }             \
        void AwakeFromLoad(AwakeFromLoadMode mode) override                                                            \
        {                                                                                                              \
            TestComponentEvents().push_back(std::string(GetClassName()) + ":Awake" + std::to_string(int(mode)));       \
        }                                                                                                              \
    };

QUARN_TEST_COMPONENT(TestCamera, Component)
QUARN_TEST_COMPONENT(TestFlare, Component)
QUARN_TEST_COMPONENT(TestNeedsCamera, Component)
class TestShape : public Component
{
    QUARN_DECLARE_OBJECT(TestShape, Component)
public:
    TestShape(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
};
QUARN_TEST_COMPONENT(TestBox, TestShape)
QUARN_TEST_COMPONENT(TestSphere, TestShape)
QUARN_TEST_COMPONENT(TestNeedsShape, Component)
QUARN_TEST_COMPONENT(TestMesh, Component)
QUARN_TEST_COMPONENT(TestSprite, Component)
QUARN_TEST_COMPONENT(TestMulti, Component)
QUARN_TEST_COMPONENT(TestCanvas, Component)
QUARN_TEST_COMPONENT(TestColliderBase, Component)
QUARN_TEST_COMPONENT(TestDerivedCollider, TestColliderBase)
#undef QUARN_TEST_COMPONENT

// Counts its destructions and whether each ran off the main thread.
class TestFreedComponent : public Component
{
    QUARN_DECLARE_OBJECT(TestFreedComponent, Component)
public:
    TestFreedComponent(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    static std::atomic<int> s_Freed;
    static std::atomic<int> s_FreedOffMainThread;

protected:
    ~TestFreedComponent() override;
};

// An asset that may reference another object (the unused-asset tests mark through its transfer).
class TestAsset : public Object
{
    QUARN_DECLARE_OBJECT(TestAsset, Object)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    TestAsset(MemLabelId label, ObjectCreationMode mode) : Object(label, mode) {}
    PPtr<Object> m_Reference;

protected:
    ~TestAsset() override = default;
};

// A scene component that references an asset.
class TestAssetUser : public Component
{
    QUARN_DECLARE_OBJECT(TestAssetUser, Component)
    QUARN_DECLARE_TRANSFER_ENTRIES
public:
    TestAssetUser(MemLabelId label, ObjectCreationMode mode) : Component(label, mode) {}
    PPtr<Object> m_Asset;

protected:
    ~TestAssetUser() override = default;
};

// Registers the classes above (the test environment, before the numbering).
void RegisterComponentTestClasses();
// Registers the test module's relation rows once and drops the built tables.
void EnsureComponentTestModule();
