#include "Modules/QuarnAnalytics/AnalyticsCommonHeader.h"

#include "Modules/JSONSerialize/Public/JSONWrite.h"

#include <vector>

namespace QuarnEngine::Analytics
{
namespace AnalyticsCommonHeaderCpp
{
void WriteIfSet(JSONWrite& writer, const core::string& value, const char* name)
{
    if (!value.empty())
        writer.TransferString(value, name);
}
} // namespace AnalyticsCommonHeaderCpp

void AnalyticsCommonHeader::Write(JSONWrite& writer) const
{
    using AnalyticsCommonHeaderCpp::WriteIfSet;
    writer.TransferString(appId, "appid");
    writer.TransferString(userId, "userid");
    writer.TransferUInt64(sessionId, "sessionid");
    writer.TransferString(platform, "platform");
    writer.TransferUInt32(platformId, "platformid");
    writer.TransferString(sdkVersion, "sdk_ver");
    if (sessionCount != 0)
        writer.TransferUInt64(sessionCount, "session_count");
    if (debugDevice)
        writer.TransferBool(debugDevice, "debug_device");
    WriteIfSet(writer, cloudUserId, "clouduserid");
    WriteIfSet(writer, cloudProjectId, "cloudprojectid");
    WriteIfSet(writer, organizationId, "organizationid");
    WriteIfSet(writer, localProjectId, "localprojectid");
    WriteIfSet(writer, buildGuid, "build_guid");
    WriteIfSet(writer, machineId, "machineid");
    WriteIfSet(writer, deviceId, "deviceid");
    WriteIfSet(writer, licenseHash, "license_hash");
    WriteIfSet(writer, licenseKind, "license_kind");
    WriteIfSet(writer, hubSessionGuid, "hub_session_guid");
    if (serviceDisabled)
        writer.TransferBool(serviceDisabled, "service_disabled");
    if (!sessionTags.empty())
    {
        const std::vector<core::string> tags(sessionTags.begin(), sessionTags.end());
        writer.TransferArray(tags.data(), tags.size(), "session_tags");
    }
}

core::string AnalyticsCommonHeader::ToJson() const
{
    JSONWrite writer;
    Write(writer);
    core::string text;
    writer.OutputToString(text, false);
    return text;
}
} // namespace QuarnEngine::Analytics
