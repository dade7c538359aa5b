#pragma once
// The preload-manager operation behind an asynchronous resource load: queued behind the loads before
// it, it loads the first asset stored under the resource path whose class derives from the native
// type (a prefab, for a component type), with the asset's dependencies, when the main thread
// integrates it. The script side then takes the asset from the loaded objects by path and script type.
//
// Threads: Perform on the loading thread (nothing to do there); the rest on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

struct TypeRecord;

class LoadResourceOperation : public PreloadManagerOperation
{
public:
    // Queued in the preload manager and returned with the caller's reference. The path is taken as
    // the resource manager reads it (backslashes as slashes, ASCII letters in either case).
    static LoadResourceOperation* Create(const char* path, const TypeRecord* type);

    void Perform() override {}
    void IntegrateMainThread() override;
    core::string GetDebugName() override { return m_Path; }
    // The instance ID of the asset found, 0 until then or when nothing matched.
    int32_t GetFoundInstanceID() const { return m_FoundInstanceID; }

private:
    LoadResourceOperation(MemLabelId label, const char* path, const TypeRecord* type)
        : PreloadManagerOperation(label), m_Path(path, label), m_Type(type)
    {
    }

    core::string m_Path;
    const TypeRecord* m_Type;
    int32_t m_FoundInstanceID = 0;
};
