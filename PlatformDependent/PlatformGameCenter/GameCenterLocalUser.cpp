/*
 * Signs the local player in and loads lists of players with their photos, passing the results to
 * script code by method name. A list request holds the script callback, asks the kit for players,
 * sends a clear and then one record per player, and starts a photo load for each; the photo that
 * brings the shared counter to the list's size queues the final notification. Requests by id also
 * fetch the friend list first, to mark which players are friends. Sign-in answers come from the
 * kit's handler, after the photo is stored when it succeeds. ResetGameCenterLayer returns the
 * shared state to its start.
 */
#include "PlatformDependent/PlatformGameCenter/GameCenterLocalUser.h"

#include "PlatformDependent/PlatformGameCenter/GameCenterAchievements.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterCallbackQueue.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterHost.h"
#include "PlatformDependent/PlatformGameCenter/GameCenterRecords.h"
#include "Runtime/Scripting/Backend/ScriptingArray.h"
#include "Runtime/Scripting/Backend/ScriptingDomain.h"
#include "Runtime/Scripting/Backend/ScriptingString.h"
#include "StandIns/GameCenterPlugin/GameKitSurface.h"
#include "StandIns/ScriptRuntime/String.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

namespace GameCenterLocalUserCpp
{
constexpr int32_t kFriend = 1;
constexpr int32_t kNotFriend = 0;
constexpr int32_t kSuccess = 1;
constexpr int32_t kFailure = 0;

// Three states rather than a bool, so that a failed lookup is remembered too and not repeated on
// each call.
enum class Binding
{
    NotLookedUp,
    Found,
    Missing,
};
Binding s_Binding = Binding::NotLookedUp;
std::unique_ptr<GameCenterLocalUser> s_LocalUser;
ScriptingDomainPtr s_RootDomain = nullptr;
// Completed photo loads of user lists, shared by every list that is loading.
int32_t s_PhotoCounter = 0;

using Completion = std::function<void()>;
using FriendTest = std::function<bool(const GameKit::Player&)>;

// A request's completion queues its notification once: the shared photo counter can reach a request's
// total twice (another request's photos interleaved), and a second entry would deliver through a handle
// the first delivery released.
Completion OneShot(ScriptingGCHandle held, void (*queue)(ScriptingGCHandle))
{
    // Shared through a pointer because the completion is copied into every photo load of a list; a
    // flag held by value would be separate in each copy and could not stop a second firing.
    auto fired = std::make_shared<bool>(false);
    return [held, queue, fired] {
        if (*fired)
            return;
        *fired = true;
        queue(held);
    };
}

// Loads one photo and sends it to the slot given by index. The completion is captured by value, as
// the kit may answer after the caller has returned.
void LoadUserPhoto(const GameKit::Player& player, bool friends, int32_t index, int32_t total, Completion completion)
{
    GameKit::LoadPhoto(player.playerId, [friends, index, total, completion](std::vector<uint8_t> png,
                                                                             const GameKit::Error& error) {
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        ScriptingArguments arguments;
        // A failed load sends a default image and is counted like any other, so one missing photo
        // does not hold back the final notification.
        arguments.AddObject(TextureFromPlayerPhoto(png, error));
        arguments.AddInt(index);
        InvokeGameCenterPlatformMethod(friends ? "SetFriendImage" : "SetUserImage", arguments);
        ++s_PhotoCounter;
        // For a list of 3 loading alone the counter goes 1, 2, 3; the third photo sets it back to
        // 0 for the next list and runs the completion. The total is at least 1 here, since
        // ProcessUsers starts no load for an empty list.
        if (s_PhotoCounter == total)
        {
            s_PhotoCounter = 0;
            completion();
        }
    });
}

void ProcessUsers(const std::vector<GameKit::Player>& players, bool friends, Completion completion,
                  const FriendTest& isFriend)
{
    ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
    const int32_t count = static_cast<int32_t>(players.size());
    {
        // The clear goes first and carries the count, before any record or image is sent to an
        // index from 0 to count - 1.
        ScriptingArguments arguments;
        arguments.AddInt(count);
        InvokeGameCenterPlatformMethod(friends ? "ClearFriends" : "ClearUsers", arguments);
    }
    for (int32_t index = 0; index < count; ++index)
    {
        const GameKit::Player& player = players[static_cast<size_t>(index)];
        GcUserProfileData record{};
        record.userName = GameCenterStringOrNull(player.alias.c_str());
        record.userID = GameCenterStringOrNull(player.playerId.c_str());
        record.isFriend = isFriend(player) ? kFriend : kNotFriend;
        // A placeholder until the player's photo arrives and replaces it under the same index.
        record.image = CreateDefaultUserImage();
        ScriptingArguments arguments;
        // Passed by address: the record is a local that stays alive until after the call below.
        arguments.AddStruct(&record);
        arguments.AddInt(index);
        InvokeGameCenterPlatformMethod(friends ? "SetFriends" : "SetUser", arguments);
        // Started after the record is sent, so the image cannot reach script code before its
        // player, even if the kit answers at once.
        LoadUserPhoto(player, friends, index, count, completion);
    }
    // With no players there is no photo load to run the completion, so it runs here.
    if (count == 0)
        completion();
}

void ProcessNonFriendUsers(const std::vector<GameKit::Player>& players, Completion completion,
                           const std::vector<GameKit::Player>& friends)
{
    std::vector<std::string> friendIDs;
    for (const GameKit::Player& one : friends)
        friendIDs.push_back(one.playerId);
    // binary_search below needs sorted ids; with them each player is checked in logarithmic time
    // instead of by a scan of all friends.
    std::sort(friendIDs.begin(), friendIDs.end());
    friendIDs.erase(std::unique(friendIDs.begin(), friendIDs.end()), friendIDs.end());
    // The test owns its copy of the ids, and false selects the "Users" methods.
    ProcessUsers(players, false, std::move(completion), [friendIDs](const GameKit::Player& player) {
        return std::binary_search(friendIDs.begin(), friendIDs.end(), player.playerId);
    });
}

void LoadUserIDs(const std::vector<std::string>& userIDs, bool friends, Completion completion)
{
    if (userIDs.empty())
    {
        // No ids means no kit request and no "ClearUsers" call: script code gets just the final
        // notification.
        completion();
        return;
    }
    GameKit::LoadPlayers(userIDs, [friends, completion](std::vector<GameKit::Player> players,
                                                        const GameKit::Error& error) {
        // An error ends the request even when some players came with it; the completion still
        // runs, so the held callback is delivered and released.
        if (players.empty() || !error.empty())
        {
            completion();
            return;
        }
        if (friends)
        {
            ProcessUsers(players, true, completion, [](const GameKit::Player&) { return true; });
            return;
        }
        // The players are copied into the second request because the first completion's own list
        // is gone by the time it may answer. An empty friend list marks every player as
        // kNotFriend.
        GameKit::LoadFriends([players, completion](std::vector<GameKit::Player> all, const GameKit::Error&) {
            ProcessNonFriendUsers(players, completion, all);
        });
    });
}
} // namespace GameCenterLocalUserCpp

bool IsGameKitAvailable()
{
    using namespace GameCenterLocalUserCpp;
    if (s_Binding == Binding::NotLookedUp)
        s_Binding = GameKit::IsAvailable() ? Binding::Found : Binding::Missing;
    return s_Binding == Binding::Found;
}

GameCenterLocalUser& GameCenterLocalUser::Get()
{
    using namespace GameCenterLocalUserCpp;
    // Made on first use and destroyed by ResetGameCenterLayer, so a reference from Get must not be
    // kept across a reset.
    if (!s_LocalUser)
        s_LocalUser.reset(new GameCenterLocalUser());
    return *s_LocalUser;
}

GameCenterLocalUser::GameCenterLocalUser()
{
    // Read once per object: a new lookup after a reset takes effect through the new local user
    // that Get then makes.
    m_Supported = IsGameKitAvailable();
    if (GameCenterLocalUserCpp::s_RootDomain == nullptr)
        GameCenterLocalUserCpp::s_RootDomain = ScriptingGetRootDomain();
}

void GameCenterLocalUser::Authenticate()
{
    using namespace GameCenterLocalUserCpp;
    if (!m_Supported)
    {
        ScriptingArguments arguments;
        arguments.AddInt(kFailure);
        arguments.AddString(kGameCenterNotSupportedText);
        InvokeGameCenterPlatformMethod("AuthenticateCallbackWrapper", arguments);
        return;
    }
    if (IsAuthenticated())
    {
        ScriptingArguments arguments;
        arguments.AddInt(kSuccess);
        arguments.AddStringObject(nullptr);
        InvokeGameCenterPlatformMethod("AuthenticateCallbackWrapper", arguments);
        return;
    }
    // The handler captures nothing and goes through Get, so a kit call that comes after a reset
    // reaches the current local user and not the destroyed one.
    GameKit::SetAuthenticateHandler(
        [](bool signInView, const GameKit::Error& error) { Get().OnAuthenticationResult(signInView, error); });
}

// Handles each call of the kit's handler. One sign-in may take two: the first with signInView
// true, which only shows the view, and a later one with the outcome.
void GameCenterLocalUser::OnAuthenticationResult(bool signInView, const std::string& error)
{
    using namespace GameCenterLocalUserCpp;
    IGameCenterHost* host = GetGameCenterHost();
    if (signInView)
    {
        // Presented over the root view; the player has no focus until the kit calls again.
        m_SignInViewShown = true;
        if (host != nullptr)
            host->SetPlayerFocus(false);
        return;
    }
    // Focus is given back only if this object took it away; an outcome without a view leaves focus
    // alone.
    if (m_SignInViewShown)
    {
        if (host != nullptr)
            host->SetPlayerFocus(true);
        m_SignInViewShown = false;
    }
    // The player's state decides the outcome, not the error text. A failure without a text queues
    // (0, null).
    if (!IsAuthenticated())
    {
        QueueGameCenterCallback("AuthenticateCallbackWrapper", kFailure,
                                error.empty() ? std::nullopt : std::optional<std::string>(error));
        return;
    }
    // Success is queued after the photo is stored, so GetUserImage already has it when script code
    // hears of the sign-in. A photo that fails to load stores a default image and still answers
    // with 1.
    GameKit::LoadPhoto(GameKit::LocalPlayerId(), [](std::vector<uint8_t> png, const GameKit::Error& photoError) {
        ScriptingThreadAttachScope attach(ScriptingGetRootDomain());
        Get().StoreImage(TextureFromPlayerPhoto(png, photoError));
        QueueGameCenterCallback("AuthenticateCallbackWrapper", kSuccess, std::nullopt);
    });
}

bool GameCenterLocalUser::IsAuthenticated() const
{
    return m_Supported && GameKit::LocalPlayerIsAuthenticated();
}

std::string GameCenterLocalUser::GetUserName() const
{
    return m_Supported ? GameKit::LocalPlayerAlias() : std::string();
}

std::string GameCenterLocalUser::GetUserID() const
{
    return m_Supported ? GameKit::LocalPlayerId() : std::string();
}

bool GameCenterLocalUser::IsUnderage() const
{
    return m_Supported && GameKit::LocalPlayerIsUnderage();
}

ScriptingObjectPtr GameCenterLocalUser::GetUserImage()
{
    // A stored photo is not handed out once the player is signed out; each call then makes a new
    // default image that replaces it.
    if (IsAuthenticated() && m_Image.HasTarget())
        return m_Image.Resolve();
    StoreImage(CreateDefaultUserImage());
    return m_Image.Resolve();
}

void GameCenterLocalUser::StoreImage(ScriptingObjectPtr image)
{
    // The old handle is released before the member takes the new one, or the old image would stay
    // held.
    m_Image.Release();
    m_Image.AcquireStrong(image);
}

void GameCenterLocalUser::Release()
{
    m_Image.Release();
}

void LoadGameCenterFriends(ScriptingObjectPtr callback)
{
    using namespace GameCenterLocalUserCpp;
    // Held before the request starts, since the kit may answer after the script's own reference is
    // gone. The lambda captures nothing because OneShot takes a plain function pointer.
    Completion completion = OneShot(HoldGameCenterCallback(callback), [](ScriptingGCHandle held) {
        QueueGameCenterCallback("TriggerFriendsCallbackWrapper", held, kSuccess);
    });
    GameKit::LoadFriends([completion](std::vector<GameKit::Player> friends, const GameKit::Error&) {
        ProcessUsers(friends, true, completion, [](const GameKit::Player&) { return true; });
    });
}

void LoadGameCenterUsers(const std::vector<std::string>& userIDs, ScriptingObjectPtr callback)
{
    using namespace GameCenterLocalUserCpp;
    // Uses the queue form without a result: the users callback gets no success value, unlike the
    // friends one.
    LoadUserIDs(userIDs, false, OneShot(HoldGameCenterCallback(callback), [](ScriptingGCHandle held) {
                    QueueGameCenterCallback("TriggerUsersCallbackWrapper", held);
                }));
}

std::vector<std::string> MakePlatformStringArray(ScriptingArrayPtr strings)
{
    std::vector<std::string> result;
    const int32_t length = ScriptingArrayLength(strings);
    for (int32_t index = 0; index < length; ++index)
    {
        const ScriptingObjectPtr element = *ScriptingArrayGetObjectElementAddress(strings, index);
        result.emplace_back(ScriptingStringToCoreString(static_cast<ScriptingStringPtr>(element)).c_str());
    }
    return result;
}

ScriptingObjectPtr CreateDefaultUserImage()
{
    IGameCenterHost* host = GetGameCenterHost();
    return host != nullptr ? host->CreateDefaultUserImage() : nullptr;
}

ScriptingObjectPtr TextureFromImageData(const std::vector<uint8_t>& png)
{
    IGameCenterHost* host = GetGameCenterHost();
    return host != nullptr ? host->TextureFromImage(png.data(), png.size()) : nullptr;
}

ScriptingObjectPtr TextureFromPlayerPhoto(const std::vector<uint8_t>& png, const std::string& error)
{
    // Data wins over an error: with bytes the image is loaded even if an error came too. An error
    // without bytes gives the default image; neither bytes nor error gives a texture from empty
    // data.
    if (error.empty() || !png.empty())
        return TextureFromImageData(png);
    return CreateDefaultUserImage();
}

void ResetGameCenterLayer()
{
    using namespace GameCenterLocalUserCpp;
    // The image's strong handle is given up before the object that holds it is destroyed.
    if (s_LocalUser)
        s_LocalUser->Release();
    s_LocalUser.reset();
    s_Binding = Binding::NotLookedUp;
    s_PhotoCounter = 0;
    ResetGameCenterAchievementState();
    // Releases the callbacks of notifications that were queued but not delivered.
    ClearGameCenterCallbackQueue();
}
