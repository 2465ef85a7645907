/*
 * Implements the framework access objects. Each subclass maps entry indices to names through a row
 * table built from the entry lists, and Load finds the bundle and resolves every index to a
 * function pointer under that name. The bundle helpers find a framework either by its identifier
 * or as a file, first beside the host application and then in the system frameworks folder. They
 * hand the loaded bundle to the access object, whose destructor unloads and releases it.
 */
#include "DigiLibAccess.h"

#include "DAEError.h"
#include "FrameworkEntries.h"
#include "MacCore.h"

#include <cstring>
#include <string>

namespace {

// Each list entry becomes a row holding its index and its name as a string literal.
#define RTAS_ROW(index, name) {index, #name},
const SDigiFunctionRow daeRows[] = {RTAS_DAE_ENTRIES(RTAS_ROW)};
const SDigiFunctionRow dsiRows[] = {RTAS_DSI_ENTRIES(RTAS_ROW)};
const SDigiFunctionRow dspMgrRows[] = {RTAS_DSPMGR_ENTRIES(RTAS_ROW)};
#undef RTAS_ROW

// The length byte comes first, then that many characters; no NUL is needed.
std::string toString(ConstPString text)
{
    return std::string(reinterpret_cast<const char*>(text + 1), text[0]);
}

void toPString(const char* text, PString destination)
{
    // Longer text is cut to 255 characters, the most a length byte can hold.
    size_t length = std::min<size_t>(std::strlen(text), 255);
    destination[0] = uint8_t(length);
    std::memcpy(destination + 1, text, length);
}

// This is a linear search, and the first row with the index wins; when no row matches, it answers
// -1 and leaves name unwritten.
int32_t lookUp(const SDigiFunctionRow* rows, size_t count, int32_t index, PString name)
{
    for (size_t row = 0; row < count; ++row)
        if (rows[row].index == index) {
            toPString(rows[row].name, name);
            return 0;
        }
    return -1;
}

// Each array starts with a length byte followed by the identifier's characters, the form
// PStringEqual compares.
const unsigned char daeIdentifier[] = "\x1C"
                                      "com.digidesign.framework.DAE";
const unsigned char streamManagerIdentifier[] = "\x26"
                                                "com.digidesign.framework.StreamManager";

} // namespace

// The entry table starts with every slot null, and the identifier is copied, so the caller's
// string need not outlive the object.
UDigiLibAccess::UDigiLibAccess(ConstPString identifier, int32_t entryCount)
    : entryCount_(entryCount), functions_(new void*[size_t(entryCount)]())
{
    PStringCopy(identifier, identifier_);
}

UDigiLibAccess::~UDigiLibAccess()
{
    if (bundle_ != nullptr) {
        CfBundleUnloadExecutable(bundle_);
        CfBundleRelease(bundle_);
    }
}

int16_t UDigiLibAccess::Load()
{
    // The current resource file is put back at the end of a successful load.
    int16_t previous = CurResFile();
    int16_t code;
    // The stream manager is looked up only by its file name; every other framework is looked up by
    // identifier first.
    if (IsStreamManagerIdentifier(identifier_)) {
        static const unsigned char file[] = "\x1B"
                                            "DigiStreamManager.framework";
        code = FindAndLoadFrameworkBundle(file, &bundle_);
    } else {
        code = LoadBundleByIdentifier(identifier_, &bundle_);
    }
    // Only the DAE falls back to a file-name search when the identifier lookup fails.
    if (code != 0 && IsDAEIdentifier(identifier_)) {
        static const unsigned char file[] = "\x0D"
                                            "DAE.framework";
        code = FindAndLoadFrameworkBundle(file, &bundle_);
    }
    if (code != 0) {
        bundle_ = nullptr;
        return code;
    }
    // Every slot is cleared first so that ResolveFunction, which skips filled slots, looks each
    // entry up anew in this bundle; an entry that does not resolve stays null, and its code is
    // dropped.
    for (int32_t index = 0; index < entryCount_; ++index) {
        functions_[index] = nullptr;
        ResolveFunction(index);
    }
    UseResFile(previous);
    return 0;
}

int32_t UDigiLibAccess::ResolveFunction(int32_t index)
{
    if (functions_[index] != nullptr)
        return 0;
    unsigned char name[256];
    if (GetFunctionName(index, name) != 0)
        return DAEErr::SelectorUnsupported;
    // The name is converted to a C string for the bundle lookup.
    void* entry = CfBundleFunction(bundle_, toString(name).c_str());
    if (entry == nullptr)
        return DAEErr::SelectorUnsupported;
    functions_[index] = entry;
    return 0;
}

CDAELibAccess::CDAELibAccess() : TDigiLibAccessGlobal(daeIdentifier, entryCount) {}

int32_t CDAELibAccess::GetFunctionName(int32_t index, PString name)
{
    return lookUp(daeRows, std::size(daeRows), index, name);
}


CDSILibAccess::CDSILibAccess()
    : TDigiLibAccessGlobal(reinterpret_cast<const unsigned char*>("\x1C"
                                                            "com.digidesign.framework.DSI"),
                     entryCount)
{
}

int32_t CDSILibAccess::GetFunctionName(int32_t index, PString name)
{
    return lookUp(dsiRows, std::size(dsiRows), index, name);
}


CDSPMgrLibAccess::CDSPMgrLibAccess()
    : TDigiLibAccessGlobal(reinterpret_cast<const unsigned char*>("\x23"
                                                            "com.digidesign.framework.DSPManager"),
                     entryCount)
{
}

int32_t CDSPMgrLibAccess::GetFunctionName(int32_t index, PString name)
{
    return lookUp(dspMgrRows, std::size(dspMgrRows), index, name);
}


int16_t LoadBundleByIdentifier(ConstPString identifier, CfBundleRef* bundle)
{
    if (*bundle != nullptr)
        return 0;
    CfBundleRef found = CfBundleWithIdentifier(toString(identifier).c_str());
    if (found == nullptr)
        return int16_t(DAEErr::FrameworkNotLoaded);
    // The retain taken here is the one released on failure below or by ~UDigiLibAccess.
    CfBundleRetain(found);
    if (!CfBundleLoadExecutable(found)) {
        CfBundleRelease(found);
        *bundle = nullptr;
        return int16_t(DAEErr::FrameworkNotLoaded);
    }
    *bundle = found;
    return 0;
}

int16_t LoadBundleInFolder(const char* folder, ConstPString fileName, CfBundleRef* bundle)
{
    if (*bundle != nullptr)
        return 0;
    std::string path = folder;
    // A slash is added only when missing; an empty folder leaves the file name as a relative path.
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += toString(fileName);
    // A missing path answers FrameworkNotFound, which is kept apart from a bundle that exists but
    // fails to load.
    if (!CfPathExists(path.c_str()))
        return int16_t(DAEErr::FrameworkNotFound);
    CfBundleRef created = CfBundleCreate(path.c_str());
    if (created == nullptr)
        return int16_t(DAEErr::FrameworkNotLoaded);
    if (!CfBundleLoadExecutable(created)) {
        CfBundleRelease(created);
        *bundle = nullptr;
        return int16_t(DAEErr::FrameworkNotLoaded);
    }
    *bundle = created;
    return 0;
}

int16_t FindAndLoadFrameworkBundle(ConstPString fileName, CfBundleRef* bundle)
{
    if (CfBundleRef host = CfMainBundle()) {
        std::string folder = CfBundleFolder(host);
        // Cutting at the last slash turns the host bundle's path into its folder: "/Apps/Host.app"
        // becomes "/Apps", while "/Host.app" keeps "/" because its slash is at position 0.
        size_t slash = folder.find_last_of('/');
        if (slash != std::string::npos) {
            folder.erase(slash == 0 ? 1 : slash);
            if (LoadBundleInFolder(folder.c_str(), fileName, bundle) == 0)
                return 0;
        }
    }
    // This is also reached when there is no host bundle, when its path has no slash, or when the
    // load beside it fails.
    return LoadBundleInFolder(CfResolveMacPath("/Library/Frameworks/"), fileName, bundle);
}

bool IsStreamManagerIdentifier(ConstPString identifier)
{
    return PStringEqual(identifier, streamManagerIdentifier);
}

bool IsDAEIdentifier(ConstPString identifier)
{
    return PStringEqual(identifier, daeIdentifier);
}

// These return the same rows that the access objects search.
SDigiFunctionTable DAEFunctionTable() { return {daeRows, int32_t(std::size(daeRows))}; }
SDigiFunctionTable DSIFunctionTable() { return {dsiRows, int32_t(std::size(dsiRows))}; }
SDigiFunctionTable DSPMgrFunctionTable() { return {dspMgrRows, int32_t(std::size(dspMgrRows))}; }
