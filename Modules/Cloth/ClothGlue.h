#pragma once
// The engine's answers to the cloth solver's host services, in one process-wide object made on
// first use: memory from the engine allocator under the physics label, 16-byte aligned, and the
// solver's messages and assertions as log entries prefixed "[Cloth.NvCloth] ". The three may be
// called from any thread the solver runs on: they use the thread-safe allocator and log and a
// buffer on the caller's stack.
#include "Modules/Cloth/ClothSolverServices.h"

// The source that solver memory and the Log entries are attributed to.
inline constexpr const char* kClothManagerSourceFile = "Modules/Cloth/ClothManager.cpp";

class ClothAllocator final : public cloth::ClothAllocatorCallback
{
public:
    // The solver's type name, file and line are not passed on.
    void* allocate(size_t size, const char* typeName, const char* file, int line) override;
    void deallocate(void* pointer) override;
};

class ClothErrorStream final : public cloth::ClothErrorCallback
{
public:
    // Longest logged text, the terminating zero aside.
    static constexpr size_t kBufferSize = 10240;
    // Debug and performance warnings are dropped. A debug info is logged as a Log entry first; every
    // code kept then logs an error entry with the solver's file and line.
    void reportError(cloth::ClothErrorCode code, const char* message, const char* file, int line) override;
};

class ClothAssertHandler final : public cloth::ClothAssertHandlerCallback
{
public:
    // A Log entry, then an error entry with the solver's place; the ignore flag is left as it is and
    // the solver goes on.
    void operator()(const char* expression, const char* file, int line, bool& ignore) override;
};

struct alignas(16) ClothGlue
{
    ClothAllocator m_Allocator;
    ClothErrorStream m_ErrorStream;
    ClothAssertHandler m_AssertHandler;
};

// Created on first use, under the physics label.
ClothGlue& GetClothGlue();
// Enters the glue's static into the init/clean-up registry, so that the shutdown pass destroys it.
void RegisterClothStatics();
