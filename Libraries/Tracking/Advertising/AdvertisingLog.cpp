/*
 * Converts between the engine's text objects and UTF-8 std::string, reading a null text as an
 * empty string, and sends prefixed advertising lines to the engine's log as plain messages,
 * warnings or errors.
 */
#include "Libraries/Tracking/Advertising/AdvertisingLog.h"

#include "ScriptAPI/Core/Debug.h"
#include "StandIns/ScriptRuntime/Type.h"

namespace OstrevanTracking::Advertising
{
namespace
{
constexpr const char* kPrefix = "Ads: ";
} // namespace

bool IsEmptyText(const ScriptRuntime::Ref<System::String>& text)
{
    // The null test comes first, so the length is read only from an existing object.
    return !text || text->GetLength() == 0;
}

std::string AdUtf8(const ScriptRuntime::Ref<System::String>& text)
{
    return text ? text->ToUtf8() : std::string();
}

ScriptRuntime::Ref<System::String> AdText(const std::string& text)
{
    return System::String::FromUtf8(text);
}

std::string AdTypeName(System::Object* object)
{
    return object ? AdUtf8(object->GetType()->get_Name()) : std::string("null");
}

void AdLog(const std::string& text)
{
    QuarnEngine::Debug::Log(AdText(kPrefix + text));
}

void AdWarning(const std::string& text)
{
    QuarnEngine::Debug::LogWarning(AdText(kPrefix + text));
}

void AdError(const std::string& text)
{
    QuarnEngine::Debug::LogError(AdText(kPrefix + text));
}
} // namespace OstrevanTracking::Advertising
