#include "Runtime/Utilities/ReportLogEntryOnce.h"

#include "Runtime/Allocator/MemLabelId.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/ReportedOnceEntries.h"
#include "Runtime/Utilities/RuntimeStatic.h"

namespace ReportLogEntryOnceLocal
{
// Created by the start-up pass rather than on first use: a report during static initialisation
// or after shutdown must not allocate the set outside the registry's lifetime.
constinit RuntimeStatic<ReportedOnceEntries, RuntimeStaticCreation::AtStartup> s_Entries(kMemUtility);
} // namespace ReportLogEntryOnceLocal

void ReportLogEntryOnce(const core::string& message, int32_t mode, int32_t instanceID)
{
    using namespace ReportLogEntryOnceLocal;
    if (ReportedOnceEntries* entries = s_Entries.GetIfCreated())
    {
        if (!entries->Insert(message.view(), mode, instanceID))
            return;
    }

    LogWithMode(mode, message.c_str(), "", 0, instanceID);
}

void ClearReportedOnceEntries()
{
    using namespace ReportLogEntryOnceLocal;
    if (ReportedOnceEntries* entries = s_Entries.GetIfCreated())
        entries->Clear();
}

void RegisterReportedOnceEntries()
{
    using namespace ReportLogEntryOnceLocal;
    s_Entries.SetAllocationNames("Log System", "LogMessages");
    s_Entries.Register();
}
