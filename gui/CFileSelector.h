#pragma once

#include "CBaseObject.h"

#include <vector>

namespace GUI {

class CFrame;

// One file type of a file selector: a description shown for it, the file-name extension (no
// dot), a MIME type and a Mac OS type code (0 for none). The texts are the object's own copies
// (null when not given).
class CFileExtension : public CBaseObject {
public:
    CFileExtension(const char* description, const char* extension, const char* mimeType = nullptr,
                   long macType = 0);
    CFileExtension(const CFileExtension& other);
    CFileExtension& operator=(const CFileExtension&) = delete;
    ~CFileExtension() override;

    const char* getDescription() const { return description_; }
    const char* getExtension() const { return extension_; }
    const char* getMimeType() const { return mimeType_; }
    long getMacType() const { return macType_; }

    // The same extension when both have one; else the same MIME type when both have one; else
    // the same non-zero type code. Descriptions never count.
    bool operator==(const CFileExtension& other) const;

private:
    char* description_ = nullptr;   // malloc'd
    char* extension_ = nullptr;
    char* mimeType_ = nullptr;
    long macType_;
};

// The portable half of a file dialog: title, start folder, proposed save name, the file types
// (with one default), multiple selection, and afterwards the chosen paths. The dialog itself is
// the platform's: create makes the build's selector for a style (open files, save a file, choose
// a folder), whose run starts the dialog and tells the delegate kSelectEndMessage when it ends
// (OK or cancel alike); runModal runs it to its end. Paths are added to the results on OK and
// stay until the selector goes. GUI thread only.
class CNewFileSelector : public CBaseObject {
public:
    enum Style { kSelectFile = 0, kSelectSaveFile = 1, kSelectDirectory = 2 };

    // "CNewFileSelector Select End Message"; compare the pointer.
    static const char* const kSelectEndMessage;

    // The build's selector for frame (one reference), or null in a build without dialogs.
    static CNewFileSelector* create(CFrame* frame, Style style = kSelectFile);
    // "All Files": an empty extension, no MIME type, no type code. Lives as long as the library.
    static const CFileExtension& getAllFilesExtension();

    explicit CNewFileSelector(CFrame* frame);
    CNewFileSelector(const CNewFileSelector&) = delete;
    CNewFileSelector& operator=(const CNewFileSelector&) = delete;
    ~CNewFileSelector() override;

    // Starts the dialog; delegate (remembered while it runs) hears kSelectEndMessage with this
    // selector as sender. Without a delegate nothing starts: false, and a debug message.
    bool run(CBaseObject* delegate);
    void cancel();
    // True when the user confirmed.
    bool runModal();

    // Copies of the texts; null clears.
    void setTitle(const char* title);
    void setInitialDirectory(const char* path);
    void setDefaultSaveName(const char* name);
    // The listed type equal to extension becomes the default, else a copy is appended and
    // becomes it. Only once: a second default is refused with a warning on the debug output.
    void setDefaultExtension(const CFileExtension& extension);
    void setAllowMultiFileSelection(bool allow) { allowMultiFileSelection_ = allow; }
    // Appends a copy; the same type twice is kept twice.
    void addFileExtension(const CFileExtension& extension);

    long getNumSelectedFiles() const { return long(result_.size()); }
    // Null for an index outside 0 .. getNumSelectedFiles() - 1.
    const char* getSelectedFile(long index) const;

    const char* getTitle() const { return title_; }
    const char* getInitialDirectory() const { return initialPath_; }
    const char* getDefaultSaveName() const { return defaultSaveName_; }
    const CFileExtension* getDefaultExtension() const { return defaultExtension_; }
    bool getAllowMultiFileSelection() const { return allowMultiFileSelection_; }
    const std::vector<CFileExtension*>& getExtensions() const { return extensions_; }
    CFrame* getFrame() const { return frame_; }

protected:
    // The platform's: start the dialog (true when it started), cancel it, run it to its end
    // (true on OK).
    virtual bool runInternal(CBaseObject* delegate) = 0;
    virtual void cancelInternal() = 0;
    virtual bool runModalInternal() = 0;
    // Appends a malloc'd copy of path to the results.
    void addResult(const char* path);

private:
    CFrame* frame_;                       // not remembered
    char* title_ = nullptr;               // malloc'd, as every text here
    char* initialPath_ = nullptr;
    char* defaultSaveName_ = nullptr;
    CFileExtension* defaultExtension_ = nullptr;   // one of extensions_
    bool allowMultiFileSelection_ = false;
    std::vector<CFileExtension*> extensions_;      // owned
    std::vector<char*> result_;                    // malloc'd paths
};

} // namespace GUI
