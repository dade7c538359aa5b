// The offsets engine code reads script objects by: they are properties of the runtime, shared with
// the compiled script code, and every one of them is relied on somewhere in the engine.
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingField.h"
#include "Runtime/Scripting/Backend/ScriptingObject.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "Runtime/Scripting/Backend/Tests/BackendTestScripts.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

namespace ScriptingObjectLayoutTests
{
using namespace BackendTestScripts;

// Copies the bytes out with memcpy instead of dereferencing a cast pointer, so reading any offset
// breaks no aliasing or alignment rule. The offset is in bytes from the object's start, header
// included, and T has to be trivially copyable.
template <class T> T ReadAt(const void* object, size_t offset)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(object) + offset, sizeof(T));
    return value;
}

class ScriptingObjectLayoutFixture : public ScriptingTest
{
};

TEST_F(ScriptingObjectLayoutFixture, NativePointerIsAt16WhenSetOnAWrapper)
{
    Ref<QuarnEngine::Object> wrapper = ScriptRuntime::New<QuarnEngine::Object>();
    int native = 0;
    ScriptingObjectWithIntPtrField<int> field(wrapper.GetObject());
    // A new wrapper starts with no native object, so the read after SetPtr can't pass on a
    // leftover value.
    EXPECT_EQ(field.GetPtr(), nullptr);
    field.SetPtr(&native);
    EXPECT_EQ(wrapper->GetCachedPtr(), &native);
    EXPECT_EQ(ReadAt<void*>(wrapper.GetObject(), 16), &native);
    EXPECT_EQ(field.GetPtr(), &native);
    // A null script object gives a null pointer; nothing is read at offset 16 in that case.
    EXPECT_EQ(ScriptingObjectWithIntPtrField<int>(nullptr).GetPtr(), nullptr);
}

TEST_F(ScriptingObjectLayoutFixture, ClassIsTheSecondHeaderWordWhenReadThroughTheLayer)
{
    // The header's first word is the C++ virtual-table pointer on this runtime; the class is the second.
    Ref<Dog> dog = ScriptRuntime::New<Dog>();
    EXPECT_EQ(ScriptingObjectGetClass(dog.GetObject()), Dog::StaticClass());
    // Reads the raw word as well: the class pointer follows one 8-byte pointer, so the accessor
    // and the fixed offset have to agree.
    EXPECT_EQ(ReadAt<ScriptingClassPtr>(dog.GetObject(), 8), Dog::StaticClass());
}

TEST_F(ScriptingObjectLayoutFixture, LengthIsAt16WhenAStringIsMade)
{
    ScriptingStringPtr string = ScriptingStringNew("abc");
    EXPECT_EQ(ReadAt<int32_t>(string, 16), 3);
    // The characters start right after the 4-byte length, 16 + 4 = 20, with no padding, since a
    // char16_t needs only 2-byte alignment.
    EXPECT_EQ(static_cast<const void*>(ScriptingStringGetChars(string)),
              static_cast<const char*>(static_cast<void*>(string)) + 20);
    EXPECT_EQ(ReadAt<char16_t>(string, 20), u'a');
}

TEST_F(ScriptingObjectLayoutFixture, LengthIsAt24AndElementsAt32WhenAnArrayIsMade)
{
    ScriptingClassPtr int32Class = ScriptingClassFromName(ScriptingGetCorlib(), "System", "Int32");
    // Five elements of 4 bytes each: the element size comes before the length in the arguments.
    ScriptingArrayPtr array = ScriptingArrayNew(int32Class, 4, 5);
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(ReadAt<int64_t>(array, 24), 5);
    EXPECT_EQ(ScriptingArrayLength(array), 5);
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);
    char* start = reinterpret_cast<char*>(array);
    EXPECT_EQ(ScriptingArrayGetElementAddress(array, 4, 0), start + 32);
    // Element 3 of 4-byte elements lies at 32 + 3 * 4 = 44.
    EXPECT_EQ(ScriptingArrayGetElementAddress(array, 4, 3), start + 44);
    // Object elements are 8-byte references, so index 2 lies at 32 + 2 * 8 = 48. The address is
    // only compared, never read, as this array really holds Int32 values.
    EXPECT_EQ(static_cast<void*>(ScriptingArrayGetObjectElementAddress(array, 2)), start + 48);
    EXPECT_EQ(static_cast<void*>(ScriptingArrayGetFirstElementAddress(array)), start + 32);
}

TEST_F(ScriptingObjectLayoutFixture, DataIsAt16WhenAValueIsBoxed)
{
    Point point{1.5f, -2.0f, 7};
    Ref<System::Object> boxed = ScriptRuntime::Box(point);
    // Unboxing gives a pointer into the box, just past the two header words, and not a copy. The
    // pointer is therefore good only while the box lives.
    EXPECT_EQ(ScriptingObjectUnbox(boxed.GetObject()), reinterpret_cast<char*>(boxed.GetObject()) + 16);
    const Point* data = static_cast<const Point*>(ScriptingObjectUnbox(boxed.GetObject()));
    EXPECT_EQ(data->tag, 7);
    EXPECT_EQ(data->y, -2.0f);
}

TEST_F(ScriptingObjectLayoutFixture, FieldOffsetsCountTheHeaderWhenTheClassIsAValueType)
{
    ScriptingImagePtr image = ScriptingDomainOpenAssembly(ScriptingGetRootDomain(), "BackendTests.dll");
    ScriptingClassPtr pointClass = ScriptingClassFromName(image, "BackendTestScripts", "Point");
    // The runtime counts a value type's field offsets as if the value were boxed. Code that holds
    // a bare Point has to take the 16 header bytes off again to get the C++ offset.
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetFieldByName(pointClass, "x")), 16 + int(offsetof(Point, x)));
    EXPECT_EQ(ScriptingFieldGetOffset(ScriptingClassGetFieldByName(pointClass, "tag")), 16 + int(offsetof(Point, tag)));
}

TEST_F(ScriptingObjectLayoutFixture, ItemsAreAt16AndCountAt24WhenAListIsFilled)
{
    using IntList = System::Collections::Generic::List<int32_t>;
    Ref<IntList> list = ScriptRuntime::New<IntList>();
    list->Add(11);
    list->Add(22);
    list->Add(33);
    // The list holds a reference to its backing array at 16; that reference takes 8 bytes, which
    // puts the count at 24.
    ScriptingArrayPtr items = ReadAt<ScriptingArrayPtr>(list.GetObject(), 16);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(ReadAt<int32_t>(list.GetObject(), 24), 3);
    // The backing array may have spare capacity, so its length is only a lower-bound check; the
    // count at 24 tells how many elements are in use.
    EXPECT_GE(ScriptingArrayLength(items), 3);
    EXPECT_EQ(*static_cast<int32_t*>(ScriptingArrayGetElementAddress(items, 4, 2)), 33);
}
} // namespace ScriptingObjectLayoutTests
