#pragma once
// CGProgram (class ID 109): a text asset holding a program source, so data files that hold one load.
// It is stored exactly as a TextAsset; its two own strings are never stored and start empty. Nothing
// in the engine makes or reads one beyond that.
//
// Threads: main thread, like TextAsset.
#include "Runtime/Mono/TextAsset.h"

class CGProgram final : public TextAsset
{
    QUARN_DECLARE_OBJECT(CGProgram, TextAsset)
public:
    CGProgram(MemLabelId label, ObjectCreationMode mode) : TextAsset(label, mode) {}

    // The second of its own strings.
    const core::string& GetExtraString() const { return m_ExtraString; }

protected:
    ~CGProgram() override = default;

private:
    core::string m_Source{kMemString};
    core::string m_ExtraString{kMemString};
};
