// Wrappers made on first use from the class-ID table (the nearest base type with a class), never for
// an object that makes its own script object; native types of script classes; wrappers of native
// records that are not engine objects; object arrays.
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Scripting/Tests/WrapperTestClasses.h"
#include "Runtime/Scripting/Tests/WrapperTestFixture.h"
#include "Runtime/Scripting/Tests/WrapperTestGameScripts.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/BaseClasses/Transform/Transform.h"

#include "ScriptAPI/Core/Transform.h"

#include <gtest/gtest.h>

namespace ScriptingWrapperLookupTests
{
using WrapperTests::WrapperFixture;

TEST_F(WrapperFixture, WrapperIsMadeOnceFromTheNearestBaseClassWhenFirstAskedFor)
{
    // UnexposedTestComponent has no class of its own: its base ScriptedTestComponent's class wraps it.
    UnexposedTestComponent* native = Keep(Object::Produce<UnexposedTestComponent>());
    // Producing the native object leaves its handle empty; the lookup on the next line is what
    // fills it.
    EXPECT_FALSE(native->GetScriptHandle().HasTarget()) << "nothing is made before it is asked for";
    ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(native);
    ASSERT_NE(wrapper, nullptr);
    // The walk goes up from the native type. A script class named UnexposedTestComponent does
    // exist, but it derives from System::Object, so the name match is passed over and the base's
    // class is used.
    EXPECT_EQ(ScriptingObjectGetClass(wrapper), QuarnEngine::ScriptedTestComponent::StaticClass());
    // Lookup by object and by instance ID must both return the same pointer, since scripts would
    // otherwise see two identities for one native object.
    EXPECT_EQ(GetOrCreateScriptingWrapper(native), wrapper);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(native->GetInstanceID()), wrapper);
    EXPECT_EQ(GetInstanceIDFromScriptingWrapper(wrapper), native->GetInstanceID());
    // The local variable is a bare pointer that counts for nothing. Past the safe point the
    // wrapper lives through the handle in the native object, which is what the next check relies
    // on.
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    EXPECT_EQ(GetOrCreateScriptingWrapper(native), wrapper) << "the link keeps the wrapper";

    EXPECT_EQ(GetOrCreateScriptingWrapper(nullptr), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(0), nullptr);
    EXPECT_EQ(GetScriptingWrapperForInstanceID(123456789), nullptr); // names nothing
}

// Each row pairs a native type with the class expected for it. EditorExtension has no class and
// falls back to Object, PlainBehaviour falls back to Behaviour, and Transform has a class of its
// own. The null row checks that a null type gives a null class.
TEST_F(WrapperFixture, ScriptClassOfANativeTypeComesFromItsNearestBaseWithAClass)
{
    const struct
    {
        const TypeRecord* type;
        ScriptingClassPtr klass;
    } cases[] = {
        {Object::GetTypeStatic(), QuarnEngine::Object::StaticClass()},
        {EditorExtension::GetTypeStatic(), QuarnEngine::Object::StaticClass()},
        {ScriptedTestObject::GetTypeStatic(), QuarnEngine::Object::StaticClass()}, // its module has no assembly
        {ScriptedTestComponent::GetTypeStatic(), QuarnEngine::ScriptedTestComponent::StaticClass()},
        {UnexposedTestComponent::GetTypeStatic(), QuarnEngine::ScriptedTestComponent::StaticClass()},
        {WrapperTests::PlainBehaviour::GetTypeStatic(), QuarnEngine::Behaviour::StaticClass()},
        {WrapperTests::MonoBehaviour::GetTypeStatic(), QuarnEngine::MonoBehaviour::StaticClass()},
        {Transform::GetTypeStatic(), QuarnEngine::Transform::StaticClass()},
        {GameObject::GetTypeStatic(), QuarnEngine::GameObject::StaticClass()},
        {nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        // The null row has no type record to read a name from.
        SCOPED_TRACE(c.type != nullptr ? c.type->name : "null");
        EXPECT_EQ(FindScriptClassForNativeType(c.type), c.klass);
    }

    // Without a scripting manager there is no class-ID table: no class, no wrapper.
    ScriptedTestComponent* bare = Keep(Object::Produce<ScriptedTestComponent>());
    // The same type mapped to a class in the table above, so the null results below come from the
    // missing manager. The component is made before the manager goes, which leaves the wrapper
    // lookup as the one step under test.
    DestroyManager();
    EXPECT_EQ(FindScriptClassForNativeType(ScriptedTestComponent::GetTypeStatic()), nullptr);
    EXPECT_EQ(GetOrCreateScriptingWrapper(bare), nullptr);
}

TEST_F(WrapperFixture, ObjectThatMakesItsOwnScriptObjectGetsNoGenericWrapper)
{
    WrapperTests::MonoBehaviour* behaviour = Keep(Object::Produce<WrapperTests::MonoBehaviour>());
    // CreatesOwnScriptObject returns true for this type, so the lookup refuses to make a wrapper
    // and must leave the handle empty too. A generic wrapper linked here would take the place of
    // the real script instance.
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), nullptr);
    EXPECT_FALSE(behaviour->GetScriptHandle().HasTarget());
    // Once its script instance exists, that is what it answers with.
    ScriptingObjectPtr instance = ScriptingObjectNewWithNativeObject(Game::Steering::StaticClass(), behaviour);
    ASSERT_NE(instance, nullptr);
    // The refusal covers making a wrapper, not finding one: an instance already linked to the
    // handle is returned as it is.
    EXPECT_EQ(GetOrCreateScriptingWrapper(behaviour), instance);
}

// This direction is not the inverse of the lookup from native type to class. Several script
// classes share one native type: Steering, BridgeDesign and ScriptableObject all map to the native
// MonoBehaviour, because the data of a user script lives in that one type. Classes outside the
// engine's object tree map to null.
TEST_F(WrapperFixture, ScriptClassMapsToTheNativeTypeOfItsOwnKind)
{
    // The expected type is the tests' own native class, registered under the name MonoBehaviour.
    const TypeRecord* nativeBehaviour = WrapperTests::MonoBehaviour::GetTypeStatic();
    const struct
    {
        const char* what;
        ScriptingClassPtr klass;
        const TypeRecord* type;
    } cases[] = {
        {"script component", Game::Steering::StaticClass(), nativeBehaviour},
        {"script-defined asset", Game::BridgeDesign::StaticClass(), nativeBehaviour},
        {"ScriptableObject itself", QuarnEngine::ScriptableObject::StaticClass(), nativeBehaviour},
        {"MonoBehaviour itself", QuarnEngine::MonoBehaviour::StaticClass(), nativeBehaviour},
        {"script component named like an engine class", Game::Transform::StaticClass(), nativeBehaviour},
        {"engine class", QuarnEngine::GameObject::StaticClass(), GameObject::GetTypeStatic()},
        {"engine object root", QuarnEngine::Object::StaticClass(), Object::GetTypeStatic()},
        {"class of a test type", QuarnEngine::ScriptedTestComponent::StaticClass(), ScriptedTestComponent::GetTypeStatic()},
        {"named like a native type, not an engine object", QuarnEngine::UnexposedTestComponent::StaticClass(), nullptr},
        {"user class under a non-script engine base", Game::Mover::StaticClass(), Behaviour::GetTypeStatic()},
        {"System.Object", ScriptRuntime::GetCorlibClass(ScriptRuntime::CorlibClass::Object), nullptr},
        {"an exception", QuarnEngine::QuarnException::StaticClass(), nullptr},
        {"null", nullptr, nullptr},
    };
    // The rows named like something else show that ancestry decides, not the name. Game::Transform
    // yields the script behaviour type rather than the native Transform, and
    // UnexposedTestComponent yields null although a native type has that name. Game::Mover reaches
    // Behaviour without passing MonoBehaviour, so it gets the native Behaviour.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FindNativeTypeForScriptClass(c.klass), c.type);
    }
}

// A native record that is not an engine object, carrying its own handle first.
struct HandleOwner
{
    // Must stay the first field: the wrapper is given the handle's address as its native pointer,
    // and the test expects that to equal the address of the whole record.
    ScriptingGCHandle handle;
    int32_t value = 7;
};

TEST_F(WrapperFixture, HandleOwnerGetsOneWrapperAndANewOneOnlyAfterTheOldWasCollected)
{
    HandleOwner record;
    // A null handle address gives a null wrapper, even with a valid class.
    EXPECT_EQ(GetOrCreateWrapperForHandleOwner(nullptr, QuarnEngine::Object::StaticClass()), nullptr);
    ScriptingObjectPtr first = GetOrCreateWrapperForHandleOwner(&record.handle, QuarnEngine::Object::StaticClass());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(ScriptingObjectWithIntPtrField<HandleOwner>(first).GetPtr(), &record);
    EXPECT_EQ(record.handle.GetKind(), ScriptingGCHandleKind::Strong);
    // The handle still resolves, so the existing wrapper comes back instead of a second one.
    EXPECT_EQ(GetOrCreateWrapperForHandleOwner(&record.handle, QuarnEngine::Object::StaticClass()), first);
    // Empties the handle, so that the next part can start from a weak one.
    record.handle.Release();

    // A weak handle whose target was collected is released and replaced.
    record.handle.AcquireWeak(ScriptingObjectNew(QuarnEngine::Object::StaticClass()));
    ScriptingReachSafePoint();
    ScriptingGCCollect();
    // A precondition for the rest: if the target were still alive, the next call could return it
    // and the replacement path would go untested.
    ASSERT_EQ(record.handle.Resolve(), nullptr);
    ScriptingObjectPtr second = GetOrCreateWrapperForHandleOwner(&record.handle, QuarnEngine::Object::StaticClass());
    ASSERT_NE(second, nullptr);
    // The weak handle has become a strong one, so the new wrapper is held by the record from here
    // on.
    EXPECT_EQ(record.handle.GetKind(), ScriptingGCHandleKind::Strong);
    EXPECT_EQ(record.handle.Resolve(), second);
    record.handle.Release();
}

TEST_F(WrapperFixture, ObjectArrayHoldsTheObjectsInOrderAsItsClass)
{
    // The null in the middle checks that gaps are kept: the array must have length 3 with null at
    // index 1, not two packed elements.
    ScriptingObjectPtr objects[3] = {ScriptingObjectNew(Game::Steering::StaticClass()), nullptr,
                                     ScriptingObjectNew(Game::Steering::StaticClass())};
    ScriptingArrayPtr array = MakeObjectArrayOfClass(objects, 3, Game::Steering::StaticClass());
    ASSERT_NE(array, nullptr);
    // The array's class is the one-dimensional array of the requested element class, not a general
    // object array.
    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(array)),
              ScriptingClassGetArrayClass(Game::Steering::StaticClass(), 1));
    ASSERT_EQ(ScriptingArrayLength(array), 3);
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_EQ(*ScriptingArrayGetObjectElementAddress(array, i), objects[i]);
    // A null source is accepted when the count is 0 and gives an array of length 0.
    EXPECT_EQ(ScriptingArrayLength(MakeObjectArrayOfClass(nullptr, 0, Game::Steering::StaticClass())), 0);

    // Covers the two negative answers: a null class and an ordinary class that is not generic.
    EXPECT_FALSE(IsGenericDictionaryClass(nullptr));
    EXPECT_FALSE(IsGenericDictionaryClass(Game::Steering::StaticClass()));
}
} // namespace ScriptingWrapperLookupTests
