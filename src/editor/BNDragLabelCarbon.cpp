#include "BNDragLabel.h"

#include "FileHelpers.h"

#include "Carbon.h"

#include <cstdlib>
#include <cstring>
#include <exception>

// The drag of the Carbon build. Hosts there take a dropped file as an HFS flavour, and a file
// inside the plug-in's data folder may be moved or renamed by the receiver, so a copy in the
// temporary folder is offered: TMPDIR + "BrennicRitmovaDrum" + "/" + the rhythm file's name.
namespace {

constexpr OSType fourCC(const char (&s)[5])
{
    return (OSType(uint8_t(s[0])) << 24) | (OSType(uint8_t(s[1])) << 16) | (OSType(uint8_t(s[2])) << 8) |
           OSType(uint8_t(s[3]));
}

static_assert(sizeof(HFSFlavor) == 80, "the Drag Manager's HFS flavour is 80 bytes");

} // namespace

GUI::CMouseEventResult BNDragLabel::onMouseMoved(GUI::CPoint&, const long&)
{
    if (!armed_)
        return GUI::kMouseHandled;
    armed_ = false;
    // Without a temporary folder there is nowhere to put the copy: no drag.
    const char* temporary = std::getenv("TMPDIR");
    if (!temporary || !*temporary)
        return GUI::kMouseHandled;
    std::string folder = temporary;
    if (folder.back() != '/')
        folder += '/';
    folder += "BrennicRitmovaDrum";
    const std::string source = filePath();
    const std::string copy = folder + "/" + source.substr(source.find_last_of('/') + 1);
    // Only a complete copy is dragged: a failed one would hand out a missing or stale file.
    try {
        bn::createDirectory(folder);
        if (!bn::copyFile(source, copy))
            return GUI::kMouseHandled;
    } catch (const std::exception&) {
        return GUI::kMouseHandled;
    }
    startPlatformDrag(copy);
    return GUI::kMouseHandled;
}

void BNDragLabel::startPlatformDrag(const std::string& path)
{
    DragRef drag = nullptr;
    if (NewDrag(&drag) != noErr || !drag)
        return;
    HFSFlavor flavor;
    std::memset(&flavor, 0, sizeof flavor);
    addHFSFlavor(path, flavor);
    AddDragItemFlavor(drag, 1, fourCC("hfs "), &flavor, sizeof flavor, flavorNotSaved);
    // The label gives no drag region: no item bounds and no outline to move with the mouse.
    EventRecord record;
    std::memset(&record, 0, sizeof record);
    if (EventRef current = GetCurrentEvent())
        ConvertEventRefToEventRecord(current, &record);
    record.where = Point{0, 0};
    TrackDrag(drag, &record, nullptr);
    DisposeDrag(drag);
}

void BNDragLabel::addHFSFlavor(const std::string& path, HFSFlavor& flavor)
{
    FSRef ref;
    if (FSPathMakeRef(reinterpret_cast<const uint8_t*>(path.c_str()), &ref, nullptr) != noErr)
        return;
    FSSpec spec;
    if (FSGetCatalogInfo(&ref, kFSCatInfoNone, nullptr, nullptr, &spec, nullptr) != noErr)
        return;
    flavor.fileSpec = spec;
    Str63 name;
    std::memcpy(name, spec.name, sizeof name);
    CInfoPBRec request;
    std::memset(&request, 0, sizeof request);
    request.ioNamePtr = name;
    request.ioVRefNum = spec.vRefNum;
    request.ioDirID = spec.parID;
    request.ioFDirIndex = 0;
    if (PBGetCatInfoSync(&request) != noErr)
        return;
    flavor.fdFlags = request.ioFlFndrInfo.fdFlags;
    if (request.ioFlParID == 1) {
        flavor.fileType = fourCC("disk");
        flavor.fileCreator = fourCC("MACS");
    } else if (request.ioFlAttrib & kioFlAttribDirMask) {
        flavor.fileType = fourCC("fold");
        flavor.fileCreator = fourCC("MACS");
    } else {
        flavor.fileType = request.ioFlFndrInfo.fdType;
        flavor.fileCreator = request.ioFlFndrInfo.fdCreator;
    }
}
