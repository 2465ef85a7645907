/*
 * Reads whole files and writes property lists through a temporary file that is renamed into place.
 * Every failing file status becomes a MacOSException carrying that status.
 */
#include "AUWrapFiles.h"

#include "AUWrapException.h"
#include "Data.h"
#include "Files.h"
#include "PropertyList.h"

namespace cf = platform::cf;
namespace files = platform::files;

namespace auwrap {

namespace {

void check(int32_t status)
{
    if (status != files::kNoErr)
        throw MacOSException(status);
}

} // namespace

std::vector<uint8_t> loadFromFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    check(files::readFile(files::FileRef{path}, bytes));
    return bytes;
}

void saveProperties(const cf::Value& list, const files::FileRef& folder, const std::string& name)
{
    cf::Ref<cf::Data> xml(cf::createXmlFromPropertyList(&list));
    // A list with no XML form fails before any file is touched.
    if (!xml)
        throw AUWrapException("Could not create XML data from property list");
    files::FileRef target;
    check(files::makeChild(folder, name, target));
    // The name is checked before anything is written, so an existing file is never replaced.
    if (files::exists(target))
        throw MacOSException(files::kDuplicateNameErr);
    // Invisible, so that a folder listing never takes it for a preset; one left by a crash goes.
    const std::string temporaryName = "." + name + ".tmp";
    files::FileRef temporary;
    check(files::makeChild(folder, temporaryName, temporary));
    // A temporary file left by an earlier failed write is removed first, so createFile can make it
    // anew.
    if (files::exists(temporary))
        files::deleteObject(temporary);
    check(files::createFile(folder, temporaryName, temporary));
    int32_t status = files::writeFile(temporary, xml->bytes(), xml->size());
    if (status == files::kNoErr)
        status = files::renameNew(temporary, target);
    if (status != files::kNoErr) {
        files::deleteObject(temporary);
        throw MacOSException(status);
    }
}

} // namespace auwrap
