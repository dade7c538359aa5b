/*
 * Turns the stored bytes of a mixer into an AudioMixerConstant and checks that its tables fit
 * together. ReadAudioMixerConstant walks the sections in their stored order with a WordReader,
 * whose failure flag is tested between sections, and then passes the result to
 * ValidateAudioMixerConstant. Reading bounds the counts and catches short data; validation checks
 * the indices against the finished tables. Both return false with a reason, which is written only
 * if the caller gave a string for it.
 */
#include "Modules/Audio/Public/mixer/AudioMixerConstant.h"

#include "Runtime/LogSink/Format.h"

#include <cmath>
#include <cstring>

namespace AudioMixerConstantCpp
{
// Bounds on what one mixer may hold, so a bad count cannot ask for unbounded memory.
constexpr uint32_t kMaxCount = 1u << 16;
constexpr uint32_t kMaxNameLength = 1024;

// Cursor over the stored bytes. A failed read sets a flag that is never cleared, so a caller can
// chain reads and test Failed once per section. m_At advances only after a size check and so never
// passes m_Size, which keeps the subtraction m_Size - m_At from wrapping.
class WordReader
{
public:
    WordReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Word(uint32_t& value)
    {
        if (m_Size - m_At < 4 || m_At > m_Size)
            return Fail();
        // Built byte by byte, so the result does not depend on the host's byte order and the data
        // needs no alignment: 01 00 00 00 gives 1.
        value = static_cast<uint32_t>(m_Data[m_At]) | static_cast<uint32_t>(m_Data[m_At + 1]) << 8 |
                static_cast<uint32_t>(m_Data[m_At + 2]) << 16 | static_cast<uint32_t>(m_Data[m_At + 3]) << 24;
        m_At += 4;
        return true;
    }
    bool Int(int32_t& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        // Copies the bit pattern, so the word FFFFFFFF becomes -1, the stored form of an absent
        // index.
        std::memcpy(&value, &word, 4);
        return true;
    }
    bool Float(float& value)
    {
        uint32_t word = 0;
        if (!Word(word))
            return false;
        std::memcpy(&value, &word, 4);
        return true;
    }
    // kMaxCount itself passes; a larger number fails the reader, so no loop starts on it.
    bool Count(uint32_t& value) { return Word(value) && (value <= kMaxCount || Fail()); }
    bool Name(core::string& name)
    {
        uint32_t length = 0;
        if (!Word(length) || length > kMaxNameLength)
            return Fail();
        // Rounds up to a multiple of 4: 5 gives 8, while 0 and 8 stay as they are. The padding
        // must be present and is skipped, but does not become part of the name.
        const size_t padded = (static_cast<size_t>(length) + 3) & ~static_cast<size_t>(3);
        if (m_Size - m_At < padded)
            return Fail();
        name.assign(reinterpret_cast<const char*>(m_Data + m_At), length);
        m_At += padded;
        return true;
    }
    bool AtEnd() const { return m_At == m_Size; }
    bool Failed() const { return m_Failed; }

private:
    bool Fail()
    {
        m_Failed = true;
        return false;
    }
    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Failed = false;
};

bool IndexIn(int32_t index, int32_t count)
{
    return index >= 0 && index < count;
}
// -1 says that nothing is referred to; other negative numbers are rejected.
bool OptionalIndexIn(int32_t index, int32_t count)
{
    return index == -1 || IndexIn(index, count);
}
} // namespace AudioMixerConstantCpp

bool ValidateAudioMixerConstant(const AudioMixerConstant& c, core::string* error)
{
    using namespace AudioMixerConstantCpp;
    auto fail = [error](const core::string& why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    const int32_t p = c.parameterCount;
    const int32_t g = static_cast<int32_t>(c.groups.size());
    const int32_t e = static_cast<int32_t>(c.effects.size());
    // Settles the ranges that the checks below build on: p for parameter indices, and g of at
    // least 1 because group 0 is the master.
    if (p < 0 || g < 1 || c.snapshots.empty() || c.groupNames.size() != c.groups.size() || c.sideChainBufferCount < 0)
        return fail("a mixer needs a master group, a snapshot and as many names as groups");
    for (int32_t i = 0; i < g; ++i)
    {
        const AudioMixerGroupConstant& group = c.groups[static_cast<size_t>(i)];
        // Parents come before their children, so the tree has no cycle; only the master has none.
        if ((i == 0) != (group.parentIndex == -1) || (i > 0 && !IndexIn(group.parentIndex, i)))
            return fail(Format("group %d has a bad parent %d", i, group.parentIndex));
        if (!OptionalIndexIn(group.volumeIndex, p) || !OptionalIndexIn(group.pitchIndex, p))
            return fail(Format("group %d names a parameter out of range", i));
    }
    for (int32_t i = 0; i < e; ++i)
    {
        const AudioMixerEffectConstant& effect = c.effects[static_cast<size_t>(i)];
        // An effect has to sit in a group, so groupIndex has no absent form; the send target, wet
        // level and reference effect may be -1.
        if (!IndexIn(effect.groupIndex, g) || !OptionalIndexIn(effect.sendTargetIndex, e) ||
            !OptionalIndexIn(effect.wetLevelIndex, p) || !OptionalIndexIn(effect.referenceEffectIndex, e))
            return fail(Format("effect %d names a group, effect or parameter out of range", i));
        // Accepts -5 to -1, 1 to 999, and 1000 plus an index into the name table: with two plug-in
        // names, 1000 and 1001 pass and 1002 fails.
        if (effect.type < kAudioMixerEffectDuckVolume || effect.type == 0 ||
            (effect.type >= kAudioMixerEffectPluginBase &&
             effect.type - kAudioMixerEffectPluginBase >= static_cast<int32_t>(c.pluginEffectNames.size())))
            return fail(Format("effect %d has an unknown type %d", i, effect.type));
        for (int32_t index : effect.parameterIndices)
            if (!IndexIn(index, p))
                return fail(Format("effect %d names a parameter out of range", i));
    }
    // The buffers are sized by the kit's block at creation: bound them like every other count.
    if (c.sideChainBufferCount > static_cast<int32_t>(kMaxCount))
        return fail("too many side-chain buffers");
    for (size_t s = 0; s < c.snapshots.size(); ++s)
    {
        const AudioMixerSnapshotConstant& snapshot = c.snapshots[s];
        if (static_cast<int32_t>(snapshot.values.size()) != p)
            return fail("a snapshot does not hold one value per parameter");
        // A level, pitch or effect value that is no number has no meaning to give the kit.
        for (size_t k = 0; k < snapshot.values.size(); ++k)
            if (!std::isfinite(snapshot.values[k]))
                return fail(Format("snapshot %d value %d is not a finite number", static_cast<int32_t>(s),
                                   static_cast<int32_t>(k)));
        for (const AudioMixerTransitionOverride& o : snapshot.overrides)
            if (!IndexIn(o.parameterIndex, p))
                return fail("a snapshot's override names a parameter out of range");
    }
    for (int32_t index : c.exposedParameterIndices)
        if (!IndexIn(index, p))
            return fail("an exposed parameter is out of range");
    return true;
}

bool ReadAudioMixerConstant(const uint8_t* data, size_t size, AudioMixerConstant& c, core::string* error)
{
    using namespace AudioMixerConstantCpp;
    // Nothing of an earlier read survives. After a failure c may hold the part read so far and
    // must not be used; GetConstant deletes it.
    c = AudioMixerConstant();
    // Null data counts as empty and fails at the magic number.
    WordReader r(data, data != nullptr ? size : 0);
    uint32_t magic = 0, version = 0, count = 0;
    auto fail = [error](const char* why) {
        if (error != nullptr)
            *error = why;
        return false;
    };
    if (!r.Word(magic) || magic != kAudioMixerConstantMagic || !r.Word(version) || version != kAudioMixerConstantVersion)
        return fail("not a mixer constant of this version");
    // Bounded before use, since each snapshot below allocates this many floats before it reads
    // them.
    if (!r.Int(c.parameterCount) || c.parameterCount < 0 || c.parameterCount > static_cast<int32_t>(kMaxCount))
        return fail("bad parameter count");
    if (!r.Count(count))
        return fail("bad group count");
    for (uint32_t i = 0; i < count && !r.Failed(); ++i)
    {
        AudioMixerGroupConstant& group = c.groups.emplace_back();
        uint32_t flags = 0;
        // The chain stops at the first field that does not read. The name entry is made only after
        // the fields before it were read, so groups and groupNames are equally long whenever the
        // section succeeds.
        r.Int(group.parentIndex) && r.Int(group.volumeIndex) && r.Int(group.pitchIndex) && r.Word(flags) &&
            r.Word(group.identifier[0]) && r.Word(group.identifier[1]) && r.Word(group.identifier[2]) &&
            r.Word(group.identifier[3]) && r.Name(c.groupNames.emplace_back());
        group.mute = (flags & 1) != 0;
        group.solo = (flags & 2) != 0;
        group.bypassEffects = (flags & 4) != 0;
    }
    // A failure anywhere in the loop above is still flagged here, so one test covers the whole
    // section.
    if (r.Failed() || !r.Count(count))
        return fail("bad groups");
    for (uint32_t i = 0; i < count && !r.Failed(); ++i)
    {
        AudioMixerEffectConstant& effect = c.effects.emplace_back();
        int32_t bypass = 0;
        uint32_t parameters = 0;
        // The inner loop reads one index per pass in its condition, hence the empty body; a failed
        // read ends it, and the outer loop then stops on Failed.
        if (r.Int(effect.type) && r.Int(effect.groupIndex) && r.Int(effect.sendTargetIndex) && r.Int(effect.wetLevelIndex) &&
            r.Int(effect.referenceEffectIndex) && r.Int(bypass) && r.Count(parameters))
            for (uint32_t k = 0; k < parameters && r.Int(effect.parameterIndices.emplace_back()); ++k)
            {
            }
        effect.bypass = bypass != 0;
    }
    if (r.Failed() || !r.Count(count))
        return fail("bad effects");
    for (uint32_t i = 0; i < count && r.Name(c.pluginEffectNames.emplace_back()); ++i)
    {
    }
    if (r.Failed() || !r.Count(count))
        return fail("bad effect names");
    for (uint32_t i = 0; i < count && !r.Failed(); ++i)
    {
        AudioMixerSnapshotConstant& snapshot = c.snapshots.emplace_back();
        snapshot.values.resize(static_cast<size_t>(c.parameterCount));
        // The break leaves only this loop. Fewer than 4 bytes are left then, so the Int below
        // fails too and the snapshot loop ends.
        for (float& value : snapshot.values)
            if (!r.Float(value))
                break;
        uint32_t overrides = 0;
        if (r.Int(snapshot.transitionType) && r.Count(overrides))
            for (uint32_t k = 0; k < overrides && !r.Failed(); ++k)
            {
                AudioMixerTransitionOverride& o = snapshot.overrides.emplace_back();
                r.Int(o.parameterIndex) && r.Int(o.transitionType);
            }
    }
    if (r.Failed() || !r.Count(count))
        return fail("bad snapshots");
    for (uint32_t i = 0; i < count && r.Int(c.exposedParameterIndices.emplace_back()); ++i)
    {
    }
    // Leftover bytes are an error as well, so data longer than its counts say is not accepted.
    if (r.Failed() || !r.Int(c.sideChainBufferCount) || !r.AtEnd())
        return fail("bad exposed parameters or side-chain count");
    // Cross references can be checked only now that the tables are complete: an effect may, for
    // example, send to one stored after it.
    return ValidateAudioMixerConstant(c, error);
}
