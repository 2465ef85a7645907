#pragma once

namespace GUI {

// A second base of controls that draw one of several equal sub-images stacked in one bitmap.
class IMultiBitmapControl {
public:
    virtual ~IMultiBitmapControl() = default;
    virtual void setHeightOfOneImage(const long& height) { heightOfOneImage = height; }
    virtual long getHeightOfOneImage() const { return heightOfOneImage; }
    // The height of the control's own size, when the object is a view.
    virtual void autoComputeHeightOfOneImage();

protected:
    long heightOfOneImage = 0;
};

} // namespace GUI
