#pragma once

#include "CParamDisplay.h"

#include <cstdint>
#include <string>

struct HFSFlavor;

// The label above the Variations (fill 0) or the Fills (fill 1) switch. It knows the rhythm row
// and the variation or fill chosen, which the editor keeps current, so a drag from it can hand
// the matching rhythm file to the platform: a left press arms it, the next move with the
// button down drags the file out, once per press. The move is the build's own: the Cocoa build
// drags the file itself (BNDragLabelCocoa.cpp), the Carbon build a temporary copy through the
// Drag Manager (BNDragLabelCarbon.cpp). GUI thread only.
class BNDragLabel : public GUI::CTextLabel {
public:
    using GUI::CTextLabel::CTextLabel;

    GUI::CMouseEventResult onMouseDown(GUI::CPoint& where, const long& buttons) override;
    GUI::CMouseEventResult onMouseUp(GUI::CPoint& where, const long& buttons) override;
    GUI::CMouseEventResult onMouseMoved(GUI::CPoint& where, const long& buttons) override;

    // The rhythm file a drag hands out: getMainPath() + "/data/" + identifier + two digits
    // (variations 01-24, fills 25-48) + ".mid".
    std::string filePath() const;

    // Carbon build: drags the file at path as one item with an 'hfs ' flavour, and fills such a
    // flavour for a path (left as it is where the file cannot be described).
    static void startPlatformDrag(const std::string& path);
    static void addHFSFlavor(const std::string& path, HFSFlavor& flavor);

    void setRhythm(std::int32_t row) { rhythm_ = row; }
    void setIndex(std::int32_t index) { index_ = index; }
    void setFill(std::int32_t fill) { fill_ = fill; }
    std::int32_t getRhythm() const { return rhythm_; }
    std::int32_t getIndex() const { return index_; }
    std::int32_t getFill() const { return fill_; }

private:
    std::int32_t rhythm_ = 0;  // row of g_rhythmInfo, 0..35
    std::int32_t index_ = 0;   // the chosen variation or fill, 0-based
    std::int32_t fill_ = 0;    // 0 the variation label, 1 the fill label
    bool armed_ = false;       // a left press happened and no drag has started since
};
