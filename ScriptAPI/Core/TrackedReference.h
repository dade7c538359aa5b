#pragma once
// QuarnEngine.TrackedReference: the base of script objects that stand for a native record without being
// engine objects (animation states and the like). Its one field is the record's address; two references
// are equal when they stand for the same record, and a null reference equals one whose record is gone.
// Any thread; the field is read without synchronisation.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace QuarnEngine
{
class TrackedReference : public System::Object
{
    SCRIPT_CLASS(TrackedReference, System::Object)

public:
    // The equality operator of script code: both null, one null and the other's record gone, or the
    // same record.
    static bool op_Equality(TrackedReference* x, TrackedReference* y);
    static bool op_Inequality(TrackedReference* x, TrackedReference* y) { return !op_Equality(x, y); }
    bool Equals(System::Object* other) override;
    int32_t GetHashCode() override;

    void* m_Ptr = nullptr;
};
} // namespace QuarnEngine
