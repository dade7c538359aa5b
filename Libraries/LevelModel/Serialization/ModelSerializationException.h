#pragma once
// The one error the level model's serializer raises: a value it cannot write or bytes it cannot read.
// The whole read or write is abandoned; the document readers and writers catch it and report the
// document as unreadable or unwritable. Raised on the caller's thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace KolvaneProtocolBuffersModel
{
enum class ModelSerializationErrorKind : int32_t
{
    // Writing a value whose class is not the one its key names (also a null list element, and a type the
    // known-type table lacks, either way).
    WrongType = 0,
    // An enumeration value or number that is not a member.
    Enumeration = 1,
    // A field whose wire type its type cannot take.
    WireType = 2,
    // An integer that does not fit its field, a bool other than 0 or 1, a double beyond float's range.
    Overflow = 3,
    // Field number 0, a bad wire type or stray end-group, a length beyond the data, a sub-message that
    // does not end where it says, a truncated stream.
    Malformed = 4,
    // Writing a scene-node tree that contains itself (a node among its own descendants). Trees of any
    // depth are written and read otherwise.
    Cycle = 5,
};

class ModelSerializationException final : public System::Exception
{
    SCRIPT_CLASS(ModelSerializationException, System::Exception)

public:
    void Ctor(ModelSerializationErrorKind kind, ScriptRuntime::Ref<System::String> message);
    ModelSerializationErrorKind get_Kind() { return m_Kind; }
    // For an enumeration number read that is no member: that number (so a reader can tell which version
    // a header names); 0 for every other failure.
    int64_t get_Number() { return m_Number; }

    SCRIPT_HIDDEN [[noreturn]] static void Raise(ModelSerializationErrorKind kind, const char* message);
    // The enumeration error of a number read that is no member.
    SCRIPT_HIDDEN [[noreturn]] static void RaiseNotMember(int64_t number, const char* message);

private:
    ModelSerializationErrorKind m_Kind = ModelSerializationErrorKind::WrongType;
    int64_t m_Number = 0;
};
} // namespace KolvaneProtocolBuffersModel

SCRIPT_ENUM(KolvaneProtocolBuffersModel::ModelSerializationErrorKind)
