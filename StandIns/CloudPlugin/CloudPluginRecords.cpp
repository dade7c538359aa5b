// The plugin's record-database calls. This host has no record database: no account can use one, no
// database can be selected, and every request that answers by message answers with its failure.
#include "StandIns/CloudPlugin/CloudPlugin.h"

#include "Runtime/GameCode/MessagesByName.h"
#include "StandIns/CloudPlugin/CloudPluginState.h"

namespace CloudPluginRecordsCpp
{
constexpr const char* kNoDatabase = "No record database is available on this device.";

void Fail(const char* message)
{
    PostMessageToObject(kCloudPluginReceiverObject, message, kNoDatabase);
}
} // namespace CloudPluginRecordsCpp

bool CloudPluginAreCloudCredentialsValid()
{
    CloudPluginState::RecordCall("AreCloudCredentialsValid");
    return false;
}

bool CloudPluginSelectDatabase(const char*, bool)
{
    CloudPluginState::RecordCall("SelectDatabase");
    return false;
}

void CloudPluginSaveRecord(const char*, const char*, const char*, const char*)
{
    CloudPluginState::RecordCall("SaveRecord");
    CloudPluginRecordsCpp::Fail("cloudKitSaveRecordFailed");
}

void CloudPluginFetchRecord(const char*, const char*)
{
    CloudPluginState::RecordCall("FetchRecord");
    CloudPluginRecordsCpp::Fail("cloudKitFetchRecordFailed");
}

void CloudPluginUpdateRecord(const char*, const char*, const char*, const char*)
{
    CloudPluginState::RecordCall("UpdateRecord");
    CloudPluginRecordsCpp::Fail("cloudKitUpdateRecordFailed");
}

void CloudPluginDeleteRecord(const char*)
{
    CloudPluginState::RecordCall("DeleteRecord");
    CloudPluginRecordsCpp::Fail("cloudKitDeleteRecordFailed");
}
