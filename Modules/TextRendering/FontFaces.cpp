/*
 * Turns a character into an open font face. Each requested family name goes through a glyph check,
 * then the font's face cache, the fallback fonts' caches and last the process-wide registry, which
 * maps a family and style to a file and face number. The registry starts as placeholders from the
 * platform catalogue, and the first request that needs a file scans it and replaces them with real
 * face numbers. An opened face belongs to the cache it was stored in, while the registry and the
 * fallback name list live until their destroy functions run.
 */
#include "Modules/TextRendering/FontFaces.h"

#include "Modules/TextRendering/FreeTypeFont.h"
#include "Modules/TextRendering/Public/Font.h"
#include "PlatformDependent/iPhonePlayer/FontFallbackNames.h"
#include "StandIns/CoreText/CoreText.h"

#include <set>

namespace FontFacesCpp
{
using namespace TextRendering;

using Registry = std::map<FontRef, OSFontEntry, std::less<FontRef>, LabelAllocator<std::pair<const FontRef, OSFontEntry>>>;
using ScannedFiles = std::set<core::string, std::less<core::string>, LabelAllocator<core::string>>;

// Null means not built yet: the first lookup or registration builds it, and the destroy function
// sets it back to null.
Registry* s_Registry = nullptr;
// Paths whose faces have already been registered, so that LoadOSFace scans a file once at most.
ScannedFiles* s_ScannedFiles = nullptr;
dynamic_array<core::string>* s_FallbackNames = nullptr;

int32_t StyleOf(bool bold, bool italic)
{
    return (bold ? kFontStyleBold : 0) | (italic ? kFontStyleItalic : 0);
}

// Stores face number 0, not -1, so LoadOSFace takes the entry as settled and stops at its empty
// path instead of asking the catalogue again. A placeholder under the same key is overwritten.
void RecordAbsent(const FontRef& ref)
{
    OSFontEntry& entry = (*s_Registry)[ref];
    entry.path.clear();
    entry.faceIndex = 0;
}

// Removes the first occurrence of part; true when there was one.
bool RemoveFirst(core::string& name, const char* part)
{
    const size_t at = name.find(part);
    if (at == core::string::npos)
        return false;
    name.erase(at, std::char_traits<char>::length(part));
    return true;
}
} // namespace FontFacesCpp

namespace TextRendering
{
using namespace FontFacesCpp;

// Names are tried in order, and a name is given up only after its stripped form and style 0 have
// failed too. The style passed in is not changed for the caller, so the renderer can still add
// bold or italic that the chosen face lacks.
FontFace* GetFaceForCharacter(FaceCache& cache, const dynamic_array<core::string>& names,
                              const dynamic_array<PPtr<Font>>& fallbacks, int32_t style, uint32_t code)
{
    for (const core::string& name : names)
    {
        if (FontFace* face = FindFaceWithGlyph(cache, FontRef{name, style}, fallbacks, code))
            return face;
        FontRef stripped{name, style};
        // Style words inside a name become style bits: "Arial Bold Italic" with style 0 turns into
        // "Arial" with bold and italic set, which is how the registry keys such a face.
        if (RemoveFirst(stripped.family, " Bold"))
            stripped.style |= kFontStyleBold;
        if (RemoveFirst(stripped.family, " Italic"))
            stripped.style |= kFontStyleItalic;
        if (FontFace* face = FindFaceWithGlyph(cache, stripped, fallbacks, code))
            return face;
    }
    for (const core::string& name : GetFallbackFontNames())
        if (FontFace* face = FindFaceWithGlyph(cache, FontRef{name, style}, fallbacks, code))
            return face;
    return nullptr;
}

FontFace* FindFaceWithGlyph(FaceCache& cache, const FontRef& ref, const dynamic_array<PPtr<Font>>& fallbacks,
                            uint32_t code)
{
    FontFace* face = FindFace(cache, ref, fallbacks);
    if (face != nullptr && FontFaceHasGlyph(*face, code))
        return face;
    // The style drops straight to 0, so a bold italic request does not try bold alone. The
    // recursion ends there, because style 0 fails this test.
    if (ref.style != 0)
        return FindFaceWithGlyph(cache, FontRef{ref.family, 0}, fallbacks, code);
    return nullptr;
}

FontFace* FindFace(FaceCache& cache, const FontRef& ref, const dynamic_array<PPtr<Font>>& fallbacks)
{
    const auto own = cache.find(ref);
    // A cached null counts as an answer: it marks a file that could not be opened, and it is not
    // tried again.
    if (own != cache.end())
        return own->second;
    for (const PPtr<Font>& fallback : fallbacks)
    {
        Font* font = fallback;
        if (font == nullptr)
            continue;
        // Only faces the fallback font has already opened are considered. The face found stays in
        // that font's cache and is not copied into this one, since CloseFaceCache would then close
        // it twice.
        const FaceCache& other = font->GetImpl().m_FaceCache;
        const auto found = other.find(ref);
        if (found != other.end())
            return found->second;
    }
    return LoadOSFace(cache, ref);
}

// Settles the reference in the registry first, then opens the file. The outcome of the search is
// recorded as a real entry or an absent one, so a later call for the same reference skips the
// catalogue query.
FontFace* LoadOSFace(FaceCache& cache, const FontRef& ref)
{
    if (s_Registry == nullptr)
        BuildOSFontRegistry();
    OSFontEntry use;
    const auto known = s_Registry->find(ref);
    // A placeholder has a path but no face number to open, so it takes the same route as an
    // unknown reference.
    if (known != s_Registry->end() && known->second.faceIndex != -1)
        use = known->second;
    else
    {
        const CoreText::OSFontInfo info = CoreText::FindOSFont(ref.family.c_str(), (ref.style & kFontStyleBold) != 0,
                                                               (ref.style & kFontStyleItalic) != 0);
        const core::string path(info.path.c_str(), kMemFont);
        // The catalogue may answer with another family than the one asked for. Then the result is
        // looked up under the name and style it reported, and the requested reference becomes an
        // alias of it.
        const bool sameFamily = ref.family == info.familyName.c_str();
        bool alias = false;
        if (path.empty())
            RecordAbsent(ref);
        else if (s_ScannedFiles->find(path) == s_ScannedFiles->end())
        {
            ScanFontFile(path);
            s_ScannedFiles->insert(path);
            if (sameFamily)
            {
                // The scan registers families and styles as FreeType reads them from the file,
                // which can differ from the catalogue's, so the reference has to be looked up
                // again.
                const auto scanned = s_Registry->find(ref);
                if (scanned != s_Registry->end() && scanned->second.faceIndex != -1)
                    use = scanned->second;
                else
                    RecordAbsent(ref);
            }
            else
                alias = true;
        }
        else if (sameFamily)
            RecordAbsent(ref);
        else
            alias = true;
        if (alias)
        {
            const FontRef target{core::string(info.familyName.c_str(), kMemFont), StyleOf(info.bold, info.italic)};
            const auto aliased = s_Registry->find(target);
            if (aliased != s_Registry->end() && aliased->second.faceIndex != -1)
            {
                // Copying the entry under the requested reference lets the next request match
                // directly.
                use = aliased->second;
                (*s_Registry)[ref] = use;
            }
            else
            {
                // Both keys are settled as absent, so neither the substitute nor the requested
                // name leads to another query.
                RecordAbsent(target);
                RecordAbsent(ref);
            }
        }
    }
    if (use.path.empty())
        return nullptr;
    FontFace* face = OpenFontFaceFromFile(use.path.c_str(), use.faceIndex);
    // Stored even when null, which keeps FindFace from reopening a bad file. From here on the
    // cache owns the face.
    cache[ref] = face;
    return face;
}

void BuildOSFontRegistry()
{
    if (s_Registry != nullptr)
        return;
    // The pointer is set before the loop because RegisterOSFont builds the registry when it finds
    // null.
    s_Registry = QUARN_NEW_ARGS(Registry, kMemFont, LabelAllocator<std::pair<const FontRef, OSFontEntry>>(kMemFont));
    s_ScannedFiles = QUARN_NEW_ARGS(ScannedFiles, kMemFont, LabelAllocator<core::string>(kMemFont));
    for (const CoreText::OSFontInfo& info : CoreText::GetAllOSFonts())
        if (!info.familyName.empty())
            RegisterOSFont(FontRef{core::string(info.familyName.c_str(), kMemFont), StyleOf(info.bold, info.italic)},
                           core::string(info.path.c_str(), kMemFont), -1);
}

void DestroyOSFontRegistry()
{
    QUARN_DELETE(s_Registry, kMemFont);
    QUARN_DELETE(s_ScannedFiles, kMemFont);
    s_Registry = nullptr;
    s_ScannedFiles = nullptr;
}

void ScanFontFile(const core::string& path)
{
    // The number of faces is known only once a face is open, so the loop starts with a count of 1
    // and raises it from face 0. For a collection of three faces, i then runs over 0, 1 and 2.
    for (int32_t i = 0, count = 1; i < count; ++i)
    {
        FontFace* face = OpenFontFaceFromFile(path.c_str(), i);
        if (face == nullptr)
            continue;
        count = GetFontFaceCount(*face);
        const char* family = GetFontFaceFamilyName(*face);
        if (family != nullptr && IsFontFaceScalable(*face))
            RegisterOSFont(FontRef{core::string(family, kMemFont), GetFontFaceStyle(*face)}, path, i);
        // The face was opened just to read its names; LoadOSFace opens its own when one is needed.
        CloseFontFace(face);
    }
}

void RegisterOSFont(const FontRef& ref, const core::string& path, int32_t faceIndex)
{
    if (s_Registry == nullptr)
        BuildOSFontRegistry();
    const auto found = s_Registry->find(ref);
    if (found == s_Registry->end())
    {
        s_Registry->emplace(ref, OSFontEntry{path, faceIndex});
        return;
    }
    OSFontEntry& entry = found->second;
    // Only a placeholder may be replaced. A real face number or an absent entry stays, so the
    // first file that supplies a family and style wins.
    if ((entry.faceIndex == faceIndex && entry.path == path) || entry.faceIndex != -1)
        return;
    entry.path = path;
    entry.faceIndex = faceIndex;
}

const OSFontEntry* FindOSFontEntry(const FontRef& ref)
{
    if (s_Registry == nullptr)
        return nullptr;
    const auto found = s_Registry->find(ref);
    // The address stays valid while the registry lives, since map insertions do not move entries,
    // but a later registration may change the contents.
    return found != s_Registry->end() ? &found->second : nullptr;
}

void CreateFallbackFontNames()
{
    if (s_FallbackNames == nullptr)
        s_FallbackNames = QUARN_NEW_ARGS(dynamic_array<core::string>, kMemFont, kMemFont);
}

void DestroyFallbackFontNames()
{
    QUARN_DELETE(s_FallbackNames, kMemFont);
    s_FallbackNames = nullptr;
}

const dynamic_array<core::string>& GetFallbackFontNames()
{
    CreateFallbackFontNames();
    dynamic_array<core::string>& names = *s_FallbackNames;
    // Creation leaves the list empty, so emptiness is what triggers the filling, once per list.
    if (names.empty())
    {
        static const char* const kCommon[] = {"Arial",          "Arial Unicode MS", "Helvetica Neue",
                                              "Microsoft Sans Serif", "Microsoft YaHei", "Malgun Gothic",
                                              "Gulim",          "MS Gothic",        "Nirmala UI"};
        for (const char* name : kCommon)
            names.push_back(core::string(name, kMemFont));
        // The platform's array ends with a null pointer.
        for (const char* const* platform = GetPlatformFallbackFontNames(); *platform != nullptr; ++platform)
            names.push_back(core::string(*platform, kMemFont));
        names.push_back(core::string("LastResort", kMemFont));
    }
    return names;
}

void CloseFaceCache(FaceCache& cache)
{
    for (auto& entry : cache)
        CloseFontFace(entry.second);
    cache.clear();
}

// Takes the first face that opens, whatever glyphs it has. The outputs are left untouched when no
// name gives one.
bool GetFaceMetrics(FaceCache& cache, const dynamic_array<core::string>& names, int32_t size,
                    const dynamic_array<PPtr<Font>>& fallbacks, float& ascent, float& lineSpacing)
{
    for (const core::string& name : names)
    {
        FontFace* face = FindFace(cache, FontRef{name, 0}, fallbacks);
        if (face == nullptr)
            continue;
        GetFontFaceMetricsAtSize(*face, size, ascent, lineSpacing);
        return true;
    }
    return false;
}
} // namespace TextRendering
