#pragma once
// A script module (image and assembly are the same record here): the classes one registration
// list defined. Registered once at start-up, kept until Shutdown.
#include "StandIns/ScriptRuntime/LabelAllocator.h"

#include <mutex>
#include <string_view>

namespace ScriptRuntime
{
class Class;

class Image
{
public:
    Image(const char* name, const char* fileName) : m_Name(name), m_FileName(fileName) {}

    const char* GetName() const { return m_Name; }         // "Game", no extension
    const char* GetFileName() const { return m_FileName; } // "Game.dll"
    int32_t GetClassCount() const;
    Class* GetClass(int32_t index) const;                                      // null past the end
    Class* FindClass(std::string_view nameSpace, std::string_view name) const; // null when absent

    void AddClass(Class* cls);

private:
    const char* m_Name;
    const char* m_FileName;
    mutable std::mutex m_Mutex; // guards both containers; arrays and generic instances are added lazily
    RuntimeVector<Class*> m_Classes;
    RuntimeHashMap<std::string_view, Class*> m_ByFullName;
};

// The runtime's record of a thread that may run script code.
struct Thread
{
    uint64_t nativeId;
    bool isMainThread;
};

// Registers a script module by file name ("QuarnEngine.CoreModule.dll"). Registering a name twice
// returns the first image. Main thread, start-up.
Image* RegisterImage(const char* fileName);
// The image of a registered module by file name ("X.dll") or name ("X"); null when absent.
Image* FindImage(std::string_view name);
Image* GetCorlib();
int32_t GetImageCount();
Image* GetImage(int32_t index);

// Attaching: the main thread (the one that ran Initialize) counts as attached. Other threads that
// run script code attach once; nothing detaches them before they end.
Thread* AttachCurrentThread();
Thread* GetCurrentThreadRecord(); // null when the calling thread is not attached
bool IsCurrentThreadAttached();
bool IsMainThread();
} // namespace ScriptRuntime
