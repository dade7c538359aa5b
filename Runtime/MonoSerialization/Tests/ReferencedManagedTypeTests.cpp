/*
 * Checks that a managed type converts to its names and back: Of turns a class into class,
 * namespace and assembly names, and Resolve looks those three names up again. The terminus is a
 * reserved triple of names that stands for a marker handle. Names that match no loaded class
 * resolve to null.
 */
#include "Runtime/MonoSerialization/ManagedReferenceRegistry.h"

#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"

namespace ReferencedManagedTypeTestsDetail
{
using namespace DirectMemoryTests;

using ReferencedManagedTypes = DirectMemoryFixture;

ReferencedManagedType Names(const char* className, const char* nameSpace, const char* assemblyName)
{
    ReferencedManagedType type;
    type.className = className;
    type.nameSpace = nameSpace;
    type.assemblyName = assemblyName;
    return type;
}

TEST_F(ReferencedManagedTypes, TerminusConvertsBothWays)
{
    const ReferencedManagedType names = ReferencedManagedType::Of(TerminusScriptingClass());
    EXPECT_STREQ(names.className.c_str(), "Terminus");
    EXPECT_STREQ(names.nameSpace.c_str(), "QuarnEngine.DMAT");
    EXPECT_STREQ(names.assemblyName.c_str(), "FAKE_ASM");
    EXPECT_EQ(names.Resolve(), TerminusScriptingClass());
    ScriptingClassPtr handle = TerminusScriptingClass();
    // The handle is a marker and not the address of a class: each of its bytes is 0xFA. Code may
    // compare it but must not follow it.
    const uint8_t* handleBytes = reinterpret_cast<const uint8_t*>(&handle);
    for (size_t i = 0; i < sizeof(handle); ++i)
        EXPECT_EQ(handleBytes[i], 0xFA);
    // Two reserved names with a third of another class are an ordinary lookup.
    EXPECT_EQ(Names("Terminus", "QuarnEngine.DMAT", "Game").Resolve(), nullptr);
    EXPECT_EQ(Names("Terminus", "Other", "FAKE_ASM").Resolve(), nullptr);
}

TEST_F(ReferencedManagedTypes, PlainClassesKeepTheirNamesAndUnloadedOnesResolveToNull)
{
    const ReferencedManagedType names = ReferencedManagedType::Of(Holder::StaticClass());
    EXPECT_STREQ(names.className.c_str(), "Holder");
    EXPECT_STREQ(names.nameSpace.c_str(), "DirectMemoryTests");
    EXPECT_EQ(names.Resolve(), Holder::StaticClass());
    // The namespace and assembly are Holder's real ones, so only the class name can make this
    // lookup fail.
    EXPECT_EQ(Names("Missing", "DirectMemoryTests", names.assemblyName.c_str()).Resolve(), nullptr);
    EXPECT_EQ(ReferencedManagedType().Resolve(), nullptr);
}
} // namespace ReferencedManagedTypeTestsDetail
