// The Carbon build's platform font: a face found for the description's own name (by full name,
// family or a metric alias of it); a name that finds nothing gives no font, never a stand-in face.
#include "CFontDesc.h"

#include "TextFont.h"
#include "Utf8Text.h"

namespace GUI {

CPlatformFont* CFontDesc::getPlatformFont()
{
    if (platformFont_)
        return platformFont_;
    if (!platform::draw::isValidUtf8(name_.get()))
        return nullptr;
    platformFont_ = CPlatformFont::create(name_.get(), static_cast<double>(size_), (style_ & kBoldFace) != 0,
                                          (style_ & kItalicFace) != 0, false)
                        .release();
    return platformFont_;
}

void CFontDesc::freePlatformFont()
{
    delete platformFont_;
    platformFont_ = nullptr;
}

} // namespace GUI
