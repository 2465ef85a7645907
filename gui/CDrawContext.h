#pragma once

#include "CBaseObject.h"
#include "CColor.h"
#include "CRect.h"

#include "RasterImage.h"

#include <cstdint>

namespace platform {
namespace draw {
class GraphicsContext;
}
} // namespace platform

namespace GUI {

class CFontDesc;
class CFrame;

// The graphics layer a drawing context draws with.
using CGraphicsContext = platform::draw::GraphicsContext;

enum CDrawStyle { kDrawStroked = 0, kDrawFilled = 1, kDrawFilledAndStroked = 2 };
// Dashes are two lengths, both the line width, from phase 0.
enum CLineStyle { kLineSolid = 0, kLineOnOffDash = 1 };
enum CHoriTxtAlign { kLeftText = 0, kCenterText = 1, kRightText = 2 };
// Only kAntialias turns antialiasing on; the other two are accepted and draw as kCopyMode.
enum CDrawMode { kCopyMode = 0, kOrMode = 1, kXorMode = 2, kAntialias = 3 };

// What views draw on: integer coordinates over a graphics context, shifted by an offset that
// containers move while their children draw, limited to a clip rectangle, with pen, colours,
// line width and style, draw mode and font. Every primitive saves the graphics state, clips,
// draws and restores, so no primitive leaks state into the next. Without a graphics context
// every state change is kept and nothing is drawn; text then measures -1.
//
// Made for one drawing pass and forgotten afterwards; something drawn is flushed by forget,
// synchronizeCGContext or the frame's idle rather than after each primitive. GUI thread only.
class CDrawContext : public CBaseObject {
public:
    // systemContext: the graphics context to draw into (not owned; may be null), already set up
    // with y growing downwards from the frame's top left. window is only stored.
    CDrawContext(CFrame* frame, CGraphicsContext* systemContext, void* window);
    ~CDrawContext() override;

    void forget() override;   // flushes what was drawn, then releases
    void synchronizeCGContext();

    // The current image of the pixels; null for a plain context.
    virtual platform::draw::RasterImage getCGImage();

    // Direct access to the graphics context: saved and clipped (and, unless swapYAxis, scaled by
    // (1, -1)); null without one. Hand it back with releaseCGContext.
    CGraphicsContext* beginCGContext(bool swapYAxis);
    void releaseCGContext(CGraphicsContext* context);

    void setFrameColor(CColor color);
    CColor getFrameColor() const { return frameColor_; }
    void setFillColor(CColor color);
    CColor getFillColor() const { return fillColor_; }
    void setFontColor(CColor color);
    CColor getFontColor() const { return fontColor_; }
    void setLineWidth(long width);
    long getLineWidth() const { return frameWidth_; }
    void setLineStyle(CLineStyle style);
    CLineStyle getLineStyle() const { return lineStyle_; }
    void setDrawMode(CDrawMode mode);
    CDrawMode getDrawMode() const { return drawMode_; }

    // font itself when size < 1 or equal and style -1 or equal (remembered); otherwise a private
    // description with font's name. A null font changes nothing.
    void setFont(CFontDesc* font, const long& size = 0, const long& style = -1);
    CFontDesc* getFont() const { return font_; }

    void setClipRect(const CRect& clip);   // clip = clip moved by the offset
    void resetClipRect();                  // the frame's size, or (0, 0, 1000, 1000) without one

    void moveTo(const CPoint& point);
    void lineTo(const CPoint& point);
    void drawLines(const CPoint* points, const long& count);   // count segments from 2 x count points
    void drawPolygon(const CPoint* points, long count, CDrawStyle style = kDrawStroked, bool closePath = false);
    void drawRect(const CRect& rect, CDrawStyle style = kDrawStroked);
    void drawEllipse(const CRect& rect, CDrawStyle style = kDrawStroked);
    // Degrees, 0 at the top, increasing counter-clockwise on screen.
    void drawArc(const CRect& rect, float startAngle, float endAngle, CDrawStyle style = kDrawStroked);
    void drawPoint(const CPoint& point, CColor color);
    CPoint getPenLocation() const { return penLoc_; }

    long getStringWidth(const char* text);
    long getStringWidthUTF8(const char* text);   // rounded advance, or -1; build-specific
    void drawString(const char* text, const CRect& rect, short opaque = 0, CHoriTxtAlign align = kCenterText);
    void drawStringUTF8(const char* text, const CRect& rect, CHoriTxtAlign align = kCenterText,
                        bool antialias = true);
    // Baseline starting at point. Build-specific.
    void drawStringUTF8(const char* text, const CPoint& point, bool antialias = true);

    CFrame* getFrame() const { return frame_; }
    void* getWindow() const { return window_; }
    // The window's QuickDraw port (a CGrafPtr), null without a window; the Carbon build's only,
    // null in the others. Build-specific.
    void* getWindowPort() const;
    // That port's pixels for copying (a const BitMap*, GetPortBitMapForCopyBits); null likewise,
    // and for an offscreen context.
    virtual const void* getPortBitmap() const;
    // 0 after construction, 1 once any text was measured or drawn.
    std::uint8_t getTextState() const { return textState_; }
    CGraphicsContext* getSystemContext() const { return systemContext_; }

    // Containers read and write these directly while their children draw.
    CPoint offsetScreen;   // the origin in screen terms; moves with offset
    CPoint offset;         // added to every coordinate given to a primitive
    CRect clipRect;        // device coordinates, offset already applied

protected:
    // Sends every drawing state this context holds to the graphics context, whatever the graphics
    // context had before; for a graphics context that arrives after construction too.
    void applyStateToGraphics();
    // Drawing has reached the pixels: from releaseCGContext before the state is restored
    // (released true), and from a flush (false). Contexts that mirror pixels elsewhere copy here.
    virtual void drawingHandedOver(bool /*released*/) {}

    CGraphicsContext* gc_ = nullptr;   // what primitives draw into; null draws nothing
    bool needsSynchronize_ = false;
    std::uint8_t textState_ = 0;

private:
    CRect frameSize() const;
    // Build-specific set-up of the system context and its undoing at destruction. Without a
    // system context, beginWindowGraphics may make one from the window (the Carbon build draws on
    // the window's port); it keeps it in windowGraphics_.
    void beginGraphics();
    void beginWindowGraphics();
    void endGraphics();
    // The frame every drawing primitive shares: save, clip, dash, half-pixel shift.
    void beginPrimitive(bool dash, bool shiftOddWidth);
    void endPrimitive();
    void drawCurrentPath(CDrawStyle style);

    CGraphicsContext* systemContext_;
    CGraphicsContext* windowGraphics_ = nullptr;   // owned, made by beginWindowGraphics
    void* windowPort_ = nullptr;                   // the port windowGraphics_ draws on
    void* window_;
    CFrame* frame_;
    CFontDesc* font_ = nullptr;
    CColor fontColor_;
    CPoint penLoc_;
    long frameWidth_ = 1;
    CColor frameColor_;
    CColor fillColor_;
    CLineStyle lineStyle_ = kLineSolid;
    CDrawMode drawMode_ = kCopyMode;
};

} // namespace GUI
