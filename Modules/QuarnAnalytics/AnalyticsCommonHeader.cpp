/*
 * Writes the session, application and device facts as JSON members in a fixed order, the
 * unconditional ones first and then those that hold something.
 */
#include "Modules/QuarnAnalytics/AnalyticsCommonHeader.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "Modules/QuarnAnalytics/AnalyticsJsonText.h"

#include <vector>

namespace QuarnEngine::Analytics
{
void AnalyticsCommonHeader::Write(JSONWrite& writer) const
{
    // These six are written even when empty or zero, so their keys are present in every header.
    writer.TransferString(appId, "appid");
    writer.TransferString(userId, "userid");
    writer.TransferUInt64(sessionId, "sessionid");
    writer.TransferString(platform, "platform");
    writer.TransferUInt32(platformId, "platformid");
    writer.TransferString(sdkVersion, "sdk_ver");
    // A count of 0 leaves the key out instead of sending a zero.
    if (sessionCount != 0)
        writer.TransferUInt64(sessionCount, "session_count");
    if (debugDevice)
        writer.TransferBool(debugDevice, "debug_device");
    WriteStringIfSet(writer, cloudUserId, "clouduserid");
    WriteStringIfSet(writer, cloudProjectId, "cloudprojectid");
    WriteStringIfSet(writer, organizationId, "organizationid");
    WriteStringIfSet(writer, localProjectId, "localprojectid");
    WriteStringIfSet(writer, buildGuid, "build_guid");
    WriteStringIfSet(writer, machineId, "machineid");
    WriteStringIfSet(writer, deviceId, "deviceid");
    WriteStringIfSet(writer, licenseHash, "license_hash");
    WriteStringIfSet(writer, licenseKind, "license_kind");
    WriteStringIfSet(writer, hubSessionGuid, "hub_session_guid");
    if (serviceDisabled)
        writer.TransferBool(serviceDisabled, "service_disabled");
    if (!sessionTags.empty())
    {
        // TransferArray takes a pointer and a count, which a set's separate nodes cannot give, so
        // the tags are copied into contiguous storage. They keep the set's sorted order, without
        // duplicates.
        const std::vector<core::string> tags(sessionTags.begin(), sessionTags.end());
        writer.TransferArray(tags.data(), tags.size(), "session_tags");
    }
}

core::string AnalyticsCommonHeader::ToJson() const
{
    return RecordToJson(*this);
}
} // namespace QuarnEngine::Analytics
