// The platform font of this build: a face of the cairo drawing layer. Another build (the Carbon
// layer) supplies these two functions in a file of its own.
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
                                          (style_ & kItalicFace) != 0)
                        .release();
    return platformFont_;
}

void CFontDesc::freePlatformFont()
{
    delete platformFont_;
    platformFont_ = nullptr;
}

} // namespace GUI
