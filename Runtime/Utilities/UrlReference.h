#pragma once
// Reference resolution of URLs (RFC 3986, section 5.2): a redirect's "Location" against the URL it
// came from, for the engine's web requests and for script code alike. Pure text work on any thread.
#include "Runtime/Core/Containers/String.h"

// The target of reference against base: an absolute reference stands alone (its dot segments
// removed); otherwise the base's scheme, authority, path and query fill what the reference leaves out.
core::string ResolveUrlReference(const core::string& base, const core::string& reference);

// True when the text starts with a scheme ("letter *( letter / digit / "+" / "-" / "." ) ':'"): an
// absolute URL rather than a relative reference.
bool HasUrlScheme(const core::string& text);
