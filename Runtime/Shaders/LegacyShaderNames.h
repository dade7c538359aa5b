#pragma once
// Old shader names from earlier engine generations and the names those shaders have now; every
// lookup of a shader by name falls back on this table when no shader has the name.
//
// Threads: any (a constant table).

// The current name for an old one (exact, case-sensitive; leading spaces are part of some old
// names), or null when the name is not an old one.
const char* LookupLegacyShaderName(const char* name);
