#pragma once

#include "CBaseObject.h"

#include <memory>

namespace platform {
namespace draw {
class TextFont;
}
} // namespace platform

namespace GUI {

// Style bits of a font description.
enum CTxtFace { kNormalFace = 0, kBoldFace = 1, kItalicFace = 2, kUnderlineFace = 4 };

// The font a build draws text with; made from a description on demand.
using CPlatformFont = platform::draw::TextFont;

// A font by name, size (points, one point a pixel) and style bits. The platform font is made on
// the first measurement or drawing and cached until the description changes: setSize, setStyle,
// operator=, freePlatformFont and cleanup always drop it, setName only when the text differs.
// Underline is not part of the platform font; the drawing context applies it. GUI thread only;
// the standard fonts below are shared by every editor in the process.
class CFontDesc : public CBaseObject {
public:
    CFontDesc(const char* name, const long& size, long style);
    CFontDesc(const CFontDesc& other);   // name, size and style; no platform font
    CFontDesc& operator=(const CFontDesc& other);
    ~CFontDesc() override;

    const char* getName() const { return name_.get(); }   // may be null
    long getSize() const { return size_; }
    long getStyle() const { return style_; }

    void setName(const char* name);
    void setSize(long size);
    void setStyle(long style);

    // Equal names (both set), sizes and styles; the platform font does not count.
    bool operator==(const CFontDesc& other) const;

    // The cached platform font, made now when there is none; null for a null or malformed name.
    // The description owns it. Build-specific.
    CPlatformFont* getPlatformFont();
    bool hasPlatformFont() const { return platformFont_ != nullptr; }
    void freePlatformFont();   // build-specific

    // Drops the platform fonts of the eight standard fonts; they make new ones on demand.
    static void cleanup();

private:
    std::unique_ptr<char[]> name_;
    long size_;
    long style_;
    CPlatformFont* platformFont_ = nullptr;
};

// The standard fonts, built at load time in this order and never forgotten by their users.
extern CFontDesc gSystemFont;          // "Lucida Grande" 12
extern CFontDesc gNormalFontVeryBig;   // "Helvetica" 18
extern CFontDesc gNormalFontBig;       // "Helvetica" 14
extern CFontDesc gNormalFont;          // "Helvetica" 12
extern CFontDesc gNormalFontSmall;     // "Helvetica" 11
extern CFontDesc gNormalFontSmaller;   // "Helvetica" 10
extern CFontDesc gNormalFontVerySmall; // "Helvetica" 9
extern CFontDesc gSymbolFont;          // "Helvetica" 12

extern CFontDesc* const kSystemFont;
extern CFontDesc* const kNormalFontVeryBig;
extern CFontDesc* const kNormalFontBig;
extern CFontDesc* const kNormalFont;
extern CFontDesc* const kNormalFontSmall;
extern CFontDesc* const kNormalFontSmaller;
extern CFontDesc* const kNormalFontVerySmall;
extern CFontDesc* const kSymbolFont;

} // namespace GUI
