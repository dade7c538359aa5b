#pragma once
// The fake cloud plugin's state shared by its files: the settings, the key-value store, the call
// record, and the helpers that turn texts into the copies the plugin hands out. Main thread.
#include "StandIns/CloudPlugin/CloudKeyValueStore.h"
#include "StandIns/CloudPlugin/CloudPluginSettings.h"

#include <string>
#include <string_view>
#include <vector>

namespace CloudPluginState
{
CloudPluginSettings& Settings();
CloudKeyValueStore& KeyValueStore();
std::vector<std::string>& DownloadRequests();
// Records that the named plugin function ran.
void RecordCall(const char* function);
// A text argument (null reads as empty).
std::string_view Argument(const char* text);
// A copy the caller releases with CloudPluginFreeText.
char* CopyText(std::string_view text);
bool HasAccount();
// A cloud file whose content has not reached this device.
bool IsPlaceholder(std::string_view name);
// The cloud documents folder when the document store is available, else empty.
std::string AvailableCloudFolder();
} // namespace CloudPluginState
