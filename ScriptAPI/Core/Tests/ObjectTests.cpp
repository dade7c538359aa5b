#include "ScriptAPI/Core/Object.h"

#include "ScriptAPI/Core/Tests/ScriptAPITestRuntime.h"

#include <gtest/gtest.h>

#include <cstring>

namespace ObjectTests
{
using namespace ScriptRuntime;

void EnsureCoreModule()
{
    ScriptAPITests::EnsureCoreModuleScripts();
}

// The engine finds the native pointer by name and writes and reads it at offset 16, through no C++ member.
TEST(Object, NativePointerIsTheFirstFieldWhenRegistered)
{
    EnsureCoreModule();
    Image* core = FindImage("QuarnEngine.CoreModule.dll");
    ASSERT_NE(core, nullptr);
    Class* object = core->FindClass("QuarnEngine", "Object");
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object, ClassOf<QuarnEngine::Object>());
    EXPECT_EQ(object->GetParent(), GetCorlibClass(CorlibClass::Object));
    EXPECT_EQ(object->GetInstanceSize(), 24);

    Field* cached = object->FindField("m_CachedPtr");
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->GetOffset(), 16);
    EXPECT_EQ(cached->GetFlags() & 0x7u, static_cast<uint32_t>(kFieldPrivate));
    EXPECT_EQ(cached->GetType()->GetClass(), GetCorlibClass(CorlibClass::IntPtr));

    Ref<QuarnEngine::Object> wrapper = New<QuarnEngine::Object>();
    EXPECT_EQ(wrapper->GetCachedPtr(), nullptr);
    int native = 0;
    void* address = &native;
    std::memcpy(reinterpret_cast<char*>(wrapper.GetObject()) + cached->GetOffset(), &address, sizeof(address));
    EXPECT_EQ(wrapper->GetCachedPtr(), &native);
    DrainDeferredReleases();
}
} // namespace ObjectTests
