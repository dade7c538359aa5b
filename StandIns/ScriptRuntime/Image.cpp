/*
 * Keeps the process-wide lists of script modules and attached threads, and the class tables inside
 * each module. RegisterImage appends to the image list that FindImage and GetImage read, and
 * CreateClassRecord fills an image through AddClass so that GetClass and FindClass can find the
 * class. The shared lists are guarded by the runtime's metadataMutex, the tables of an image by
 * its own m_Mutex. Thread queries go through the calling thread's ThreadState, whose record stays
 * null until AttachCurrentThread sets it.
 */
#include "StandIns/ScriptRuntime/Image.h"

#include "StandIns/ScriptRuntime/Class.h"
#include "StandIns/ScriptRuntime/ClassBuilder.h"
#include "StandIns/ScriptRuntime/RuntimeState.h"
#include "StandIns/ScriptRuntime/ThreadState.h"
#include "Runtime/Logging/LogAssert.h"

#include <cstdio>
#include <string>

namespace ScriptRuntime
{
namespace ImageCpp
{
std::string_view StripExtension(std::string_view name)
{
    // Case-sensitive, and at most one suffix goes: "Game.dll" gives "Game", while a bare ".dll"
    // stays whole. The result still points into the caller's text.
    if (name.size() > 4 && (name.ends_with(".dll") || name.ends_with(".exe")))
        name.remove_suffix(4);
    return name;
}
} // namespace ImageCpp

int32_t Image::GetClassCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return static_cast<int32_t>(m_Classes.size());
}

Class* Image::GetClass(int32_t index) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (index < 0 || static_cast<size_t>(index) >= m_Classes.size())
        return nullptr;
    // Classes are only ever appended, so an index stays valid after the lock is released.
    return m_Classes[static_cast<size_t>(index)];
}

Class* Image::FindClass(std::string_view nameSpace, std::string_view name) const
{
    std::string full;
    // Without a namespace no dot is written, so the key is "Player" rather than ".Player"; with
    // "Game.UI" it is "Game.UI.Player".
    if (!nameSpace.empty())
    {
        full.append(nameSpace);
        full += '.';
    }
    full.append(name);
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_ByFullName.find(std::string_view(full));
    return it == m_ByFullName.end() ? nullptr : it->second;
}

void Image::AddClass(Class* cls)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Classes.push_back(cls);
    // The key is a view, not a copy, so the text of the full name must outlive this entry. emplace
    // keeps the first class under a repeated name, although m_Classes lists both.
    m_ByFullName.emplace(std::string_view(cls->GetFullName()), cls);
}

Image* RegisterImage(const char* fileName)
{
    // FindImage locks metadataMutex itself, so it must run before the lock below, as a std::mutex
    // cannot be taken twice by one thread. Names are compared without extension: "Game.exe"
    // returns the image registered as "Game.dll".
    if (Image* existing = FindImage(fileName))
        return existing;
    RuntimeState& runtime = GetRuntimeState();
    std::string_view name = ImageCpp::StripExtension(fileName);
    const char* internedName = InternText(name);
    const char* internedFile = InternText(fileName);
    void* memory = AllocateWithLabel(sizeof(Image), kRuntimeLabel, alignof(Image), __FILE__, __LINE__);
    Image* image = new (memory) Image(internedName, internedFile);
    std::lock_guard<std::mutex> lock(runtime.metadataMutex);
    runtime.images.push_back(image);
    return image;
}

Image* FindImage(std::string_view name)
{
    RuntimeState& runtime = GetRuntimeState();
    std::string_view plain = ImageCpp::StripExtension(name);
    std::lock_guard<std::mutex> lock(runtime.metadataMutex);
    for (Image* image : runtime.images)
        if (plain == image->GetName())
            return image;
    return nullptr;
}

Image* GetCorlib()
{
    return GetRuntimeState().corlib;
}

int32_t GetImageCount()
{
    RuntimeState& runtime = GetRuntimeState();
    std::lock_guard<std::mutex> lock(runtime.metadataMutex);
    return static_cast<int32_t>(runtime.images.size());
}

Image* GetImage(int32_t index)
{
    RuntimeState& runtime = GetRuntimeState();
    std::lock_guard<std::mutex> lock(runtime.metadataMutex);
    if (index < 0 || static_cast<size_t>(index) >= runtime.images.size())
        return nullptr;
    return runtime.images[static_cast<size_t>(index)];
}

Thread* AttachCurrentThread()
{
    ThreadState* state = GetThreadState();
    if (state == nullptr)
        return nullptr;
    // Attaching again returns the same record, so a thread is listed once.
    if (state->record != nullptr)
        return state->record;
    RuntimeState& runtime = GetRuntimeState();
    void* memory = AllocateWithLabel(sizeof(Thread), kRuntimeLabel, alignof(Thread), __FILE__, __LINE__);
    Thread* record = new (memory) Thread{CurrentThreadId(), CurrentThreadId() == runtime.mainThreadId};
    {
        // Only the shared list needs the lock; the record pointer belongs to the calling thread's
        // own state.
        std::lock_guard<std::mutex> lock(runtime.metadataMutex);
        runtime.threads.push_back(record);
    }
    state->record = record;
    return record;
}

Thread* GetCurrentThreadRecord()
{
    ThreadState* state = GetThreadState();
    return state ? state->record : nullptr;
}

bool IsCurrentThreadAttached()
{
    return GetCurrentThreadRecord() != nullptr;
}

bool IsMainThread()
{
    RuntimeState& runtime = GetRuntimeState();
    // Before the runtime is initialized the answer is false on every thread, whatever mainThreadId
    // holds.
    return runtime.initialized && runtime.mainThreadId == CurrentThreadId();
}

Class* ReportUnregisteredClass(const char* cppName)
{
    char message[256];
    snprintf(message, sizeof(message), "Script class %s is used before its module registered it", cppName);
    // snprintf cuts a long name to fit the buffer, so the report is shortened rather than overrun.
    ErrorString(message);
    return nullptr;
}

namespace Detail
{
void ReportRegistrationError(const char* message, const char* name)
{
    char text[512];
    // The message serves as the format string, so it must be a trusted literal with exactly one
    // %s, which name fills.
    snprintf(text, sizeof(text), message, name);
    ErrorString(text);
}

Class* CreateClassRecord(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent,
                         const char* cppName, Class* existing)
{
    if (existing != nullptr)
    {
        // The new arguments are dropped and nothing is added to the image, so pointers to the
        // first record stay good.
        ReportRegistrationError("Script class %s is registered twice; the first registration stays", cppName);
        return existing;
    }
    Class* cls = CreateRuntimeClass(image, nameSpace, name, kind, parent);
    if (image != nullptr)
        image->AddClass(cls);
    return cls;
}

// Unlike CreateClassRecord, this neither checks for an existing record nor calls AddClass itself.
Class* CreateInstanceRecord(Image* image, const char* nameSpace, const char* name, ClassKind kind, Class* parent)
{
    return CreateRuntimeClass(image, nameSpace, name, kind, parent);
}
} // namespace Detail
} // namespace ScriptRuntime
