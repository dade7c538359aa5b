#pragma once
// Log entries reported only the first time: the log system remembers each (message, mode,
// instance ID) it reported through ReportLogEntryOnce in a set that lives as a runtime static
// (created by the start-up pass, destroyed by the shutdown pass). While the set does not exist,
// before start-up or after shutdown, every call reports.
//
// Threads: any thread; the set is guarded by its own mutex (reports come from the graphics
// worker while the main thread clears the set after a scene load).
#include "Runtime/Core/Containers/String.h"

#include <cstdint>

// Reports message through ReportLogEntry (no file, line 0, column -1) unless the same message,
// mode and instance ID were reported once since the set was created or last cleared.
void ReportLogEntryOnce(const core::string& message, int32_t mode, int32_t instanceID = 0);

// Forgets every entry reported; the player calls it after each scene load completes, so
// the next scene reports its problems again.
void ClearReportedOnceEntries();

// Registers the set with the start-up and shut-down registry. Call it before the registry's
// initialisation pass, that is in PlayerStaticInit.
void RegisterReportedOnceEntries();
