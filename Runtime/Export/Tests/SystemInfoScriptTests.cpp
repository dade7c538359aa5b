// QuarnEngine.SystemInfo from script code: the operating system and device as the platform layer
// describes them.
#include "PlatformDependent/iPhonePlayer/Services/DeviceInfo.h"
#include "ScriptAPI/Camera.h"
#include "ScriptAPI/QualitySettings.h"
#include "ScriptAPI/Screen.h"
#include "ScriptAPI/SystemInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace SystemInfoScriptTests
{
using QuarnEngine::SystemInfo;

std::string Text(const ScriptRuntime::Ref<System::String>& text)
{
    return text.IsNull() ? std::string("<null>") : text->ToUtf8();
}

TEST(SystemInfo, DescribesTheSystemAndDeviceAsThePlatformLayerDoes)
{
    EXPECT_EQ(Text(SystemInfo::get_operatingSystem()), std::string(GetSystemName()) + " " + GetSystemVersion());
    EXPECT_EQ(Text(SystemInfo::get_deviceModel()), GetDeviceModel());
    const char* name = ::GetDeviceName();
    EXPECT_EQ(Text(SystemInfo::get_deviceName()), name != nullptr && name[0] != '\0' ? name : "<null>");
    EXPECT_EQ(SystemInfo::get_operatingSystemFamily(), QuarnEngine::OperatingSystemFamily::Other);
    EXPECT_EQ(SystemInfo::get_deviceType(), QuarnEngine::DeviceType::Handheld);
    EXPECT_TRUE(SystemInfo::get_supportsImageEffects());
    // The binding's own method answers as the property does.
    EXPECT_EQ(Text(SystemInfo::GetOperatingSystem()), Text(SystemInfo::get_operatingSystem()));
    EXPECT_EQ(SystemInfo::GetDeviceType(), SystemInfo::get_deviceType());
}

// The enumerations of these classes carry their values in the metadata, where script code's
// "is this value defined" checks look.
TEST(SystemInfo, EnumerationValuesAreInTheMetadataWhenRegistered)
{
    const struct
    {
        ScriptRuntime::Class* type;
        const char* name;
        int32_t value;
    } cases[] = {
        {ScriptRuntime::ClassOf<QuarnEngine::DeviceType>(), "Handheld", 1},
        {ScriptRuntime::ClassOf<QuarnEngine::OperatingSystemFamily>(), "Linux", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::ShadowQuality>(), "All", 2},
        {ScriptRuntime::ClassOf<QuarnEngine::ShadowResolution>(), "VeryHigh", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::ScreenOrientation>(), "AutoRotation", 5},
        {ScriptRuntime::ClassOf<QuarnEngine::FullScreenMode>(), "Windowed", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::CameraClearFlags>(), "Depth", 3},
        {ScriptRuntime::ClassOf<QuarnEngine::Camera::MonoOrStereoscopicEye>(), "Mono", 2},
    };
    for (const auto& c : cases)
    {
        ASSERT_NE(c.type, nullptr);
        SCOPED_TRACE(c.type->GetName());
        EXPECT_TRUE(c.type->IsEnum());
        ScriptRuntime::Field* field = c.type->FindField(c.name);
        ASSERT_NE(field, nullptr);
        EXPECT_NE(field->GetFlags() & ScriptRuntime::kFieldLiteral, 0u);
        EXPECT_EQ(*static_cast<const int32_t*>(field->GetStaticAddress()), c.value);
    }
}
} // namespace SystemInfoScriptTests
