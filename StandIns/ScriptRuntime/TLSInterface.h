#pragma once
// The TLS interface table the engine's TLS module hands over at start-up; the runtime keeps it for
// its class library, which holds no TLS stream here. The table's layout belongs to the module
// (Modules/TLS/TLSInterface.h); the runtime only holds it.
//
// Threads: installed on the main thread at start-up, read from any thread afterwards.
struct TLSInterface;

namespace ScriptRuntime
{
// Keeps the table (null forgets it).
void InstallTLSInterface(const TLSInterface* table);
// The installed table, or null before the module's initialisation.
const TLSInterface* GetTLSInterface();
} // namespace ScriptRuntime
