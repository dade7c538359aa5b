#pragma once
// The platform layer's game service (the wrappers over the game kit of StandIns/GameCenterPlugin)
// lies below the engine module that gives it script classes, textures and the player's focus: it
// reaches them through this interface, which the game service module installs when it loads. Without a
// host every result is dropped and the images are null. Main thread.
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>

class IGameCenterHost
{
public:
    virtual ~IGameCenterHost() = default;
    // The script class GameCenterPlatform, whose static result methods are called by name; null while
    // the script assemblies are not loaded.
    virtual ScriptingClassPtr PlatformClass() = 0;
    // The element classes of the result arrays.
    virtual ScriptingClassPtr AchievementDataClass() = 0;
    virtual ScriptingClassPtr ScoreDataClass() = 0;
    // A new blank 76 x 76 texture's script object.
    virtual ScriptingObjectPtr CreateDefaultUserImage() = 0;
    // A new texture with the PNG image loaded into it, through its script object (a texture that does not
    // load keeps its first size).
    virtual ScriptingObjectPtr TextureFromImage(const uint8_t* png, size_t size) = 0;
    // The player's focus, as the shell's focus entry gives it (false while a platform view is up).
    virtual void SetPlayerFocus(bool focused) = 0;
};

// Null removes the host. The host outlives every call of the layer while installed.
void SetGameCenterHost(IGameCenterHost* host);
IGameCenterHost* GetGameCenterHost();
