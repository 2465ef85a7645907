#pragma once

namespace GUI {

// 0 not handled, 1 handled.
using CMessageResult = long;
constexpr CMessageResult kMessageUnknown = 0;
constexpr CMessageResult kMessageNotified = 1;

// Root of the toolkit's reference-counted objects (views, bitmaps, fonts, drawing contexts,
// timers ...). Every object starts with a count of 1 held by its creator; whoever stores a
// pointer remembers it and forgets it when the pointer is replaced or dropped. The forget that
// finds the count at 1 deletes the object, so such objects live on the heap. GUI thread only.
class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) {}   // a copy is a new object with its own count of 1
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    virtual void forget();
    virtual void remember();
    virtual CMessageResult notify(CBaseObject* sender, const char* message);

    long getNbReference() const { return nbReference_; }

private:
    long nbReference_ = 1;
};

} // namespace GUI
