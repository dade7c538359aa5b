/*
 * Finds the stored analytics identifier by building the values file's path from the persistent
 * data folder and the cloud project id, reading the file whole and cutting the value out of its
 * text. The form without arguments takes the id published earlier, so SetConnectCloudProjectId has
 * to run before it.
 */
#include "Modules/QuarnConnect/StoredAnalyticsUserId.h"

#include "PlatformDependent/iPhonePlayer/ApplicationFolders.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "Runtime/LogSink/Format.h"
#include "Runtime/Utilities/PathNameUtility.h"

#include <cstring>
#include <string_view>

namespace StoredAnalyticsUserIdCpp
{
// Includes the colon and the value's opening quote, so text with a space after the colon does not
// match.
constexpr std::string_view kUserIdKey = "\"userid\":\"";

core::string& CloudProjectId()
{
    static core::string s_CloudProjectId;
    return s_CloudProjectId;
}
} // namespace StoredAnalyticsUserIdCpp

void SetConnectCloudProjectId(const core::string& cloudProjectId)
{
    StoredAnalyticsUserIdCpp::CloudProjectId() = cloudProjectId;
}

const core::string& GetConnectCloudProjectId()
{
    return StoredAnalyticsUserIdCpp::CloudProjectId();
}

core::string ParseStoredAnalyticsUserId(const char* text, size_t size)
{
    using StoredAnalyticsUserIdCpp::kUserIdKey;
    const std::string_view contents(text, size);
    const size_t key = contents.find(kUserIdKey);
    if (key == std::string_view::npos)
        return core::string();
    const size_t start = key + kUserIdKey.size();
    const size_t end = contents.find('"', start);
    if (end == std::string_view::npos)
        return core::string();
    // In {"userid":"abc123"} the key is found at 1 and is 10 long, so start is 11, end is 17 and 6
    // characters are copied.
    return core::string(text + start, end - start);
}

core::string ReadStoredAnalyticsUserId(const char* persistentDataFolder, const char* cloudProjectId)
{
    // A file that cannot be opened leaves the text as it was, so each attempt starts empty.
    core::string contents;
    const core::string current = Format("%s/Quarn/%s/Analytics", persistentDataFolder, cloudProjectId);
    // Only a failed read leads to the older folder; a current file that opens but holds no
    // identifier ends the search with an empty result.
    if (!ReadStringFromFile(contents, AppendPathName(current, "values")))
    {
        contents.clear();
        const core::string older = Format("%s/Quarn/%s/Cloud/Analytics", persistentDataFolder, cloudProjectId);
        if (!ReadStringFromFile(contents, AppendPathName(older, "values")))
            return core::string();
    }
    return ParseStoredAnalyticsUserId(contents.c_str(), contents.size());
}

core::string ReadStoredAnalyticsUserId()
{
    return ReadStoredAnalyticsUserId(DocumentsFolderPath(), GetConnectCloudProjectId().c_str());
}
