#pragma once
// ScreenCaptureSettings: a pending high-resolution capture of the camera render scaler: whether one is
// asked for, the supersampling factor, where the file goes (folder, name prefix), the image size and
// whether it goes through the filter at which quality.
#include "ScriptAPI/Core/Attributes.h"
#include "ScriptAPI/Core/PropertyAttributes.h"
#include "ScriptAPI/Core/Vector2.h"

#include <cstdint>

namespace OstrevanPlugins
{
class SCRIPT_ATTR(Serializable) ScreenCaptureSettings final : public System::Object
{
    SCRIPT_CLASS(ScreenCaptureSettings, System::Object)

public:
    void Ctor();

    SCRIPT_HIDDEN static constexpr const char* kDefaultFolder = "Captures/";
    SCRIPT_HIDDEN static constexpr const char* kDefaultPrefix = "capture";
    SCRIPT_HIDDEN static constexpr float kDefaultQuality = 0.85f;

    bool requested = false;
    SCRIPT_ATTR(Range(1.0f, 4.0f))
    int32_t factor = 1;
    // Read as a file path: its directory part is the folder the capture goes to.
    ScriptRuntime::Ref<System::String> folder;
    ScriptRuntime::Ref<System::String> prefix;
    QuarnEngine::Vector2 size{1920.0f, 1080.0f};
    bool useShader = true;
    SCRIPT_ATTR(Range(0.0f, 1.0f))
    float quality = kDefaultQuality;
};
} // namespace OstrevanPlugins
