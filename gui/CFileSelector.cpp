/*
 * Keeps the settings and results of a file dialog in malloc'd copies and leaves the dialog itself
 * to the platform: run, cancel and runModal pass straight to the build's internal hooks, and run
 * first checks that a delegate was given. File types are owned copies in a list, and the default
 * is a pointer into that list. Chosen paths are appended through addResult. The destructor frees
 * the texts and paths and forgets each listed type.
 */
#include "CFileSelector.h"

#include "DebugPrint.h"

#include <cstdlib>
#include <cstring>

namespace GUI {

namespace {

char* copyText(const char* text)
{
    // Null stays null, so an unset text is kept as null rather than as an empty copy.
    return text ? strdup(text) : nullptr;
}

void replaceText(char*& field, const char* text)
{
    // The old copy is freed before the new one is made; a null text leaves the field null.
    std::free(field);
    field = copyText(text);
}

bool sameText(const char* a, const char* b)
{
    // Callers check both texts for null first.
    return std::strcmp(a, b) == 0;
}

} // namespace

// File type -----------------------------------------------------------------------------------------

CFileExtension::CFileExtension(const char* description, const char* extension, const char* mimeType, long macType)
    : description_(copyText(description)), extension_(copyText(extension)), mimeType_(copyText(mimeType)),
      macType_(macType)
{
}

CFileExtension::CFileExtension(const CFileExtension& other)
    : CBaseObject(other), description_(copyText(other.description_)), extension_(copyText(other.extension_)),
      mimeType_(copyText(other.mimeType_)), macType_(other.macType_)
{
}

CFileExtension::~CFileExtension()
{
    std::free(description_);
    std::free(extension_);
    std::free(mimeType_);
}

bool CFileExtension::operator==(const CFileExtension& other) const
{
    // The first kind that both sides have decides, even when it differs: two types with extensions
    // "wav" and "aif" but the same MIME type compare unequal.
    if (extension_ && other.extension_)
        return sameText(extension_, other.extension_);
    if (mimeType_ && other.mimeType_)
        return sameText(mimeType_, other.mimeType_);
    if (macType_ != 0 && other.macType_ != 0)
        return macType_ == other.macType_;
    return false;
}

// Selector ------------------------------------------------------------------------------------------

const char* const CNewFileSelector::kSelectEndMessage = "CNewFileSelector Select End Message";

const CFileExtension& CNewFileSelector::getAllFilesExtension()
{
    // Built on the first call and kept until the program ends.
    static const CFileExtension allFiles("All Files", "");
    return allFiles;
}

CNewFileSelector::CNewFileSelector(CFrame* frame) : frame_(frame) {}

CNewFileSelector::~CNewFileSelector()
{
    std::free(title_);
    std::free(initialPath_);
    std::free(defaultSaveName_);
    for (char* path : result_)
        std::free(path);
    // Each type was made with new and holds one reference; forget releases it.
    for (CFileExtension* extension : extensions_)
        extension->forget();
}

bool CNewFileSelector::run(CBaseObject* delegate)
{
    if (!delegate) {
        DebugPrint("You need to specify a delegate in CNewFileSelector::run (CBaseObject* delegate, void* parentWindow)\n");
        return false;
    }
    return runInternal(delegate);
}

void CNewFileSelector::cancel()
{
    cancelInternal();
}

bool CNewFileSelector::runModal()
{
    return runModalInternal();
}

void CNewFileSelector::setTitle(const char* title)
{
    replaceText(title_, title);
}

void CNewFileSelector::setInitialDirectory(const char* path)
{
    replaceText(initialPath_, path);
}

void CNewFileSelector::setDefaultSaveName(const char* name)
{
    replaceText(defaultSaveName_, name);
}

void CNewFileSelector::setDefaultExtension(const CFileExtension& extension)
{
    if (defaultExtension_) {
        DebugPrint("GUI Warning: It's not allowed to set a default extension twice on a CFileSelector instance\n");
        return;
    }
    for (CFileExtension* listed : extensions_)
        if (*listed == extension) {
            defaultExtension_ = listed;
            return;
        }
    addFileExtension(extension);
    // back() is the copy that was just appended.
    defaultExtension_ = extensions_.back();
}

void CNewFileSelector::addFileExtension(const CFileExtension& extension)
{
    extensions_.push_back(new CFileExtension(extension));
}

const char* CNewFileSelector::getSelectedFile(long index) const
{
    // Checking against the count first keeps the size_t cast from indexing past the end.
    if (index < 0 || index >= getNumSelectedFiles())
        return nullptr;
    return result_[std::size_t(index)];
}

void CNewFileSelector::addResult(const char* path)
{
    if (path)
        result_.push_back(copyText(path));
}

} // namespace GUI
