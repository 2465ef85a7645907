/*
 * Keeps a font's name, size and style, and drops the cached platform font whenever one of them is
 * set, so the next getPlatformFont builds one from the new values. Copies take the description but
 * never the cached font.
 */
#include "CFontDesc.h"

#include <cstring>
#include <initializer_list>

namespace GUI {

CFontDesc::CFontDesc(const char* name, const long& size, long style) : size_(size), style_(style)
{
    setName(name);
}

CFontDesc::CFontDesc(const CFontDesc& other) : CBaseObject(other), size_(other.size_), style_(other.style_)
{
    setName(other.getName());
}

CFontDesc& CFontDesc::operator=(const CFontDesc& other)
{
    if (this != &other) {
        setName(other.getName());
        size_ = other.size_;
        style_ = other.style_;
    }
    // Runs on self-assignment too, so the cached font is dropped even when nothing changed.
    freePlatformFont();
    return *this;
}

CFontDesc::~CFontDesc()
{
    freePlatformFont();
}

void CFontDesc::setName(const char* name)
{
    // An unchanged name keeps the cached font; any other name, or null, replaces the copy.
    if (name && name_ && std::strcmp(name, name_.get()) == 0)
        return;
    name_.reset();
    if (name) {
        const std::size_t length = std::strlen(name);
        name_.reset(new char[length + 1]);
        std::memcpy(name_.get(), name, length + 1);
    }
    freePlatformFont();
}

void CFontDesc::setSize(long size)
{
    size_ = size;
    freePlatformFont();
}

void CFontDesc::setStyle(long style)
{
    style_ = style;
    freePlatformFont();
}

bool CFontDesc::operator==(const CFontDesc& other) const
{
    // Two fonts without names never compare equal, even with the same size and style.
    return name_ && other.name_ && std::strcmp(name_.get(), other.name_.get()) == 0 && size_ == other.size_ &&
           style_ == other.style_;
}

void CFontDesc::cleanup()
{
    for (CFontDesc* font : {kSystemFont, kNormalFontVeryBig, kNormalFontBig, kNormalFont, kNormalFontSmall,
                            kNormalFontSmaller, kNormalFontVerySmall, kSymbolFont})
        font->freePlatformFont();
}

} // namespace GUI
