#pragma once
// The profiler's 31 fixed categories: a display name and a colour each. Every marker names one.
// The table is constant data; any thread.
#include <cstdint>

enum ProfilerCategory : uint16_t
{
    kProfilerCategoryRender = 0,
    kProfilerCategoryScripts = 1,
    kProfilerCategoryGUI = 4,
    kProfilerCategoryPhysics = 5,
    kProfilerCategoryLoading = 15,
    kProfilerCategoryOther = 16,
    kProfilerCategoryGC = 17,
    kProfilerCategoryVSync = 18,
    kProfilerCategoryPlayerLoop = 20,
    kProfilerCategoryInternal = 24,
    kProfilerCategoryInput = 30,
    kProfilerCategoryCount = 31,
};

// The entry's name; the category must be below kProfilerCategoryCount (not checked).
const char* GetProfilerCategoryName(uint16_t category);
// The entry's colour word itself, whose bytes in memory are red, green, blue, alpha (not checked).
const uint32_t& GetProfilerCategoryColor(uint16_t category);
