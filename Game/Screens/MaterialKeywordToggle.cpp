/*
 * Mirrors value into a material shared by its users, so they all change with it. Awake caches the
 * property id and the keyword state that Update and SetKeyword rely on.
 */
#include "Game/Screens/MaterialKeywordToggle.h"

#include "ScriptAPI/Core/Shader.h"
#include "StandIns/ScriptRuntime/Exception.h"

namespace Brenvik
{
void MaterialKeywordToggle::Awake()
{
    targetRenderer = GetComponent<QuarnEngine::Renderer>();
    if (!targetRenderer)
        ScriptRuntime::ThrowNullReference();
    propertyId = QuarnEngine::Shader::PropertyToID(System::String::FromUtf8(kPropertyName));
    sharedMaterial = targetRenderer->get_sharedMaterial();
    if (!sharedMaterial)
        ScriptRuntime::ThrowNullReference();
    // Starts from the material's own state, so the first Update switches only on a difference.
    keywordOn = sharedMaterial->IsKeywordEnabled(System::String::FromUtf8(kLowKeyword));
}

void MaterialKeywordToggle::Update()
{
    sharedMaterial->SetFloat(propertyId, value);
    // 0.94 selects the low keyword; exactly 0.95f selects the high one.
    SetKeyword(value < kThreshold);
}

void MaterialKeywordToggle::SetKeyword(bool on)
{
    if (on == keywordOn)
        return;
    sharedMaterial->EnableKeyword(System::String::FromUtf8(on ? kLowKeyword : kHighKeyword));
    sharedMaterial->DisableKeyword(System::String::FromUtf8(on ? kHighKeyword : kLowKeyword));
    keywordOn = on;
}
} // namespace Brenvik
