// The conversions from script values to engine values that writers share.
#include "Runtime/MonoSerialization/CommandSupport.h"

#include "Runtime/MonoSerialization/Tests/DirectMemoryTestSupport.h"
#include "Runtime/Scripting/Backend/ScriptingClass.h"

namespace ScriptValueConversionTestsDetail
{
using namespace DirectMemoryTests;
using namespace CommandSupport;

using ScriptValueConversions = DirectMemoryFixture;

ArrayInfo InfoOf(System::Object* array, int32_t length)
{
    return ArrayInfo{reinterpret_cast<ScriptingArrayPtr>(array), length};
}

TEST_F(ScriptValueConversions, StringsAndReferences)
{
    EXPECT_STREQ(ScriptStringToEngine(nullptr).c_str(), "");
    Ref<Array<System::String>> names = Array<System::String>::New(3);
    (*names)[0] = System::String::FromUtf8("a1");
    (*names)[2] = System::String::FromUtf8("");
    dynamic_array<core::string> texts(kMemTest);
    texts.push_back(core::string("stale"));
    ScriptStringArrayToEngine(InfoOf(names.GetObject(), 3), texts);
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_STREQ(texts[0].c_str(), "a1");
    EXPECT_STREQ(texts[1].c_str(), "");
    ScriptStringArrayToEngine(ArrayInfo{}, texts);
    EXPECT_TRUE(texts.empty());

    DirectMemoryTestObject* native = MakeNative();
    Ref<Array<QuarnEngine::Object>> targets = Array<QuarnEngine::Object>::New(2);
    (*targets)[1] = WrapperOf(native);
    dynamic_array<int32_t> ids(kMemTest);
    EngineObjectArrayToReferences(InfoOf(targets.GetObject(), 2), ids);
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], 0);
    EXPECT_EQ(ids[1], native->GetInstanceID());
}

TEST_F(ScriptValueConversions, ClassValuesCopyOutAndNullFieldsGetAnObject)
{
    Ref<Array<QuarnEngine::RectOffset>> offsets = Array<QuarnEngine::RectOffset>::New(2);
    (*offsets)[0] = ScriptRuntime::New<QuarnEngine::RectOffset>();
    (*offsets)[0]->GetNative()->m_Left = 4;
    dynamic_array<::RectOffset> values(kMemTest);
    ScriptObjectArrayToNative(InfoOf(offsets.GetObject(), 2), values);
    ASSERT_EQ(values.size(), 2u);
    EXPECT_EQ(values[0].m_Left, 4);
    EXPECT_EQ(values[1].m_Left, 0) << "a null element gives the defaults";
    EXPECT_TRUE((*offsets)[1].IsNull()) << "the array form makes nothing";

    Holder* holder = Make<Holder>();
    SerializationCommand command;
    command.offset = static_cast<int32_t>(reinterpret_cast<uint8_t*>(&holder->m_Padding) - reinterpret_cast<uint8_t*>(holder));
    command.fieldClass = QuarnEngine::RectOffset::StaticClass();
    SerializationCommandContext context;
    context.target = holder;
    const ::RectOffset offset = ScriptObjectToNative<::RectOffset>(context, command);
    EXPECT_EQ(offset.m_Top, 0);
    EXPECT_FALSE(holder->m_Padding.IsNull()) << "the single form stores the object it made";
}
} // namespace ScriptValueConversionTestsDetail
