#pragma once
// The game-service layer's binding to the game kit, the local player, and the loading of friends and of
// other players by id with their photos. Results reach script code through GameCenterCallbackQueue.h:
// "ClearFriends", "SetFriends", "SetFriendImage" (or the "Users" forms) at once from the kit's
// completions, the final "TriggerFriendsCallbackWrapper" / "TriggerUsersCallbackWrapper" and the
// authentication answers queued. Main thread (the kit's completions may run elsewhere; every call into
// script code attaches to the runtime).
#include "Runtime/ScriptingTypes/ScriptingGCHandle.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace GameKit
{
struct Player;
} // namespace GameKit

// The text the sign-in answers with when the kit is missing.
constexpr const char* kGameCenterNotSupportedText = "GameCenter is not supported";

// Whether the kit's classes were found: looked up once (until ResetGameCenterLayer).
bool IsGameKitAvailable();

// The one local user of the process, made on first use.
class GameCenterLocalUser
{
public:
    static GameCenterLocalUser& Get();

    bool IsSupported() const { return m_Supported; }
    // Unsupported: "AuthenticateCallbackWrapper"(0, kGameCenterNotSupportedText) now; signed in already:
    // (1, null) now; otherwise installs the kit's authentication handler, which answers queued.
    void Authenticate();
    bool IsAuthenticated() const;
    // Empty when unsupported or without one.
    std::string GetUserName() const;
    std::string GetUserID() const;
    bool IsUnderage() const;
    // The photo stored while signed in; otherwise a new default image, which becomes the stored one.
    ScriptingObjectPtr GetUserImage();

    // The drop of the stored image (the layer's reset).
    void Release();

private:
    GameCenterLocalUser();
    void OnAuthenticationResult(bool signInView, const std::string& error);
    void StoreImage(ScriptingObjectPtr image);

    bool m_Supported = false;
    bool m_SignInViewShown = false;
    ScriptingGCHandle m_Image;
};

// The script's callback (held until its notification is delivered) gets "TriggerFriendsCallbackWrapper"
// with 1 once every friend's photo has loaded.
void LoadGameCenterFriends(ScriptingObjectPtr callback);
// The players of these ids: "TriggerUsersCallbackWrapper" once every photo has loaded, or at once when
// there are none.
void LoadGameCenterUsers(const std::vector<std::string>& userIDs, ScriptingObjectPtr callback);

// The strings of a script string array, in order (none for null).
std::vector<std::string> MakePlatformStringArray(ScriptingArrayPtr strings);
// The texture of a loaded image (a blank one when it has no data): its script object.
ScriptingObjectPtr TextureFromImageData(const std::vector<uint8_t>& png);
// A player's photo: the image when it has data, else a default image.
ScriptingObjectPtr TextureFromPlayerPhoto(const std::vector<uint8_t>& png, const std::string& error);
ScriptingObjectPtr CreateDefaultUserImage();

// The process-wide state back to its start: the local user and its image, the photo counter, the
// achievement cache, banner flag and image counter, the queue; the kit looked up again on next use. For
// the module's clean-up (a player restarted in one process) and tests.
void ResetGameCenterLayer();
