#pragma once
// Joining, splitting and re-rooting of engine paths. Inside the engine "/" is the only separator
// ("\" is turned into "/" where outside paths enter, see ConvertSeparatorsToForwardSlashes). Pure
// text operations: nothing here touches the disk. Results are new strings under the String label.
// Free functions without state: callable from any thread.
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Containers/StringRef.h"

#include <cstddef>

inline bool IsPathSeparator(char c)
{
    return c == '/';
}

// a, "/", b, where a "/" already at the seam is used instead (when both sides have one, b's is
// dropped, so "a//" + "/b" gives "a//b"); an empty side yields the other unchanged.
core::string AppendPathName(core::string_ref a, core::string_ref b);
// path + "." + extension; the path unchanged when the extension is empty.
core::string AppendPathNameExtension(core::string_ref path, core::string_ref extension);
// Text after the last "." of the last component; empty when that component has none.
core::string GetPathNameExtension(core::string_ref path);
// The path up to its last "."; unchanged when the last component has no ".".
core::string DeletePathNameExtension(core::string_ref path);
// Text after the last "/"; the whole path when it has none ("a/b/" yields "").
core::string GetLastPathNameComponent(core::string_ref path);
// The parent path: trailing separators are ignored, runs of separators count as one; a single
// component has no parent (""), and a component right below the root has "/".
core::string DeleteLastPathNameComponent(core::string_ref path);
// As above with any of the given separator bytes (null means "/").
core::string DeleteLastPathNameComponent(core::string_ref path, const char* separators);
// Text after the first "/"; empty when there is none.
core::string DeleteFirstPathNameComponent(core::string_ref path);
// "/a" becomes "a"; "/" and "//a" (a network-style root) are left as they are.
core::string StripLeadingSlash(core::string_ref path);
// Every "\" becomes "/", in place. A null path is ignored.
void ConvertSeparatorsToForwardSlashes(char* path);
// With mustStartWith: when path starts with the first prefixLength bytes of prefix, the position
// after them and any "/" that follow; otherwise path itself. Without it the prefix may lie anywhere
// in the path (not found: the slashes at the start are skipped).
const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool mustStartWith);
// The path moved from below oldRoot to below newRoot, all three with "\" read as "/". The first
// len(oldRoot) bytes are cut without checking that they match: callers pass paths below oldRoot.
core::string RebasePath(core::string_ref path, core::string_ref oldRoot, core::string_ref newRoot);
