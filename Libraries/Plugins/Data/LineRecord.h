#pragma once
// LineRecord: six values read from one line of ';'-separated parts: the kind by member name (any letter
// case), two integers, then three floats given in reverse order (floatValue3 first). Fewer than six parts,
// or no line, give none; parts past the sixth are ignored. A bad number raises FormatException (an
// integer beyond 32 bits OverflowException) and a name no member has ArgumentException, so no partial
// record is returned. Main thread.
#include "StandIns/ScriptRuntime/ScriptRuntime.h"

#include <cstdint>

namespace OstrevanPlugins
{
using ScriptRuntime::Ref;

enum class LineRecordKind : int32_t
{
    None = 0,
    Point = 1,
    Segment = 2,
    Area = 3,
};

class LineRecord : public System::Object
{
    SCRIPT_CLASS(LineRecord, System::Object)

public:
    static Ref<LineRecord> Parse(Ref<System::String> line);

    LineRecordKind get_kind() { return m_Kind; }
    void set_kind(LineRecordKind value) { m_Kind = value; }
    int32_t get_intValue1() { return m_IntValue1; }
    void set_intValue1(int32_t value) { m_IntValue1 = value; }
    int32_t get_intValue2() { return m_IntValue2; }
    void set_intValue2(int32_t value) { m_IntValue2 = value; }
    float get_floatValue1() { return m_FloatValue1; }
    void set_floatValue1(float value) { m_FloatValue1 = value; }
    float get_floatValue2() { return m_FloatValue2; }
    void set_floatValue2(float value) { m_FloatValue2 = value; }
    float get_floatValue3() { return m_FloatValue3; }
    void set_floatValue3(float value) { m_FloatValue3 = value; }

private:
    LineRecordKind m_Kind = LineRecordKind::None;
    int32_t m_IntValue1 = 0;
    int32_t m_IntValue2 = 0;
    float m_FloatValue1 = 0;
    float m_FloatValue2 = 0;
    float m_FloatValue3 = 0;
};
} // namespace OstrevanPlugins

SCRIPT_ENUM(OstrevanPlugins::LineRecordKind)
