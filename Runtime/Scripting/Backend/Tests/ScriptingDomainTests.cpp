/*
 * Tests opening assemblies, attaching threads to the script domain and creating objects by class.
 * Attach scopes can be nested, and objects made on a worker thread are released when its outermost
 * scope closes, which a weak handle observes from inside that thread. Creation and lookup report
 * failure by returning null.
 */
#include "Runtime/Scripting/Backend/ScriptingDomain.h"

#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingGC.h"
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

#include <thread>

namespace ScriptingDomainTests
{
using namespace BackendTestScripts;

class ScriptingDomainFixture : public ScriptingTest
{
};

TEST_F(ScriptingDomainFixture, AssemblyOpensWhenNamedByFileOrPlainName)
{
    ScriptingDomainPtr domain = ScriptingGetRootDomain();
    ASSERT_NE(domain, nullptr);
    ScriptingAssemblyPtr assembly = ScriptingDomainOpenAssembly(domain, "BackendTests.dll");
    ASSERT_NE(assembly, nullptr);
    ScriptingImagePtr image = ScriptingAssemblyGetImage(assembly);
    EXPECT_STREQ(ScriptingImageGetName(image), "BackendTests");
    // The name with and without the extension must lead to the same assembly pointer, not to a
    // second copy.
    EXPECT_EQ(ScriptingDomainOpenAssembly(domain, "BackendTests"), assembly);
    EXPECT_EQ(ScriptingDomainOpenAssembly(domain, "Missing.dll"), nullptr);
    EXPECT_EQ(ScriptingDomainOpenAssembly(domain, ""), nullptr);

    const int32_t count = ScriptingImageGetClassCount(image);
    ASSERT_GT(count, 0);
    bool foundDog = false;
    for (int32_t i = 0; i < count; ++i)
        foundDog |= ScriptingImageGetClass(image, i) == Dog::StaticClass();
    EXPECT_TRUE(foundDog);
}

TEST_F(ScriptingDomainFixture, MainThreadIsAttachedWhenNoScopeIsOpen)
{
    EXPECT_TRUE(ScriptingThreadIsAttached());
    ScriptingThreadAttachScope scope(ScriptingGetRootDomain());
    EXPECT_TRUE(ScriptingThreadIsAttached());
}

TEST_F(ScriptingDomainFixture, EngineThreadIsAttachedOnceAndReleasesItsObjectsWhenTheScopeCloses)
{
    bool attachedBefore = true;
    bool attachedInside = false;
    bool sameRecord = false;
    ScriptingGCHandle watcher;
    std::thread worker(
        [&]
        {
            attachedBefore = ScriptingThreadIsAttached();
            {
                // This is the worker's outermost scope, so its end is the point at which the
                // thread's objects are let go.
                ScriptingThreadAttachScope outer(ScriptingGetRootDomain());
                attachedInside = ScriptingThreadIsAttached();
                ScriptingThreadPtr record = ScriptingThreadAttach(ScriptingGetRootDomain());
                {
                    ScriptingThreadAttachScope inner(ScriptingGetRootDomain());
                    // Attaching again inside a nested scope must return the existing thread record
                    // rather than make a new one.
                    sameRecord = ScriptingThreadAttach(ScriptingGetRootDomain()) == record;
                    // No reference is kept beyond the weak one, so the object's life depends on
                    // the thread's open scope alone.
                    watcher.AcquireWeak(ScriptingObjectNew(Dog::StaticClass()));
                }
                // The inner scope is not the thread's outermost: the new object is still there.
                EXPECT_NE(watcher.Resolve(), nullptr);
            }
            EXPECT_EQ(watcher.Resolve(), nullptr);
        });
    // The worker writes the flags without any locking, so they may be read only after the join.
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedInside);
    EXPECT_TRUE(sameRecord);
    watcher.Release();
}

TEST_F(ScriptingDomainFixture, CreationGivesNullWhenTheClassHasNoInstances)
{
    ScriptingImagePtr image = ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), "BackendTests.dll");
    // An interface and the ValueType base class cannot have instances of their own, and both are
    // answered with null.
    EXPECT_EQ(ScriptingObjectNew(ScriptingClassFromName(image, "BackendTestScripts", "IGreeter")), nullptr);
    EXPECT_EQ(ScriptingObjectNew(ScriptingClassFromName(ScriptingGetCorlib(), "System", "ValueType")), nullptr);
    ScriptingObjectPtr dog = ScriptingObjectNew(Dog::StaticClass());
    ASSERT_NE(dog, nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(dog), Dog::StaticClass());
    // A null object is reported as false, meaning no constructor ran.
    EXPECT_FALSE(ScriptingRunDefaultConstructor(nullptr));
}
} // namespace ScriptingDomainTests
