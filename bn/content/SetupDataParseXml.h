#pragma once

#include "KitData.h"
#include "MapData.h"
#include "Parser.h"
#include "SetupData.h"

#include <boost/shared_ptr.hpp>

#include <string>

class TiXmlDocument;
class TiXmlElement;

namespace bn {

// Reads the kit description "SetupData.xml" into a SetupData, entry by entry in document order,
// through the model's add and bind operations: everything must be declared before it is named.
// Runs once on the thread that creates the plug-in, before the loader thread starts.
//
// Inside an entry a list starts at its first element of the list's tag and takes every following
// sibling element, whatever its tag, as a further item: single children go before the list.
//
// Errors throw at once: std::logic_error for files that do not load ("parse: LoadFile : " + the
// quoted path + what is wrong: "is missing", "is not a file", "is unreadable", "is empty", "nests
// deeper than 64 levels", "is too large to read" (more tags than maxDescriptionTags), "is cut
// short: " (ending inside markup or with elements open) or "is not well-formed XML: " with
// TinyXML's reason and place, or "was not read: " and platform::readerThreadFailureText when the
// machine had no thread to read it on), missing children, unknown
// tags and the model's own checks; boost::bad_lexical_cast for a number that is not an optional
// sign and decimal digits within the 32-bit range. What was added before the error stays.
class SetupDataParseXml : public Parser {
public:
    // Shares the model's registries; reads nothing yet.
    SetupDataParseXml(const std::string& path, SetupData* setupData);

    void parse() override;

    // Throws std::logic_error "SetupDataParseXml::" + text when element is null.
    static void ifException(const TiXmlElement* element, const std::string& text);

private:
    // Reads the entries of a document that loaded and nests no deeper than maxDescriptionDepth.
    void read(const TiXmlDocument& document);
    // Runs the operation for the current entry's tag; false for a tag it does not know.
    bool dispatcher();
    void parseVelocityGroup();
    void parseSample();
    void parseLayer();
    void parsePart();
    void parseInstrument();
    void parseKit();
    void parseMap();

    boost::shared_ptr<KitData> kitData_;
    boost::shared_ptr<MapData> mapData_;
    std::string path_;
    // Point into the document that parse() loads; null outside parse().
    const TiXmlElement* container_ = nullptr;
    const TiXmlElement* entry_ = nullptr;
};

} // namespace bn
