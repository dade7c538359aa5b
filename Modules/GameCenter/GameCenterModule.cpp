/*
 * Connects the platform layer's game service to the engine through a single static host object.
 * Registering the module hands its initialise and clean-up to the registry; the initialise
 * installs the host and the player loop step, and the layer then calls the host for script
 * classes, textures and focus changes. The loaded flag, the step flag and the focus handler are
 * plain globals without locking, so all of this has to run on one thread.
 */
#include "Modules/GameCenter/GameCenterModule.h"

#include "Modules/GameCenter/Generated/GameCenterScriptingClasses.h"
#include "Modules/ImageConversion/ImageConversion.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"
#include "Runtime/BaseClasses/PlayerLoopCallbacks.h"
#include "Runtime/BaseClasses/ObjectRegistry.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Scripting/ScriptingWrappers.h"
#include "Runtime/Utilities/ModuleRegistry.h"

namespace GameCenterModuleCpp
{
constexpr int32_t kDefaultUserImageSize = 76;

bool s_Loaded = false;
bool s_StepInstalled = false;
// Independent of the module's life: neither Initialize nor Cleanup touches it, so the shell may
// set it before the module is loaded.
GameCenterFocusHandler s_FocusHandler = nullptr;

// A new texture of that size, one image without mips; null when the engine refuses it.
Texture2D* NewTexture(int32_t size)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    // On failure the object already exists and nobody else holds it, so it is destroyed here
    // before null is returned.
    if (!texture->InitTexture(size, size, kTexFormatARGB32, 0, 1, -1))
    {
        DestroySingleObject(texture);
        return nullptr;
    }
    texture->AwakeFromLoad(AwakeFromLoadMode::InstantiateOrCreateFromCode);
    return texture;
}

class ModuleHost final : public IGameCenterHost
{
public:
    ScriptingClassPtr PlatformClass() override { return GetGameCenterScriptingClasses()->gameCenterPlatform; }
    ScriptingClassPtr AchievementDataClass() override { return GetGameCenterScriptingClasses()->gcAchievementData; }
    ScriptingClassPtr ScoreDataClass() override { return GetGameCenterScriptingClasses()->gcScoreData; }

    ScriptingObjectPtr CreateDefaultUserImage() override
    {
        Texture2D* texture = NewTexture(kDefaultUserImageSize);
        // A texture the engine refused becomes a null script object and not a wrapper around
        // nothing.
        return texture != nullptr ? GetOrCreateScriptingWrapper(texture) : nullptr;
    }

    ScriptingObjectPtr TextureFromImage(const uint8_t* png, size_t size) override
    {
        Texture2D* texture = NewTexture(kDefaultUserImageSize);
        if (texture == nullptr)
            return nullptr;
        LoadImageIntoTexture2D(*texture, png, size, false, false);
        return GetOrCreateScriptingWrapper(texture);
    }

    void SetPlayerFocus(bool focused) override
    {
        if (s_FocusHandler != nullptr)
            s_FocusHandler(focused);
    }
};

ModuleHost s_Host;

void Initialize()
{
    s_Loaded = true;
    SetGameCenterHost(&s_Host);
    // The step table entry is written once per load, so a repeated Initialize leaves the slot
    // alone.
    if (!s_StepInstalled)
    {
        GetPlayerLoopStepTable().callbacks[kPostLateUpdateExecuteGameCenterCallbacks] = &DeliverNextGameCenterCallback;
        s_StepInstalled = true;
    }
}

void Cleanup()
{
    s_Loaded = false;
    // The layer is reset while the host is still installed; the host is taken away only
    // afterwards.
    ResetGameCenterLayer();
    SetGameCenterHost(nullptr);
    // With the flag cleared, a later Initialize fills the step slot again.
    s_StepInstalled = false;
}
} // namespace GameCenterModuleCpp

bool IsModuleLoaded_GameCenter()
{
    return GameCenterModuleCpp::s_Loaded;
}

IGameCenterHost& GetGameCenterModuleHost()
{
    // Returns the static object whether or not it is installed at the moment, so the reference
    // stays valid across clean-up.
    return GameCenterModuleCpp::s_Host;
}

void SetGameCenterFocusHandler(GameCenterFocusHandler handler)
{
    GameCenterModuleCpp::s_FocusHandler = handler;
}

void RegisterModule_GameCenter()
{
    ModuleDescription module;
    module.name = "GameCenter";
    module.initialize = &GameCenterModuleCpp::Initialize;
    module.cleanup = &GameCenterModuleCpp::Cleanup;
    RegisterModule(module);
}
