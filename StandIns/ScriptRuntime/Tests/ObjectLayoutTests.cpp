/*
 * Pins the memory layout of script objects as code that reads them by raw offset sees it. The
 * sizes are checked at compile time; the tests then read fields at fixed byte offsets and compare
 * them with what the typed interface or the registered field offsets say. Adding or moving a field
 * in one of these types breaks such an offset. These tests use no fixture, so each calls
 * EnsureRuntime before it touches a class or an object.
 */
#include "StandIns/ScriptRuntime/Tests/SampleBehaviour.h"
#include "StandIns/ScriptRuntime/Tests/ScriptRuntimeTestSupport.h"

#include <cstddef>

using namespace ScriptRuntime;
using ScriptRuntimeTests::EnsureRuntime;

// The prefix lies in front of the object; at 16 bytes it does not disturb the object's 16-byte
// alignment.
static_assert(sizeof(ObjectPrefix) == 16);
static_assert(sizeof(System::Object) == 16, "header: vtable pointer, class record");
// A reference is a single pointer, so a Ref field takes the same room as a raw one.
static_assert(sizeof(Ref<System::Object>) == 8);
// 16 bytes of header, the items pointer at 16, the count at 24, and four bytes up to 32.
static_assert(sizeof(System::Collections::Generic::List<int32_t>) == 32);

namespace ObjectLayoutTestsCpp
{
// Distance in bytes; both pointers must lie in the same object for the subtraction to mean
// anything.
ptrdiff_t OffsetIn(const void* object, const void* member)
{
    return static_cast<const char*>(member) - static_cast<const char*>(object);
}
} // namespace ObjectLayoutTestsCpp
using ObjectLayoutTestsCpp::OffsetIn;

TEST(ObjectLayout, HeaderHoldsVtableThenClassAndCountsSitInThePrefix)
{
    EnsureRuntime();
    Ref<Sample::Mover> mover = New<Sample::Mover>();
    System::Object* object = mover.GetObject();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object) % 16, 0u);
    // The class record follows the 8-byte vtable pointer.
    EXPECT_EQ(*reinterpret_cast<Class**>(reinterpret_cast<char*>(object) + 8), ClassOf<Sample::Mover>());
    EXPECT_EQ(object->GetClass(), ClassOf<Sample::Mover>());
    EXPECT_EQ(GetReferenceCount(object), 1);
    // The native pointer of an engine wrapper is the first field.
    EXPECT_EQ(ClassOf<QuarnEngine::Object>()->FindField("m_CachedPtr")->GetOffset(), 16);
    // Registered offsets match the C++ layout, value-type offsets include the header.
    EXPECT_EQ(ClassOf<Sample::Mover>()->FindField("m_Speed")->GetOffset(), OffsetIn(object, &mover->m_Speed));
    // x takes the first four bytes after the header, so y is at 20 in the boxed form, although it
    // is at 4 in a bare Vector2.
    EXPECT_EQ(ClassOf<Sample::Vector2>()->FindField("y")->GetOffset(), 16 + 4);
    EXPECT_EQ(ClassOf<Sample::Mover>()->GetInstanceSize(), static_cast<int32_t>(sizeof(Sample::Mover)));
    // The engine's user-data slot sits at the offset the runtime reports.
    Class* cls = ClassOf<Sample::Counter>();
    // Its address serves as a value that nothing else would have put in the slot.
    int marker = 0;
    cls->SetUserData(&marker);
    EXPECT_EQ(*reinterpret_cast<void**>(reinterpret_cast<char*>(cls) + Class::GetUserDataOffset()), &marker);
    // The class record outlives this test, so it must not keep the address of a local.
    cls->SetUserData(nullptr);
}

TEST(ObjectLayout, StringsArraysBoxesAndListsKeepTheirOffsets)
{
    EnsureRuntime();
    Ref<System::String> text = System::String::FromUtf8("abc");
    const char* base = reinterpret_cast<const char*>(text.GetObject());
    // The length is a 32-bit number at 16, directly followed by the UTF-16 characters at 20. The
    // zero after the last one is not part of the length.
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(base + 16), 3);
    EXPECT_EQ(reinterpret_cast<const char16_t*>(base + 20)[1], u'b');
    EXPECT_EQ(reinterpret_cast<const char16_t*>(base + 20)[3], u'\0');

    Ref<System::Array<int32_t>> numbers = System::Array<int32_t>::New(3);
    (*numbers)[2] = 7;
    const char* array = reinterpret_cast<const char*>(numbers.GetObject());
    // The length is read as a pointer-sized number at 24, and elements start at 32. Element 2 of
    // an int array is therefore at 32 + 8 = 40.
    EXPECT_EQ(*reinterpret_cast<const intptr_t*>(array + 24), 3);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(array + 32 + 2 * 4), 7);
    EXPECT_EQ(numbers.GetObject()->GetClass()->GetElementClass(), GetCorlibClass(CorlibClass::Int32));

    Ref<System::Object> boxed = Box(Sample::Vector2{1.5f, 2.5f});
    // The value follows the 16-byte header: x at 16, y at 20.
    EXPECT_EQ(*reinterpret_cast<const float*>(reinterpret_cast<const char*>(boxed.GetObject()) + 20), 2.5f);
    EXPECT_EQ(boxed.GetObject()->GetClass(), ClassOf<Sample::Vector2>());

    auto list = New<System::Collections::Generic::List<int32_t>>();
    list->Add(5);
    list->Add(6);
    const char* listBase = reinterpret_cast<const char*>(list.GetObject());
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(listBase + 24), 2);
    // The items are an array object of their own, so the second element is found at 32 + 4 from
    // its start, not from the list's.
    System::Object* items = *reinterpret_cast<System::Object* const*>(listBase + 16);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(*reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(items) + 32 + 4), 6);
}

TEST(ObjectLayout, InterfaceReferencesStoreTheObjectStart)
{
    EnsureRuntime();
    Ref<Sample::Mover> mover = New<Sample::Mover>();
    Ref<Sample::IMovable> movable = mover;
    // An interface base can lie at another address than the object, yet GetObject gives the
    // object's start while Get gives the interface pointer.
    EXPECT_EQ(movable.GetObject(), mover.GetObject());
    EXPECT_EQ(movable.Get(), static_cast<Sample::IMovable*>(mover.Get()));
    EXPECT_EQ(movable->GetPosition().x, 0.0f);
    // Built from the interface pointer alone, the reference still has to find its way back to the
    // object's start.
    Ref<Sample::IMovable> fromInterfacePointer(static_cast<Sample::IMovable*>(mover.Get()));
    EXPECT_EQ(fromInterfacePointer.GetObject(), mover.GetObject());
}

TEST(ObjectLayout, EngineCreatesObjectsWithoutTheScriptConstructor)
{
    EnsureRuntime();
    System::Object* object = AllocateObject(ClassOf<Sample::Mover>());
    ASSERT_NE(object, nullptr);
    Sample::Mover* mover = static_cast<Sample::Mover*>(object);
    EXPECT_EQ(mover->m_Speed, 0.0f); // the C++ constructor only
    EXPECT_TRUE(mover->m_DisplayName.IsNull());
    System::Exception* exception = nullptr;
    // Run as a separate step, which lets an engine create the object first and construct it later.
    EXPECT_TRUE(RunDefaultConstructor(object, &exception));
    EXPECT_EQ(exception, nullptr);
    EXPECT_EQ(mover->m_Speed, 1.0f);                                 // now the script constructor ran
    EXPECT_EQ(AllocateObject(ClassOf<Sample::IMovable>()), nullptr); // interfaces cannot be made
    // For a value type the result is a box whose value starts out as zero.
    System::Object* boxed = AllocateObject(ClassOf<Sample::Vector2>());
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(Unbox<Sample::Vector2>(boxed).x, 0.0f);
    // These objects were handled through bare pointers, so pending releases are settled here
    // instead of being left to a later test.
    DrainDeferredReleases();
}
