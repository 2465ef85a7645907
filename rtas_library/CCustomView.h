#pragma once

#include "CPlugInView.h"

class CDescriptionParser;

// The base of every concrete view: an optional bevelled plate in one of seven colour styles,
// drawn as the view's background, and construction from a view description. All custom views
// of a plug-in share the background patterns 'ppat' 1001 (grey plates) and 1002 (the others),
// loaded from the plug-in's resource file by the first view and disposed with the last one that
// holds them. Main thread only.
class CCustomView : public CPlugInView {
public:
    static constexpr int kPlateStyles = 7;
    static constexpr int16_t kPlatePattern = 1001;
    static constexpr int16_t kColoredPlatePattern = 1002;
    enum : int16_t { kGripAcross = 0x1, kGripDown = 0x2 }; // plate marks

    CCustomView();
    ~CCustomView() override;

    // Takes this class level's group of the description: the identifier, then any of a style
    // number, "plate" and "inversePlate".
    virtual void InitFromDescription(CDescriptionParser& parser);
    // Stores the three and redraws when the view has a port.
    virtual void SetPlate(bool plate, int16_t style, int16_t marks);
    // 1 while hilited; else the host highlight's colour as a style; else the stored style.
    virtual int16_t GetFrameStyle();
    virtual void DrawPlate(const Rect* rect);

    void SetPort(GrafPtr port) override;
    void SetHilite(bool flag) override;
    void GetForeColor(RGBColor* color) override;
    void GetBackColor(RGBColor* color) override;
    PixPatHandle GetBackPixPat() override;
    void DrawBackground(const Rect* rect) override;

    bool HasPlate() const { return plate_ != 0; }
    bool IsInverse() const { return inverse_ != 0; }
    int16_t GetStyle() const { return style_; }
    void SetInverse(bool inverse) { inverse_ = inverse ? 1 : 0; }

    // Colour c (0 lightest edge .. 5 darkest edge, 2 the face) of a plate style 0..6.
    static const RGBColor& PlateColor(int16_t style, int index);
    // The 12 shades from the background colour of the first view that got a port; null before.
    static const RGBColor* GetShadeRamp();
    static int SharedPatternHolders();

protected:
    // Loads the shared patterns that are missing; counts this view as a holder once.
    void LoadSharedPatterns();

    int16_t style_ = 0;
    uint8_t plate_ = 0;
    uint8_t inverse_ = 0;
    int16_t marks_ = 0;

private:
    void DrawGripMarks(const Rect& r, int mark, const RGBColor& color);

    bool holdsPatterns_ = false;
};

// The fore colour of static text and dials: while the view is hilited and the host highlights
// it, colour 4 of the style the host colour selects (0 -> 2, 1 -> 5, 2 -> 3, 3 -> 6, others 0);
// else dark blue for style 4 and highlight blue for style 1. False: the view's own colour.
bool StyledForeColor(CPlugInView& view, int16_t style, RGBColor* color);

// The root of a view tree that no dialog resource describes.
class CNoResourceView : public CCustomView {
public:
    CNoResourceView();
    ~CNoResourceView() override;
};
