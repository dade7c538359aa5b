#pragma once
// Engine version numbers read from text ("5.0.0f1", "7.2", "6.3.9x") and compared, so stored data
// can be checked for compatibility with this build. A value type; any thread.
#include <cstdint>

class QuarnVersion
{
public:
    enum ReleaseType : int32_t
    {
        kAlpha = 0,        // "a"
        kBeta = 1,         // "b"
        kFinal = 2,        // "f", and the type of a text that stops before it
        kPatch = 3,        // "p"
        kExperimental = 4, // "x", which ends the text: no release number follows
    };

    QuarnVersion() = default;
    // Parses the text; an error is reported and the fields parsed before it are kept.
    explicit QuarnVersion(const char* text) { Parse(text); }

    // Fills the five fields from text and returns the position after the parsed version, or null
    // on an error (reported as "Invalid version provided - <expected> or end of string expected,
    // got <byte>"). Bytes after the release number are not examined.
    const char* Parse(const char* text);

    // The first field that differs decides, in the order major, minor, revision, type, number.
    bool operator<(const QuarnVersion& other) const;
    bool operator==(const QuarnVersion& other) const;

    int32_t GetMajor() const { return m_Major; }
    int32_t GetMinor() const { return m_Minor; }
    int32_t GetRevision() const { return m_Revision; }
    ReleaseType GetReleaseType() const { return static_cast<ReleaseType>(m_ReleaseType); }
    int32_t GetReleaseNumber() const { return m_ReleaseNumber; }

private:
    int32_t m_Major = 0;
    int32_t m_Minor = 0;
    int32_t m_Revision = 0;
    int32_t m_ReleaseType = 0;
    int32_t m_ReleaseNumber = 0;
};
