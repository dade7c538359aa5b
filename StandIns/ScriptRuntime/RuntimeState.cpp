/*
 * Makes the single runtime state on first use and copies text into its arena, whose blocks, cursor
 * and remaining space change under metadataMutex.
 */
#include "StandIns/ScriptRuntime/RuntimeState.h"

#include <cstring>
#include <new>
#include <pthread.h>

namespace ScriptRuntime
{
RuntimeState& GetRuntimeState()
{
    // Never destroyed: objects may still be released by thread and static teardown at process end.
    static RuntimeState* const s_State =
        new (AllocateWithLabel(sizeof(RuntimeState), kRuntimeLabel, alignof(RuntimeState), __FILE__, __LINE__))
            RuntimeState();
    return *s_State;
}

uint64_t CurrentThreadId()
{
    return static_cast<uint64_t>(pthread_self());
}

// Equal texts are not looked up, so each call makes a new null-terminated copy. The caller must
// not hold metadataMutex, which is not recursive.
const char* InternText(std::string_view text)
{
    RuntimeState& state = GetRuntimeState();
    std::lock_guard<std::mutex> lock(state.metadataMutex);
    size_t needed = text.size() + 1;
    if (needed > state.textLeft)
    {
        // With 100 bytes left, a 200-character text needs 201: a 16384-byte block is opened, 16183
        // remain, and the old 100 go unused.
        size_t blockSize = needed > 16384 ? needed : 16384;
        char* block = static_cast<char*>(AllocateWithLabel(blockSize, kRuntimeLabel, 16, __FILE__, __LINE__));
        state.textBlocks.push_back(block);
        state.textCursor = block;
        state.textLeft = blockSize;
    }
    char* out = state.textCursor;
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    state.textCursor += needed;
    state.textLeft -= needed;
    return out;
}
} // namespace ScriptRuntime
