#pragma once

// Private to the drawing layer: picks an installed face for a name and traits through fontconfig.

#include <string>

namespace platform {
namespace draw {

struct FontChoice {
    std::string file;
    int index = 0;
    std::string fullName;
    std::string family;
    bool fallback = false;   // the name itself matched nothing: the sans-serif family or any face
                             // (generic names, "Helvetica" and "Lucida Grande" are matched by
                             // the configuration's family for them)
};

// False when fontconfig knows no outline font at all. Rules as TextFont::create says. Each
// (name, bold, italic) is matched once per process and remembered; any thread.
bool matchFont(const std::string& name, bool bold, bool italic, FontChoice& choice);

} // namespace draw
} // namespace platform
