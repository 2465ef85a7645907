#include "FontMatch.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <strings.h>
#include <tuple>
#include <vector>

namespace platform {
namespace draw {

namespace {

struct Face {
    std::vector<std::string> families;
    std::vector<std::string> fullNames;
    int weight = FC_WEIGHT_REGULAR;
    int slant = FC_SLANT_ROMAN;
    int width = FC_WIDTH_NORMAL;
    std::string file;
    int index = 0;

    bool bold() const { return weight >= FC_WEIGHT_BOLD; }
    bool slanted() const { return slant != FC_SLANT_ROMAN; }
};

bool sameText(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool anyOf(const std::vector<std::string>& names, const std::string& name)
{
    return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return sameText(n, name); });
}

std::vector<std::string> strings(FcPattern* p, const char* object)
{
    std::vector<std::string> out;
    FcChar8* s = nullptr;
    for (int i = 0; FcPatternGetString(p, object, i, &s) == FcResultMatch; ++i)
        out.emplace_back(reinterpret_cast<const char*>(s));
    return out;
}

std::vector<Face> listFaces()
{
    std::vector<Face> faces;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FULLNAME, FC_WEIGHT, FC_SLANT, FC_WIDTH, FC_FILE,
                                            FC_INDEX, nullptr);
    FcFontSet* set = FcFontList(nullptr, pattern, objects);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    if (!set)
        return faces;
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        Face f;
        f.families = strings(p, FC_FAMILY);
        f.fullNames = strings(p, FC_FULLNAME);
        const auto files = strings(p, FC_FILE);
        if (files.empty() || f.families.empty())
            continue;
        f.file = files.front();
        FcPatternGetInteger(p, FC_WEIGHT, 0, &f.weight);
        FcPatternGetInteger(p, FC_SLANT, 0, &f.slant);
        FcPatternGetInteger(p, FC_WIDTH, 0, &f.width);
        FcPatternGetInteger(p, FC_INDEX, 0, &f.index);
        faces.push_back(std::move(f));
    }
    FcFontSetDestroy(set);
    return faces;
}

// The family that the configuration maps a generic name ("sans-serif", "serif", "monospace")
// to, or empty.
std::string configuredFamily(const char* generic)
{
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(generic));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    std::string family;
    if (match) {
        const auto families = strings(match, FC_FAMILY);
        if (!families.empty())
            family = families.front();
        FcPatternDestroy(match);
    }
    return family;
}

// The face of family with the traits asked for, closest to the width and to a regular (or bold)
// weight, italic before oblique; null when the family has no such face. With exact false the
// traits only order the candidates.
const Face* pick(const std::vector<Face>& faces, const std::string& family, bool bold, bool italic, int width,
                 bool exact)
{
    const Face* best = nullptr;
    long bestScore = 0;
    for (const Face& f : faces) {
        if (!anyOf(f.families, family))
            continue;
        const bool traitsMatch = f.bold() == bold && f.slanted() == italic;
        if (exact && !traitsMatch)
            continue;
        const int weightWanted = bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR;
        const long score = (traitsMatch ? 0 : 1000000L) + 1000L * std::abs(f.width - width) +
                           10L * std::abs(f.weight - weightWanted) + std::abs(f.slant - (italic ? FC_SLANT_ITALIC : 0));
        if (!best || score < bestScore) {
            best = &f;
            bestScore = score;
        }
    }
    return best;
}

// The families that the configuration binds to `family` as its metric equivalents (its
// strong aliases: "Courier New" has "Liberation Mono"), in the configuration's order. Generic
// fallbacks, which it adds weakly, are left out.
std::vector<std::string> metricAliases(const std::string& family)
{
    std::vector<std::string> aliases;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcPatternIter it;
    FcPatternIterStart(pattern, &it);
    do {
        const char* object = FcPatternIterGetObject(pattern, &it);
        if (!object || std::strcmp(object, FC_FAMILY) != 0)
            continue;
        for (int i = 0; i < FcPatternIterValueCount(pattern, &it); ++i) {
            FcValue value;
            FcValueBinding binding = FcValueBindingWeak;
            if (FcPatternIterGetValue(pattern, &it, i, &value, &binding) != FcResultMatch || value.type != FcTypeString ||
                binding == FcValueBindingWeak)
                continue;
            const std::string name = reinterpret_cast<const char*>(value.u.s);
            if (!sameText(name, family))
                aliases.push_back(name);
        }
    } while (FcPatternIterNext(pattern, &it));
    FcPatternDestroy(pattern);
    return aliases;
}

// The generic family that stands for name: the generic names themselves, and "sans-serif" for
// the sans-serif faces that every Mac has and that the toolkit's standard fonts name. Linux has
// those faces rarely; the configuration's family for the generic name is their face here, a real
// match and not a fallback, so that a build that finds fonts only by their own names still draws
// its text. Null for any other name.
const char* genericFamily(const std::string& name)
{
    static const char* const generics[] = {"sans-serif", "serif", "monospace"};
    for (const char* generic : generics)
        if (sameText(name, generic))
            return generic;
    if (sameText(name, "Helvetica") || sameText(name, "Lucida Grande"))
        return "sans-serif";
    return nullptr;
}

// The face of an installed family: its plain face, or the face with the traits asked for when
// it has one; null when no face has that family name.
const Face* resolveFamily(const std::vector<Face>& faces, const std::string& family, bool bold, bool italic)
{
    const Face* plain = pick(faces, family, false, false, FC_WIDTH_NORMAL, false);
    if (!plain || (!bold && !italic))
        return plain;
    const Face* styled = pick(faces, family, bold, italic, FC_WIDTH_NORMAL, true);
    return styled ? styled : plain;
}

// The face for name, or null; a trailing style word taken off the name adds its trait to bold or
// italic, which the caller's fallback then keeps.
const Face* resolve(const std::vector<Face>& faces, const std::string& name, bool& bold, bool& italic)
{
    for (const Face& f : faces) {
        if (!anyOf(f.fullNames, name))
            continue;
        if ((!bold || f.bold()) && (!italic || f.slanted()))
            return &f;
        const Face* styled = pick(faces, f.families.front(), bold || f.bold(), italic || f.slanted(), f.width, true);
        return styled ? styled : &f;
    }
    if (const Face* face = resolveFamily(faces, name, bold, italic))
        return face;
    for (const std::string& alias : metricAliases(name))
        if (const Face* face = resolveFamily(faces, alias, bold, italic))
            return face;
    if (const char* generic = genericFamily(name)) {
        const std::string family = configuredFamily(generic);
        if (!family.empty() && !sameText(family, name))
            if (const Face* face = resolveFamily(faces, family, bold, italic))
                return face;
    }
    static const struct {
        const char* word;
        bool bold;
        bool italic;
    } styleWords[] = {{" Bold", true, false}, {" Italic", false, true}, {" Oblique", false, true}};
    for (const auto& w : styleWords) {
        const std::string suffix = w.word;
        if (name.size() > suffix.size() && sameText(name.substr(name.size() - suffix.size()), suffix)) {
            bold = bold || w.bold;
            italic = italic || w.italic;
            return resolve(faces, name.substr(0, name.size() - suffix.size()), bold, italic);
        }
    }
    return nullptr;
}

// Listing every installed face takes long and grows with the fonts installed; a name is matched
// once per process.
bool matchUncached(const std::string& name, bool bold, bool italic, FontChoice& choice)
{
    const std::vector<Face> faces = listFaces();
    const Face* face = resolve(faces, name, bold, italic);
    choice.fallback = !face;
    if (!face) {
        const std::string sans = configuredFamily("sans-serif");
        if (!sans.empty())
            face = resolve(faces, sans, bold, italic);
        if (!face && !faces.empty())
            face = &faces.front();
    }
    if (!face)
        return false;
    choice.file = face->file;
    choice.index = face->index;
    choice.fullName = face->fullNames.empty() ? face->families.front() : face->fullNames.front();
    choice.family = face->families.front();
    return true;
}

} // namespace

bool matchFont(const std::string& name, bool bold, bool italic, FontChoice& choice)
{
    struct Match {
        bool found;
        FontChoice choice;
    };
    static std::mutex lock;
    static std::map<std::tuple<std::string, bool, bool>, Match> matches;
    const std::lock_guard<std::mutex> hold(lock);
    const auto key = std::make_tuple(name, bold, italic);
    auto at = matches.find(key);
    if (at == matches.end()) {
        Match match{};
        match.found = matchUncached(name, bold, italic, match.choice);
        at = matches.emplace(key, std::move(match)).first;
    }
    if (at->second.found)
        choice = at->second.choice;
    return at->second.found;
}

} // namespace draw
} // namespace platform
