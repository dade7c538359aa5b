#pragma once
// The DSP graph module as the script natives below it reach it: one registered object, null while the
// module is not loaded. Threads: registration on the main thread; the operations on the thread of the
// audio job that calls them.

class IDSPGraph
{
public:
    virtual ~IDSPGraph() = default;
    // Frees memory the running audio job on this thread allocated; false (nothing freed) when no job
    // runs here or the memory is not on its list.
    virtual bool FreeAudioKernelMemory(void* memory) = 0;
};

// The one registration slot, filled by the DSP graph module while it is loaded.
void SetDSPGraphModule(IDSPGraph* module);
IDSPGraph* GetDSPGraphModule();
