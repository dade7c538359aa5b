#pragma once
// Device facts the engine core asks of the platform layer; on this host they come from Linux.

// The machine's physical memory in megabytes.
unsigned GetPhysicalMemoryMB();
