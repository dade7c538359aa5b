/*
 * Connects scripts to the platform's game service: requests go out through natives, and results
 * come back through setters and wrappers that turn plain records into social objects. Loads and
 * reports first pass RequireAuthentication and, without a signed-in player, give their callback
 * false or an empty array at once. Friends, users and achievement descriptions gather in shared
 * arrays that are sized, filled by index and then handed over. Sign-in and reset keep their
 * callbacks in shared slots, because their natives take none. Each leaderboard load gets its own
 * loader object, which owns a native handle.
 */
#include "ScriptAPI/GameCenter/GameCenterPlatform.h"

#include "ScriptAPI/Core/Debug.h"
#include "Runtime/ScriptingTypes/ScriptingTypes.h"

namespace QuarnEngine::SocialPlatforms::GameCenter
{
namespace GameCenterPlatformCpp
{
using ScriptRuntime::InternalCall;

// Given to every profile built from native data, since ToUserProfile takes no state from the
// record.
constexpr int32_t kOnlineState = 3;
// Integer results count as success only when they equal this value: 1 gives true, while 0 or 2
// gives false.
constexpr int32_t kSuccess = 1;
constexpr int32_t kFriend = 1;

// Each native is resolved by its binding text on first call; one still missing raises
// MissingMethodException.
constinit InternalCall<bool()> s_GetAuthenticated("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetAuthenticated()");
constinit InternalCall<ScriptingStringPtr()> s_UserName("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserName()");
constinit InternalCall<ScriptingStringPtr()> s_UserID("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_UserID()");
constinit InternalCall<bool()> s_GetIsUnderage("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetIsUnderage()");
constinit InternalCall<ScriptingObjectPtr()> s_GetUserImage("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::GetUserImage()");
constinit InternalCall<void()> s_Authenticate("QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Authenticate()");
constinit InternalCall<void(ScriptingObjectPtr)> s_LoadFriends(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::LoadFriends(System.Object)");
constinit InternalCall<void(ScriptingObjectPtr)> s_LoadAchievementDescriptions(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadAchievementDescriptions(System.Object)");
constinit InternalCall<void(ScriptingStringPtr, double, ScriptingObjectPtr)> s_ReportProgress(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportProgress(System.String,System.Double,System.Object)");
constinit InternalCall<void(ScriptingObjectPtr)> s_LoadAchievements(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadAchievements(System.Object)");
constinit InternalCall<void(int64_t, ScriptingStringPtr, ScriptingObjectPtr)> s_ReportScore(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalReportScore(System.Int64,System.String,System.Object)");
constinit InternalCall<void(ScriptingStringPtr, ScriptingObjectPtr)> s_LoadScores(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::InternalLoadScores(System.String,System.Object)");
constinit InternalCall<void()> s_ShowAchievementsUI(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowAchievementsUI()");
constinit InternalCall<void()> s_ShowLeaderboardUI(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_ShowLeaderboardUI()");
constinit InternalCall<void(ScriptingArrayPtr, ScriptingObjectPtr)> s_LoadUsers(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::Internal_LoadUsers(System.String[],System.Object)");
constinit InternalCall<void()> s_ResetAllAchievements(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ResetAllAchievements()");
constinit InternalCall<void(bool)> s_ShowDefaultAchievementBanner(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ShowDefaultAchievementBanner(System.Boolean)");
constinit InternalCall<void(ScriptingStringPtr, int32_t)> s_ShowSpecificLeaderboardUI(
    "QuarnEngine.SocialPlatforms.GameCenter.GameCenterPlatform::ShowSpecificLeaderboardUI(System.String,System.Int32)");
// Several neighbouring parameters are plain int32_t (from and count, then user scope and time
// scope), so swapping two of them would still compile. The order here must stay that of the
// signature text.
constinit InternalCall<intptr_t(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t, ScriptingArrayPtr, int32_t,
                                int32_t, ScriptingObjectPtr)>
    s_LeaderboardLoadScores("QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,"
                            "System.String,System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)");
constinit InternalCall<bool(intptr_t)> s_LeaderboardLoading(
    "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)");
constinit InternalCall<void(intptr_t)> s_LeaderboardDispose(
    "QuarnEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)");

void LogLine(const char* text)
{
    QuarnEngine::Debug::Log(System::String::FromUtf8(text));
}

// Counts from the start of 1970, so 86400 gives midnight on 2 January 1970 and a negative value
// gives an earlier time. The kind stays Unspecified, so the result does not say which time zone it
// is in.
System::DateTime FromUnixSeconds(int32_t seconds)
{
    System::DateTime epoch{};
    epoch.Ctor(1970, 1, 1, 0, 0, 0, System::DateTimeKind::Unspecified);
    return epoch.AddSeconds(static_cast<double>(seconds));
}

// Lets an absent array travel to a native as a null pointer instead of being dereferenced.
template <class T> ScriptingArrayPtr ArrayPointer(const Ref<System::Array<T>>& array)
{
    return array ? array.Get()->Object() : nullptr;
}
} // namespace GameCenterPlatformCpp

using namespace GameCenterPlatformCpp;

// Only an isFriend of exactly 1 marks a friend; other non-zero values do not.
Ref<SocialUserProfile> GcUserProfileData::ToUserProfile() const
{
    return ScriptRuntime::New<SocialUserProfile>(userName, userID, isFriend == kFriend,
                                                 static_cast<ProfileState>(kOnlineState), image);
}

// The array must exist, because it is dereferenced before the range check; SetFriends and SetUser
// call EnsureShared first for that reason. With three entries, indices 0 to 2 are stored, while -1
// and 3 are logged and dropped.
void GcUserProfileData::AddToArray(Ref<System::Array<SocialUserProfile>>& array, int32_t index) const
{
    System::Array<SocialUserProfile>& profiles = *array;
    if (index < 0 || index >= profiles.Length())
    {
        LogLine("Game service: a profile's index lies outside its array; nothing is stored.");
        return;
    }
    profiles[index] = ToUserProfile();
}

Ref<SocialAchievementDescription> GcAchievementDescriptionData::ToAchievementDescription() const
{
    return ScriptRuntime::New<SocialAchievementDescription>(m_Identifier, m_Title, m_Image, m_AchievedDescription,
                                                            m_UnachievedDescription, m_Hidden != 0, m_Points);
}

// The flags arrive as integers, and here any non-zero value means true. The report date arrives as
// Unix seconds.
Ref<SocialAchievement> GcAchievementData::ToAchievement() const
{
    return ScriptRuntime::New<SocialAchievement>(m_Identifier, m_PercentCompleted, m_Completed != 0, m_Hidden != 0,
                                                 FromUnixSeconds(m_LastReportedDate));
}

Ref<SocialScore> GcScoreData::ToScore() const
{
    return ScriptRuntime::New<SocialScore>(m_Category, m_Value, m_PlayerID, FromUnixSeconds(m_Date), m_FormattedValue,
                                           m_Rank);
}

// The board may be null here: the setters that deliver results test for it and then do nothing.
// StartLoading does need one.
void GcLeaderboard::Ctor(Ref<SocialLeaderboard> board)
{
    System::Object::Ctor();
    m_GenericLeaderboard = board;
}

// Ties the native loader's life to this object, so a loader that is dropped also gives back its
// handle.
GcLeaderboard::~GcLeaderboard()
{
    Release();
}

// Compares object identity, not board ids: two boards with the same id are still different. The
// cast comes first so that both sides are pointers to the same class.
bool GcLeaderboard::Wraps(Ref<ISocialLeaderboard> board)
{
    return m_GenericLeaderboard.Get() == ScriptRuntime::Cast<SocialLeaderboard>(board).Get();
}

// Reads the query from the board once, at the start, so later changes to the board's range or
// scopes do not alter the arguments of this load. The callback may be null and is then passed on
// as null.
void GcLeaderboard::StartLoading(Ref<BoolCallback> callback)
{
    SocialLeaderboard& board = *m_GenericLeaderboard;
    Ref<System::Array<System::String>> filter = board.GetUserFilter();
    // An empty filter is sent as null, so the native receives either no list or one with at least
    // one user id.
    if (filter && filter->Length() == 0)
        filter = nullptr;
    // The remaining properties are read through the interface view of the same board.
    ISocialLeaderboard& generic = board;
    const Ref<System::String> id = generic.get_id();
    const int32_t from = generic.get_range().from;
    const int32_t count = generic.get_range().count;
    const int32_t userScope = static_cast<int32_t>(generic.get_userScope());
    const int32_t timeScope = static_cast<int32_t>(generic.get_timeScope());
    // The native gets this loader as well as the query, and the handle it returns is what Loading
    // and Release work on.
    m_NativeLoader =
        s_LeaderboardLoadScores(this, id.Get(), from, count, ArrayPointer(filter), userScope, timeScope, callback.Get());
}

// Passes on the handle stored by StartLoading, so it is meant for a loader that has been started.
bool GcLeaderboard::Loading()
{
    return s_LeaderboardLoading(m_NativeLoader);
}

void GcLeaderboard::Release()
{
    // Zero means that no handle is held. Clearing the field after the dispose makes a second
    // Release, such as the destructor's, do nothing.
    if (m_NativeLoader == 0)
        return;
    s_LeaderboardDispose(m_NativeLoader);
    m_NativeLoader = 0;
}

// Converts the native records into a new array of the same length and gives it to the board in one
// step, so the board never holds a half-filled list. Without a board the scores are ignored.
void GcLeaderboard::SetScores(Ref<System::Array<GcScoreData>> scores)
{
    if (!m_GenericLeaderboard)
        return;
    const int32_t length = scores->Length();
    Ref<System::Array<SocialScore>> converted = System::Array<SocialScore>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*converted)[i] = (*scores)[i].ToScore();
    m_GenericLeaderboard->SetScores(converted);
}

void GcLeaderboard::SetLocalScore(GcScoreData score)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetLocalUserScore(score.ToScore());
}

void GcLeaderboard::SetMaxRange(uint32_t maxRange)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetMaxRange(maxRange);
}

void GcLeaderboard::SetTitle(Ref<System::String> title)
{
    if (m_GenericLeaderboard)
        m_GenericLeaderboard->SetTitle(title);
}

// Creates only what is missing, so it can be called repeatedly without losing loaded data. The
// accessors and setters call it first because they may run before anything else has created these
// objects.
void GameCenterPlatform::EnsureShared()
{
    if (!s_AchievementDescriptions)
        s_AchievementDescriptions = System::Array<SocialAchievementDescription>::New(0);
    if (!s_Friends)
        s_Friends = System::Array<SocialUserProfile>::New(0);
    if (!s_Users)
        s_Users = System::Array<SocialUserProfile>::New(0);
    if (!s_LoadingBoards)
        s_LoadingBoards = ScriptRuntime::New<System::Collections::Generic::List<GcLeaderboard>>();
}

// Hands out the shared array itself, so the caller sees entries that are filled in later. If
// ClearFriends needs another size it makes a new array, and an earlier caller keeps the old one.
Ref<System::Array<SocialUserProfile>> GameCenterPlatform::Friends()
{
    EnsureShared();
    return s_Friends;
}

Ref<System::Array<SocialUserProfile>> GameCenterPlatform::Users()
{
    EnsureShared();
    return s_Users;
}

Ref<System::Array<SocialAchievementDescription>> GameCenterPlatform::AchievementDescriptions()
{
    EnsureShared();
    return s_AchievementDescriptions;
}

Ref<System::Collections::Generic::List<GcLeaderboard>> GameCenterPlatform::LoadingBoards()
{
    EnsureShared();
    return s_LoadingBoards;
}

// Adapts a callback that takes only a success flag to the form that also receives an error text,
// and drops the text. The user argument is ignored.
void GameCenterPlatform::Authenticate(Ref<ISocialLocalUser>, Ref<BoolCallback> callback)
{
    Ref<AuthenticateCallback> dropsError = AuthenticateCallback::FromLambda([callback](bool success, Ref<System::String>) {
        if (callback)
            callback->Invoke(success);
    });
    // Calling through the interface with the wrapped callback selects the overload that stores it;
    // null is fine for the user because that overload ignores it too.
    ISocialService& platform = *this;
    platform.Authenticate(nullptr, dropsError);
}

void GameCenterPlatform::Authenticate(Ref<ISocialLocalUser>, Ref<AuthenticateCallback> callback)
{
    // Stored before the native starts, so that it is in place however soon the result arrives.
    // There is one slot, so a later call replaces a callback that is still waiting.
    s_AuthenticateCallback = callback;
    s_Authenticate();
}

Ref<SocialLocalUser> GameCenterPlatform::get_localUser()
{
    if (!s_LocalUser)
        s_LocalUser = ScriptRuntime::New<SocialLocalUser>();
    // The placeholder id shows that the user has not been filled from the service yet. Once
    // PopulateLocalUser has set a real id this test fails, and later calls return the stored user
    // without reading all the natives again.
    if (s_GetAuthenticated() && System::String::Equals(s_LocalUser->get_id().Get(), System::String::FromUtf8(SocialPlaceholders::kUserID).Get()))
        PopulateLocalUser();
    return s_LocalUser;
}

bool GameCenterPlatform::RequireAuthentication()
{
    // A temporary platform object is enough because the user is shared. The reference outlives the
    // temporaries in this statement because s_LocalUser still holds the user.
    ISocialLocalUser& user = *ScriptRuntime::New<GameCenterPlatform>()->get_localUser();
    // This is the flag last stored by PopulateLocalUser, not a fresh question to the service.
    if (user.get_authenticated())
        return true;
    LogLine("Game service: the local player is not signed in; sign in with Authenticate first.");
    return false;
}

// Updates the shared user in place, so scripts that already hold it see the new values. It creates
// the user if needed, because a sign-in result can arrive before anyone has asked for it.
void GameCenterPlatform::PopulateLocalUser()
{
    if (!s_LocalUser)
        s_LocalUser = ScriptRuntime::New<SocialLocalUser>();
    SocialLocalUser& user = *s_LocalUser;
    user.SetAuthenticated(s_GetAuthenticated());
    user.SetUserName(Ref<System::String>(s_UserName()));
    user.SetUserID(Ref<System::String>(s_UserID()));
    user.SetUnderage(s_GetIsUnderage());
    // An image object that is not a Texture2D becomes none.
    user.SetImage(ScriptRuntime::As<QuarnEngine::Texture2D>(s_GetUserImage()));
}

// Without a signed-in player the callback runs before this method returns, so callers must be
// ready for an immediate answer. Otherwise the callback travels with the native request, and
// nothing is stored here.
void GameCenterPlatform::LoadFriends(Ref<ISocialLocalUser>, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(false);
        return;
    }
    s_LoadFriends(callback.Get());
}

void GameCenterPlatform::LoadAchievementDescriptions(Ref<DescriptionsCallback> callback)
{
    if (!RequireAuthentication())
    {
        // Failure is reported as an empty array, not null, so the callback can loop over its
        // argument without a test. It cannot tell this case from a service that returned nothing.
        if (callback)
            callback->Invoke(System::Array<SocialAchievementDescription>::New(0));
        return;
    }
    s_LoadAchievementDescriptions(callback.Get());
}

void GameCenterPlatform::ReportProgress(Ref<System::String> id, double progress, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(false);
        return;
    }
    // The progress value is passed on unchanged, with no clamping or scaling.
    s_ReportProgress(id.Get(), progress, callback.Get());
}

void GameCenterPlatform::LoadAchievements(Ref<AchievementsCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(System::Array<SocialAchievement>::New(0));
        return;
    }
    s_LoadAchievements(callback.Get());
}

void GameCenterPlatform::ReportScore(int64_t score, Ref<System::String> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(false);
        return;
    }
    s_ReportScore(score, board.Get(), callback.Get());
}

// Loads by category and delivers the scores to the callback itself; the overload that takes a
// board leaves them on the board and reports only success.
void GameCenterPlatform::LoadScores(Ref<System::String> category, Ref<ScoresCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(System::Array<SocialScore>::New(0));
        return;
    }
    s_LoadScores(category.Get(), callback.Get());
}

void GameCenterPlatform::LoadScores(Ref<ISocialLeaderboard> board, Ref<BoolCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(false);
        return;
    }
    // Only SocialLeaderboard has the setters that a loader fills, so the interface is narrowed
    // first.
    Ref<SocialLeaderboard> social = ScriptRuntime::Cast<SocialLeaderboard>(board);
    Ref<GcLeaderboard> loader = ScriptRuntime::New<GcLeaderboard>(social);
    // The loader joins the shared list before it starts, so the list keeps it alive while the
    // native works and IsLoading can find it even if the answer comes at once.
    LoadingBoards()->Add(loader);
    loader->StartLoading(callback);
}

// Searches the started loaders for the one that wraps this very board object. A board that was
// never loaded gives false, as does a player who is not signed in, in which case a line is also
// logged.
bool GameCenterPlatform::IsLoading(Ref<ISocialLeaderboard> board)
{
    if (!RequireAuthentication())
        return false;
    for (const Ref<GcLeaderboard>& loader : *LoadingBoards())
    {
        if (loader->Wraps(board))
            return loader->Loading();
    }
    return false;
}

void GameCenterPlatform::ShowAchievementsUI()
{
    if (RequireAuthentication())
        s_ShowAchievementsUI();
}

void GameCenterPlatform::ShowLeaderboardUI()
{
    if (RequireAuthentication())
        s_ShowLeaderboardUI();
}

void GameCenterPlatform::LoadUsers(Ref<System::Array<System::String>> userIDs, Ref<ProfilesCallback> callback)
{
    if (!RequireAuthentication())
    {
        if (callback)
            callback->Invoke(System::Array<SocialUserProfile>::New(0));
        return;
    }
    // A null id list reaches the native as null, while an empty one is passed as it is, unlike the
    // filter in StartLoading.
    s_LoadUsers(ArrayPointer(userIDs), callback.Get());
}

// Boards made here suit LoadScores and IsLoading, which both cast the interface back to
// SocialLeaderboard.
Ref<ISocialLeaderboard> GameCenterPlatform::CreateLeaderboard()
{
    return ScriptRuntime::New<SocialLeaderboard>();
}

Ref<SocialAchievement> GameCenterPlatform::CreateAchievement()
{
    return ScriptRuntime::New<SocialAchievement>();
}

// The native takes no callback, so it waits in the shared slot until
// TriggerResetAchievementCallback. The slot is set before the native runs, in case the answer
// comes during the call.
void GameCenterPlatform::ResetAllAchievements(Ref<BoolCallback> callback)
{
    s_ResetCallback = callback;
    s_ResetAllAchievements();
}

void GameCenterPlatform::ShowAchievementBanner(bool value)
{
    s_ShowDefaultAchievementBanner(value);
}

// Unlike the overload without arguments, this one goes straight to the native without the sign-in
// check.
void GameCenterPlatform::ShowLeaderboardUI(Ref<System::String> leaderboardID, LeaderboardTimeScope timeScope)
{
    s_ShowSpecificLeaderboardUI(leaderboardID.Get(), static_cast<int32_t>(timeScope));
}

void GameCenterPlatform::AuthenticateCallbackWrapper(int32_t result, Ref<System::String> error)
{
    // The user is refreshed first, so the callback already sees the new name, id and sign-in
    // state. This also happens when no callback is waiting.
    PopulateLocalUser();
    if (!s_AuthenticateCallback)
        return;
    Ref<AuthenticateCallback> callback = s_AuthenticateCallback;
    // The slot is emptied before the call so that a callback may start another sign-in; emptying
    // it afterwards would wipe the callback that the new attempt had stored.
    s_AuthenticateCallback = nullptr;
    callback->Invoke(result == kSuccess, error);
}

// Keeps an array that already has the right length, together with its entries; otherwise it makes
// a new one whose entries are null until set. Going from 5 to 3 replaces the array, while 5 to 5
// leaves it alone.
void GameCenterPlatform::ResizeProfileArray(Ref<System::Array<SocialUserProfile>>& array, int32_t size)
{
    if (!array || array->Length() != size)
        array = System::Array<SocialUserProfile>::New(size);
}

// The profile at this index must have been stored before its image arrives, because the image is
// set on that existing object. A missing array or an index outside it is logged and ignored.
void GameCenterPlatform::SafeSetUserImage(Ref<System::Array<SocialUserProfile>>& array,
                                          Ref<QuarnEngine::Texture2D> texture, int32_t index)
{
    if (!array || index < 0 || index >= array->Length())
    {
        LogLine("Game service: a profile image arrived for an index outside its array.");
        LogLine("Game service: the image is not stored.");
        return;
    }
    (*array)[index]->SetImage(texture);
}

// First step of a friends delivery: it fixes the length that SetFriends and SetFriendImage check
// their indices against.
void GameCenterPlatform::ClearFriends(int32_t size)
{
    EnsureShared();
    ResizeProfileArray(s_Friends, size);
}

void GameCenterPlatform::SetFriends(GcUserProfileData data, int32_t index)
{
    EnsureShared();
    data.AddToArray(s_Friends, index);
}

void GameCenterPlatform::SetFriendImage(Ref<QuarnEngine::Texture2D> texture, int32_t index)
{
    EnsureShared();
    SafeSetUserImage(s_Friends, texture, index);
}

void GameCenterPlatform::TriggerFriendsCallbackWrapper(Ref<BoolCallback> callback, int32_t result)
{
    // The friends are attached to the local user before the callback runs, so the callback can
    // read them there. LoadFriends has already created that user through its sign-in check.
    if (s_Friends)
        s_LocalUser->SetFriends(s_Friends);
    if (callback)
        callback->Invoke(result == kSuccess);
}

void GameCenterPlatform::ClearUsers(int32_t size)
{
    EnsureShared();
    ResizeProfileArray(s_Users, size);
}

void GameCenterPlatform::SetUser(GcUserProfileData data, int32_t index)
{
    EnsureShared();
    data.AddToArray(s_Users, index);
}

void GameCenterPlatform::SetUserImage(Ref<QuarnEngine::Texture2D> texture, int32_t index)
{
    EnsureShared();
    SafeSetUserImage(s_Users, texture, index);
}

// Passes the shared users array, not a copy, so a later delivery of the same size writes into the
// array that the callback received.
void GameCenterPlatform::TriggerUsersCallbackWrapper(Ref<ProfilesCallback> callback)
{
    if (callback)
        callback->Invoke(Users());
}

void GameCenterPlatform::ClearAchievementDescriptions(int32_t size)
{
    EnsureShared();
    if (!s_AchievementDescriptions || s_AchievementDescriptions->Length() != size)
        s_AchievementDescriptions = System::Array<SocialAchievementDescription>::New(size);
}

// The index must lie within the size last given to ClearAchievementDescriptions, which therefore
// has to come first.
void GameCenterPlatform::SetAchievementDescription(GcAchievementDescriptionData data, int32_t index)
{
    EnsureShared();
    (*s_AchievementDescriptions)[index] = data.ToAchievementDescription();
}

void GameCenterPlatform::SetAchievementDescriptionImage(Ref<QuarnEngine::Texture2D> texture, int32_t index)
{
    EnsureShared();
    // An image that belongs to no description is logged and dropped. For an index in range, the
    // description must already be stored, because the image is set on it.
    if (index < 0 || index >= s_AchievementDescriptions->Length())
    {
        LogLine("Game service: an achievement image arrived for an index outside the descriptions.");
        return;
    }
    (*s_AchievementDescriptions)[index]->SetImage(texture);
}

void GameCenterPlatform::TriggerAchievementDescriptionCallback(Ref<DescriptionsCallback> callback)
{
    if (!callback || !s_AchievementDescriptions)
        return;
    // An empty result is logged, yet the callback still runs, so its caller is never left waiting.
    if (s_AchievementDescriptions->Length() == 0)
        LogLine("Game service: no achievement descriptions were returned.");
    callback->Invoke(s_AchievementDescriptions);
}

void GameCenterPlatform::AchievementCallbackWrapper(Ref<AchievementsCallback> callback,
                                                    Ref<System::Array<GcAchievementData>> result)
{
    // Without a listener the conversion is skipped altogether.
    if (!callback)
        return;
    const int32_t length = result->Length();
    if (length == 0)
        LogLine("Game service: no achievements were returned.");
    // The callback gets a new array of script objects, and no shared state is touched. An empty
    // result becomes an empty array.
    Ref<System::Array<SocialAchievement>> converted = System::Array<SocialAchievement>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*converted)[i] = (*result)[i].ToAchievement();
    callback->Invoke(converted);
}

void GameCenterPlatform::ProgressCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback)
        callback->Invoke(success);
}

void GameCenterPlatform::ScoreCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback)
        callback->Invoke(success);
}

// Works like AchievementCallbackWrapper, but an empty result is not logged.
void GameCenterPlatform::ScoreLoaderCallbackWrapper(Ref<ScoresCallback> callback, Ref<System::Array<GcScoreData>> result)
{
    if (!callback)
        return;
    const int32_t length = result->Length();
    Ref<System::Array<SocialScore>> converted = System::Array<SocialScore>::New(length);
    for (int32_t i = 0; i < length; ++i)
        (*converted)[i] = (*result)[i].ToScore();
    callback->Invoke(converted);
}

// Carries only the outcome, since the scores themselves reach the board through
// GcLeaderboard::SetScores.
void GameCenterPlatform::LeaderboardCallbackWrapper(Ref<BoolCallback> callback, bool success)
{
    if (callback)
        callback->Invoke(success);
}

// Answers the callback stored by ResetAllAchievements; if that was null, the result is dropped.
void GameCenterPlatform::TriggerResetAchievementCallback(bool result)
{
    if (s_ResetCallback)
        s_ResetCallback->Invoke(result);
}
} // namespace QuarnEngine::SocialPlatforms::GameCenter
