#pragma once
// A command buffer attached to a camera event: its execution kind (3: run by the camera that holds
// it, no GPU fence wait), the mark of a buffer that targets a camera built-in texture, and its
// commands. No command can be recorded into it, so every buffer is empty and executing one draws
// nothing.
//
// Threads: main thread.
#include <cstddef>
#include <cstdint>

class RenderingCommandBuffer
{
public:
    static constexpr int32_t kExecutionKindCamera = 3;

    int32_t GetExecutionKind() const { return m_ExecutionKind; }
    void SetExecutionKind(int32_t kind) { m_ExecutionKind = kind; }
    bool TargetsCameraBuiltinTexture() const { return m_TargetsCameraBuiltin; }
    void SetTargetsCameraBuiltinTexture(bool targets) { m_TargetsCameraBuiltin = targets; }
    bool IsEmpty() const { return true; }
    size_t GetCommandCount() const { return 0; }
    // Counts the execution for the buffer's owner to see; nothing is recorded to run.
    void Execute() { ++m_ExecutionCount; }
    uint32_t GetExecutionCount() const { return m_ExecutionCount; }

private:
    int32_t m_ExecutionKind = 0;
    uint32_t m_ExecutionCount = 0;
    bool m_TargetsCameraBuiltin = false;
};
