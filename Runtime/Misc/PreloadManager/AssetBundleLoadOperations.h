#pragma once
// The preload-manager operation behind the asset-bundle natives: a load the asset-bundle module hands
// over as a function (opening a bundle file, taking an asset out of a bundle), called on the main
// thread when the operation is integrated. It must complete in the next frame (the preloading step
// waits for it), so a script sees the result exactly one frame after it asked. The result is kept as
// an instance ID and resolved when asked for, so an operation never holds an object that was
// destroyed since.
//
// Threads: Perform on the loading thread (nothing to do there); the rest on the main thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PreloadManager/PreloadManagerOperation.h"

#include <cstdint>

class Object;
struct TypeRecord;

class AssetBundleLoadOperation : public PreloadManagerOperation
{
public:
    // The object made from the text (a file path, an asset name), the instance ID of the object the
    // load starts from (0 for none) and the type asked for; null for none.
    using Load = Object* (*)(const char* text, int32_t sourceInstanceID, const TypeRecord* type);

    // Queued in the preload manager and returned with the caller's reference.
    static AssetBundleLoadOperation* Create(Load load, const char* text, int32_t sourceInstanceID,
                                            const TypeRecord* type);

    void Perform() override {}
    void IntegrateMainThread() override;
    bool MustCompleteNextFrame() override { return true; }
    core::string GetDebugName() override { return m_Text; }
    // Null until done, when the load gave nothing, or when the object is gone since.
    Object* GetLoadedObject();

private:
    AssetBundleLoadOperation(MemLabelId label, Load load, const char* text, int32_t sourceInstanceID,
                             const TypeRecord* type)
        : PreloadManagerOperation(label), m_Load(load), m_Text(text, label), m_SourceInstanceID(sourceInstanceID),
          m_Type(type)
    {
    }

    Load m_Load;
    core::string m_Text;
    int32_t m_SourceInstanceID;
    const TypeRecord* m_Type;
    int32_t m_LoadedInstanceID = 0;
};
