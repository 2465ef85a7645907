#pragma once

#include "CControl.h"
#include "CDrawContext.h"

#include <string>

namespace GUI {

class CFontDesc;

// Style bits of value displays (and of the controls built on them).
enum CParamDisplayStyle : long {
    kShadowText = 4,
    k3DIn = 128,
    k3DOut = 256,
    kNoTextStyle = 2048,
    kNoDrawStyle = 4096,
    kDoubleClickStyle = 8192,
    kNoFrame = 16384,
};

// A control's value as text on a background: a bitmap, or a filled rectangle with a frame or a
// 3D edge, in a font with colours, an alignment and an optional drop shadow. The text comes from
// stringConvert2 (with the user data) when set, else from stringConvert, else "%2.2f".
class CParamDisplay : public CControl {
public:
    using StringConvert = void (*)(float value, char* text);
    using StringConvert2 = void (*)(float value, char* text, void* userData);
    using String2FloatConvert = void (*)(char* text, float& value);

    explicit CParamDisplay(const CRect& size, CBitmap* background = nullptr, long style = 0);
    CParamDisplay(const CParamDisplay& other);
    ~CParamDisplay() override;

    void draw(CDrawContext* context) override;

    virtual void setFont(CFontDesc* font);
    CFontDesc* getFont() const { return font_; }
    virtual void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor_; }
    virtual void setBackColor(CColor color);
    CColor getBackColor() const { return backColor_; }
    virtual void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor_; }
    virtual void setShadowColor(CColor color);
    CColor getShadowColor() const { return shadowColor_; }
    virtual void setAntialias(bool antialias) { antialias_ = antialias; }
    virtual void setHoriAlign(CHoriTxtAlign align);
    CHoriTxtAlign getHoriAlign() const { return horiAlign_; }
    virtual void setStringConvert(StringConvert convert) { stringConvert_ = convert; }
    virtual void setStringConvert(StringConvert2 convert, void* userData)
    {
        stringConvert2_ = convert;
        userData_ = userData;
    }
    virtual void setString2FloatConvert(String2FloatConvert convert) { string2FloatConvert_ = convert; }
    virtual void setStyle(long style);
    long getStyle() const { return style_; }
    virtual void setTextTransparency(bool transparent) { textTransparency_ = transparent; }
    // Background (replacement, or the view's), edges, then string unless the style says no text.
    virtual void drawText(CDrawContext* context, const char* string, CBitmap* newBackground = nullptr);

    bool isTypeOf(const char* name) const override { return isClassName(name, "CParamDisplay") || CControl::isTypeOf(name); }
    CView* newCopy() const override { return new CParamDisplay(*this); }
    const char* getClassName() const override { return "CParamDisplay"; }

protected:
    StringConvert stringConvert_ = nullptr;
    StringConvert2 stringConvert2_ = nullptr;
    String2FloatConvert string2FloatConvert_ = nullptr;
    void* userData_ = nullptr;
    CHoriTxtAlign horiAlign_ = kCenterText;
    long style_;
    CFontDesc* font_;   // remembered
    CColor fontColor_{255, 255, 255, 255};
    CColor backColor_{0, 0, 0, 255};
    CColor frameColor_{0, 0, 0, 255};
    CColor shadowColor_{255, 0, 0, 255};
    bool textTransparency_ = true;
    bool antialias_ = true;
};

// A display of a fixed text (UTF-8) instead of the value.
class CTextLabel : public CParamDisplay {
public:
    explicit CTextLabel(const CRect& size, const char* text = nullptr, CBitmap* background = nullptr, long style = 0);
    CTextLabel(const CTextLabel& other);

    void draw(CDrawContext* context) override;
    // Equal texts (or two nulls) change nothing; otherwise the label keeps a copy and is dirty.
    // The copy is cut to 255 bytes at a character boundary.
    virtual void setText(const char* text);
    virtual const char* getText() const { return text_.empty() && !hasText_ ? nullptr : text_.c_str(); }

    bool isTypeOf(const char* name) const override { return isClassName(name, "CTextLabel") || CParamDisplay::isTypeOf(name); }
    CView* newCopy() const override { return new CTextLabel(*this); }
    const char* getClassName() const override { return "CTextLabel"; }

private:
    std::string text_;
    bool hasText_ = false;
};

} // namespace GUI
