/*
 * Scans font folders into a list of faces and answers family and style queries from it. The scan
 * waits for the first query and its result is kept until SetFontFolders discards it, so fonts
 * installed meanwhile are not noticed. Files are collected and sorted before FreeType opens them,
 * which fixes the order of the list and with it which of several equal matches wins.
 */
#include "StandIns/CoreText/CoreText.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace CoreTextCpp
{
struct Catalogue
{
    // Separate from the list being empty, so a scan that found no fonts is not repeated at every
    // query.
    bool read = false;
    std::vector<std::string> folders;
    std::vector<CoreText::OSFontInfo> fonts;
};

Catalogue& GetCatalogue()
{
    static Catalogue catalogue;
    return catalogue;
}

uint32_t s_QueryCount = 0;

bool IsFontFile(const std::filesystem::path& path)
{
    std::string extension = path.extension().string();
    // Lowers ASCII letters only, whatever the locale: 'T' is 84 and becomes 116, 't', so ".TTF"
    // matches ".ttf".
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return extension == ".ttf" || extension == ".otf" || extension == ".ttc" || extension == ".otc";
}

// Appends one entry per face of the file that FreeType opens and that names its family.
void ReadFaces(FT_Library library, const std::string& path, std::vector<CoreText::OSFontInfo>& out)
{
    // The real count is known only once a face is open, so 1 lets the loop reach face 0; a
    // collection of three then raises it to 3.
    FT_Long faceCount = 1;
    for (FT_Long i = 0; i < faceCount; ++i)
    {
        FT_Face face = nullptr;
        // A face that doesn't open ends this file, but entries already added from it stay.
        if (FT_New_Face(library, path.c_str(), i, &face) != 0)
            return;
        faceCount = face->num_faces;
        if (face->family_name != nullptr && face->family_name[0] != '\0')
        {
            CoreText::OSFontInfo info;
            info.familyName = face->family_name;
            info.path = path;
            info.bold = (face->style_flags & FT_STYLE_FLAG_BOLD) != 0;
            info.italic = (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
            out.push_back(info);
        }
        // Also reached for a face without a family name; the entry holds its own copies of the
        // strings, so it outlives the face.
        FT_Done_Face(face);
    }
}

void ReadCatalogue(Catalogue& catalogue)
{
    // Set before the work, so a failed FreeType start leaves an empty list that is not retried
    // until the folders are set again.
    catalogue.read = true;
    catalogue.fonts.clear();
    std::vector<std::string> folders = catalogue.folders;
    // The defaults go into the local copy only, so the catalogue's own list stays empty and keeps
    // meaning the host's folders.
    if (folders.empty())
        folders = {"/usr/share/fonts", "/usr/local/share/fonts"};
    std::vector<std::string> files;
    for (const std::string& folder : folders)
    {
        std::error_code error;
        std::filesystem::recursive_directory_iterator it(
            folder, std::filesystem::directory_options::skip_permission_denied, error);
        // A folder that is missing or can't be opened is skipped and the others are still read.
        if (error)
            continue;
        for (const std::filesystem::recursive_directory_iterator end; it != end; it.increment(error))
        {
            if (error)
                break;
            if (it->is_regular_file(error) && IsFontFile(it->path()))
                files.push_back(it->path().string());
        }
    }
    std::sort(files.begin(), files.end());
    // Overlapping folders find a file twice, as "/a" and "/a/b" do for "/a/b/x.ttf". The sort has
    // put the duplicates side by side, which unique needs.
    files.erase(std::unique(files.begin(), files.end()), files.end());
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0)
        return;
    for (const std::string& file : files)
        ReadFaces(library, file, catalogue.fonts);
    FT_Done_FreeType(library);
}

const std::vector<CoreText::OSFontInfo>& GetFonts()
{
    Catalogue& catalogue = GetCatalogue();
    if (!catalogue.read)
        ReadCatalogue(catalogue);
    return catalogue.fonts;
}
} // namespace CoreTextCpp

namespace CoreText
{
void SetFontFolders(const std::vector<std::string>& folders)
{
    CoreTextCpp::Catalogue& catalogue = CoreTextCpp::GetCatalogue();
    catalogue.folders = folders;
    // Only marks the list as stale; the disk is read at the next query.
    catalogue.read = false;
    catalogue.fonts.clear();
}

std::vector<OSFontInfo> GetAllOSFonts()
{
    return CoreTextCpp::GetFonts();
}

OSFontInfo FindOSFont(const char* familyName, bool bold, bool italic)
{
    // Counts misses as well as hits; GetAllOSFonts is not counted.
    ++CoreTextCpp::s_QueryCount;
    const OSFontInfo* regular = nullptr;
    for (const OSFontInfo& info : CoreTextCpp::GetFonts())
    {
        if (info.familyName != familyName)
            continue;
        if (info.bold == bold && info.italic == italic)
            return info;
        // Remembered while the search goes on, since an exact match may come later. Asking for
        // bold italic in a family with regular and bold faces gives the regular one, not the bold;
        // a family with only a bold face gives an empty info for a regular request.
        if (regular == nullptr && !info.bold && !info.italic)
            regular = &info;
    }
    return regular != nullptr ? *regular : OSFontInfo();
}

uint32_t GetFindOSFontQueryCount()
{
    return CoreTextCpp::s_QueryCount;
}
} // namespace CoreText
