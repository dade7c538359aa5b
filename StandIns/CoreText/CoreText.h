#pragma once
// Stands in for the platform's font catalogue (CoreText font descriptors and UIKit's font family
// list): the installed fonts are the font files (.ttf, .otf, .ttc, .otc) under the host's font
// folders ("/usr/share/fonts", "/usr/local/share/fonts"), or under folders a caller sets. Each file's
// faces are opened once with FreeType, for their family name and bold and italic flags only; nothing
// else of a face is read here. Left out: font descriptors as objects, attributes other than the URL,
// family and symbolic traits, localized names and the catalogue's change notifications.
//
// Threads: main thread.
#include <cstdint>
#include <string>
#include <vector>

namespace CoreText
{
// What the catalogue reports of one installed font.
struct OSFontInfo
{
    std::string familyName;
    std::string path; // empty when there is no such font
    bool bold = false;
    bool italic = false;
};

// Replaces the folders the catalogue reads (searched recursively); the catalogue is read again on
// its next use. An empty list restores the host's font folders.
void SetFontFolders(const std::vector<std::string>& folders);
// Every face of every font file, files in path order, faces in their order inside the file.
std::vector<OSFontInfo> GetAllOSFonts();
// The best installed match: a face of exactly that family (letter case included) with the same bold
// and italic traits, else the family's face with neither trait; an info with an empty path and
// family when the family has neither.
OSFontInfo FindOSFont(const char* familyName, bool bold, bool italic);
// How many FindOSFont queries have been made since the process started (so callers can show that a
// remembered answer asked nothing).
uint32_t GetFindOSFontQueryCount();
} // namespace CoreText
