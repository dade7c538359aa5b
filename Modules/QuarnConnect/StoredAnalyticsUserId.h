#pragma once
// The analytics user identifier an earlier run stored in its "values" file, under
// <persistent data folder>/Quarn/<cloud project id>/Analytics, or the older
// .../Quarn/<cloud project id>/Cloud/Analytics when the first cannot be opened. The cloud project id
// comes from the player settings, which publish it when they load (SetConnectCloudProjectId).
// Main thread.
#include "Runtime/Core/Containers/String.h"

#include <cstddef>

// The identifier from the values file; empty when neither file opens or none is found in it.
core::string ReadStoredAnalyticsUserId();
// The same under a persistent data folder and cloud project id the caller names.
core::string ReadStoredAnalyticsUserId(const char* persistentDataFolder, const char* cloudProjectId);
// The text after the first "userid":" up to the next double quote; empty without the key or
// without a closing quote.
core::string ParseStoredAnalyticsUserId(const char* text, size_t size);

void SetConnectCloudProjectId(const core::string& cloudProjectId);
const core::string& GetConnectCloudProjectId();
