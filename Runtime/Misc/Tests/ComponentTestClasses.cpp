/*
 * Gives the component tests a small family of classes and the rules between them. The two arrive
 * by separate steps: RegisterComponentTestClasses registers the types, while
 * EnsureComponentTestModule hands over requirements, conflicts and multiplicity as rows of class
 * names. Since the rows refer to classes by string, renaming a class means renaming its rows as
 * well. The asset classes expose their references through Transfer, and TestFreedComponent counts
 * its destructions in static atomics.
 */
#include "Runtime/Misc/Tests/ComponentTestClasses.h"

#include "Runtime/BaseClasses/ComponentRequirement.h"
#include "Runtime/BaseClasses/Serialize/ObjectTransferEntriesImpl.h"
#include "Runtime/ThreadPrimitives/CurrentThread.h"
#include "Runtime/Utilities/ModuleRegistry.h"

// Class IDs in a range no engine class and no other test class uses.
QUARN_IMPLEMENT_OBJECT(TestCamera, 920001, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestFlare, 920002, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestNeedsCamera, 920003, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestShape, 920004, "", TypeFlags::Abstract)
QUARN_IMPLEMENT_OBJECT(TestBox, 920005, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestSphere, 920006, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestNeedsShape, 920007, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestMesh, 920008, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestSprite, 920009, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestMulti, 920010, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestCanvas, 920011, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestColliderBase, 920012, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestDerivedCollider, 920013, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestFreedComponent, 920014, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestAsset, 920015, "", TypeFlags::None)
QUARN_IMPLEMENT_OBJECT(TestAssetUser, 920016, "", TypeFlags::None)

template <class TransferFunction> void TestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Reference, "m_Reference");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(TestAsset)

template <class TransferFunction> void TestAssetUser::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Asset, "m_Asset");
}
QUARN_IMPLEMENT_TRANSFER_ENTRIES(TestAssetUser)

std::atomic<int> TestFreedComponent::s_Freed{0};
std::atomic<int> TestFreedComponent::s_FreedOffMainThread{0};

// The counters are atomic because this may run on the deletion thread while a test on the main
// thread reads them. They are not reset here, so tests compare against a value read beforehand.
TestFreedComponent::~TestFreedComponent()
{
    ++s_Freed;
    if (!CurrentThread::IsMainThread())
        ++s_FreedOffMainThread;
}

namespace ComponentTestClassesLocal
{
// The dependent comes first, then what it requires. TestNeedsCamera names just TestFlare and
// reaches TestCamera through TestFlare's row. TestUnregistered is a name
// RegisterComponentTestClasses registers no class for, so its rows cover a relation without a
// class behind it.
const ComponentTypePair kRequirements[] = {
    {"TestCamera", "Transform"},       {"TestFlare", "TestCamera"},       {"TestNeedsCamera", "TestFlare"},
    {"TestNeedsShape", "TestShape"},   {"TestCanvas", "RectTransform"},   {"TestColliderBase", "Transform"},
    {"TestUnregistered", "Transform"}, {"TestMesh", "TestUnregistered"},
};
// Written once in each direction; an edit to one row needs its mirror changed too.
const ComponentTypePair kConflicts[] = {{"TestMesh", "TestSprite"}, {"TestSprite", "TestMesh"}};
const char* const kAllowMultiple[] = {"TestMulti", "TestColliderBase", "TestUnregistered"};
} // namespace ComponentTestClassesLocal

std::vector<std::string>& TestComponentEvents()
{
    static std::vector<std::string> s_Events;
    return s_Events;
}

void RegisterComponentTestClasses()
{
    TestCamera::RegisterClass("Test");
    TestFlare::RegisterClass("Test");
    TestNeedsCamera::RegisterClass("Test");
    TestShape::RegisterClass("Test");
    TestBox::RegisterClass("Test");
    TestSphere::RegisterClass("Test");
    TestNeedsShape::RegisterClass("Test");
    TestMesh::RegisterClass("Test");
    TestSprite::RegisterClass("Test");
    TestMulti::RegisterClass("Test");
    TestCanvas::RegisterClass("Test");
    TestColliderBase::RegisterClass("Test");
    TestDerivedCollider::RegisterClass("Test");
    TestFreedComponent::RegisterClass("Test");
    TestAsset::RegisterClass("Test");
    TestAssetUser::RegisterClass("Test");
}

void EnsureComponentTestModule()
{
    using namespace ComponentTestClassesLocal;
    // Fixtures call this in each SetUp, so the module's own registration serves as the guard.
    if (FindModule("ComponentRequirementTest") != nullptr)
        return;
    ModuleDescription module;
    module.name = "ComponentRequirementTest";
    // The description is a local, but the arrays it points to have static storage and outlive this
    // call.
    module.componentRequirements = kRequirements;
    module.componentRequirementCount = std::size(kRequirements);
    module.componentConflicts = kConflicts;
    module.componentConflictCount = std::size(kConflicts);
    module.componentsAllowingMultiple = kAllowMultiple;
    module.componentsAllowingMultipleCount = std::size(kAllowMultiple);
    RegisterModule(module);
    // Tables built earlier would lack these rows.
    CleanupComponentRequirements();
}
