#pragma once
// Classes that replaced older ones name the class IDs they replaced with a FormerClassID attribute;
// files that still store an old ID are read as the new class. The table maps each former ID to the
// current one; it is built once at start-up from the registered classes and only read afterwards.
//
// Threads: Build and Clear on the main thread while no file is read; Lookup from any thread.
#include "Runtime/BaseClasses/TypeRecord.h"

#include <cstdint>

// A class attribute: the class ID this class replaced (one attribute per former ID).
struct FormerClassIDAttribute
{
    int32_t classID;
    static constexpr const char* kAttributeKindName = "FormerClassID";
};

void FormerClassIDTable_Build();
void FormerClassIDTable_Clear();
// -1 for a negative ID; the current ID of a former one; otherwise the ID itself.
int32_t FormerClassIDTable_Lookup(int32_t classID);
// The class's own ID is a former ID of another class.
bool IsRemappedClass(const TypeRecord* type);
