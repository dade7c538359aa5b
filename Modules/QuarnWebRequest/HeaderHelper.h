#pragma once
// A list of HTTP header fields in insertion order: a request's headers, or one response's. Names
// compare without regard to ASCII case, except against the system headers callers may not set.
// SetRequestHeader is the guarded entry for caller-set fields: it refuses names and values that
// could smuggle another field or a second request into the message (CR or LF outside a folded line
// continuation, control bytes, separators in a name). Not synchronised: one owner at a time.
#include "Modules/QuarnWebRequest/QuarnWebRequestError.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

struct HeaderEntry
{
    core::string name;
    core::string value;
};

class HeaderHelper
{
public:
    HeaderHelper();

    // The value of the field of that name (any letter case); null when there is none.
    const core::string* FindHeader(const core::string& name) const;
    // No validation. A new name appends a field; an existing one has its value replaced (replace) or
    // extended with "," and the new value.
    void SetHeader(const core::string& name, const core::string& value, bool replace);
    // Validated: 32 for an empty or invalid name, 33 for an invalid value, 34 for a system header;
    // the list is unchanged then. Otherwise as SetHeader, 0.
    QuarnWebRequestError SetRequestHeader(const core::string& name, const core::string& value, bool replace);

    size_t size() const { return m_Headers.size(); }
    const HeaderEntry& operator[](size_t index) const { return m_Headers[index]; }
    void clear() { m_Headers.clear(); }

    static bool IsValidHeaderName(const core::string& name);
    static bool IsValidHeaderValue(const core::string& value, bool commentsAllowed);
    static bool HeaderAllowsComments(const core::string& name);
    static bool IsSystemHeader(const core::string& name);

private:
    dynamic_array<HeaderEntry> m_Headers;
};
