#pragma once
// The analytics module's script-field transfer table (transfer kind 13): script objects' fields as the
// analytics events write them, in the JSON writer's terms. Built once the script runtime has loaded its
// assemblies (the engine's announcement, or at once when it already has), dropped at the module's
// clean-up. Main thread.

namespace QuarnEngine::Analytics
{
// Follows the script runtime's loads from now on.
void InstallAnalyticsTransferTraits();
// Stops following them and drops the table.
void RemoveAnalyticsTransferTraits();
} // namespace QuarnEngine::Analytics
