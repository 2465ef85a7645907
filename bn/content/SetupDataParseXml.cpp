#include "SetupDataParseXml.h"

#include "ContentConfig.h"
#include "PlainFile.h"
#include "ReaderStack.h"

#include <boost/lexical_cast.hpp>
#include <tinyxml.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace bn {

namespace {

const char* const prefix = "SetupDataParseXml::";

// The element's text; a required text that is absent (an empty element, or one that starts with
// a child element) throws "SetupDataParseXml::<where>, no text".
std::string textOf(const TiXmlElement* element, const std::string& where)
{
    const char* text = element->GetText();
    if (!text)
        throw std::logic_error(prefix + where + ", no text");
    return text;
}

// A number in the description that does not convert: still a boost::bad_lexical_cast, whose text
// it begins with, then naming the file, the element, its text and where it stands.
class BadNumber : public boost::bad_lexical_cast {
public:
    explicit BadNumber(std::string text) : text_(std::move(text)) {}
    const char* what() const noexcept override { return text_.c_str(); }

private:
    std::string text_;
};

// An integer written as an optional sign and decimal digits; anything else, an empty text
// included, throws a boost::bad_lexical_cast that says which file and element.
int integerOf(const TiXmlElement* element, const std::string& path)
{
    const std::string text = element->GetText() ? element->GetText() : "";
    try {
        return boost::lexical_cast<int>(text);
    } catch (const boost::bad_lexical_cast& error) {
        constexpr std::size_t shown = 40;
        const std::string value = text.size() > shown ? text.substr(0, shown) + "..." : text;
        throw BadNumber(std::string(error.what()) + " : \"" + path + "\" <" + element->ValueStr() + "> \"" + value +
                        "\" is not a whole number from -2147483648 to 2147483647 (line " + std::to_string(element->Row()) +
                        ", column " + std::to_string(element->Column()) + ")");
    }
}

// UTF-16 text, with or without its byte order mark: TinyXML reads it as empty, the nesting scan
// as nothing but start tags.
bool isUtf16(const std::string& text)
{
    if (text.size() < 2)
        return false;
    const auto first = static_cast<unsigned char>(text[0]), second = static_cast<unsigned char>(text[1]);
    return (first == 0xFF && second == 0xFE) || (first == 0xFE && second == 0xFF) || ((first == 0) != (second == 0));
}

// Clears the element pointers when parse() leaves, normally or by an exception.
class ElementReset {
public:
    ElementReset(const TiXmlElement*& container, const TiXmlElement*& entry) : container_(container), entry_(entry) {}
    ~ElementReset()
    {
        container_ = nullptr;
        entry_ = nullptr;
    }

private:
    const TiXmlElement*& container_;
    const TiXmlElement*& entry_;
};

// The first child named `tag`, required: its absence throws "SetupDataParseXml::<where>".
const TiXmlElement* requiredChild(const TiXmlElement* parent, const char* tag, const std::string& where)
{
    const TiXmlElement* child = parent->FirstChildElement(tag);
    SetupDataParseXml::ifException(child, where);
    return child;
}

std::string requiredText(const TiXmlElement* parent, const char* tag, const std::string& where)
{
    return textOf(requiredChild(parent, tag, where), where);
}

// Calls bind(item text) for the list that starts at the first child named `tag` and takes in every
// later sibling element, whatever its tag. An entry without that child throws "...<where>".
template <class Bind>
void bindList(const TiXmlElement* entry, const char* tag, const std::string& where, Bind bind)
{
    for (const TiXmlElement* item = requiredChild(entry, tag, where); item; item = item->NextSiblingElement())
        bind(textOf(item, where));
}


// The text with every line ending ("\r\n" or a lone "\r") made a "\n", as TinyXML's own file
// reading does before it parses.
std::string withLineFeeds(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r') {
            result += text[i];
        } else {
            result += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        }
    }
    return result;
}

// Zeros after the text: more than the three bytes a UTF-8 lead byte may announce.
constexpr std::size_t utf8Padding = 8;

// Element levels of the document, walked without recursion.
std::size_t elementDepth(const TiXmlDocument& document)
{
    std::size_t deepest = 0;
    std::size_t depth = 1;
    const TiXmlNode* node = document.FirstChild();
    while (node != nullptr) {
        if (node->Type() == TiXmlNode::TINYXML_ELEMENT)
            deepest = std::max(deepest, depth);
        if (node->FirstChild() != nullptr) {
            node = node->FirstChild();
            ++depth;
            continue;
        }
        while (node != nullptr && node->NextSibling() == nullptr) {
            node = node->Parent() != &document ? node->Parent() : nullptr;
            --depth;
        }
        node = node != nullptr ? node->NextSibling() : nullptr;
    }
    return deepest;
}

// Whether TinyXML's error, in a text that holds an element, stands where the text ran out: it
// gives no place when it reached the end, and otherwise no '>' follows the place it gives (line and column from 1, a tab taking the
// columns to the next multiple of 4, as TinyXML counts them). Only for the wording of the error.
bool endsInsideMarkup(const std::string& text, int row, int column)
{
    if (row <= 0)
        return true;
    std::size_t at = 0;
    for (int line = 1; line < row && at != std::string::npos; ++line) {
        at = text.find('\n', at);
        at = at == std::string::npos ? at : at + 1;
    }
    if (at == std::string::npos)
        return true;
    for (int counted = 0; counted < column - 1 && at < text.size() && text[at] != '\n' && text[at] != '\0'; ++at)
        counted = text[at] == '\t' ? (counted / 4 + 1) * 4 : counted + 1;
    const std::size_t end = text.find('\0');
    return text.find('>', at) >= end;
}
} // namespace

SetupDataParseXml::SetupDataParseXml(const std::string& path, SetupData* setupData)
    : kitData_(setupData->kitData), mapData_(setupData->mapData), path_(path)
{
}

void SetupDataParseXml::ifException(const TiXmlElement* element, const std::string& text)
{
    if (!element)
        throw std::logic_error(prefix + text);
}

void SetupDataParseXml::parse()
{
    // TinyXML sizes its buffer from the file's end position (a folder reports a huge one) and a
    // FIFO would wait for a writer: neither reaches it. Every refusal says which file and what is
    // wrong with it after the loader's own words.
    auto refuse = [this](const std::string& what) { return std::logic_error("parse: LoadFile : \"" + path_ + "\" " + what); };
    platform::OpenFailure failure = platform::OpenFailure::none;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openPlainFileStream(path_.c_str(), failure), std::fclose);
    if (failure != platform::OpenFailure::none)
        throw refuse(platform::openFailureWords(failure));
    std::string text;
    char block[65536];
    for (std::size_t count = 0; file && (count = std::fread(block, 1, sizeof block, file.get())) > 0;)
        text.append(block, count);
    if (!file || std::ferror(file.get()) != 0)
        throw refuse("is unreadable");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        throw refuse("is empty");
    if (isUtf16(text))
        throw refuse("is not well-formed XML: it is UTF-16 text, and only UTF-8 is read");
    const std::size_t tags = platform::xmlLevelBound(text);
    if (tags > maxDescriptionTags)
        throw refuse("is too large to read: it holds " + std::to_string(tags) + " tags, and a kit description " +
                     std::to_string(maxDescriptionTags) + " at most");
    text = withLineFeeds(text);
    // TinyXML takes the bytes a UTF-8 lead byte announces without looking for the end of the
    // text: a file cut inside a character would have it read past the terminating zero.
    text.append(utf8Padding, '\0');

    // TinyXML recurses once per element level, parsing and freeing: it runs on a stack with room
    // for every level the text could make, and what it built is measured before it is read.
    const bool ran = platform::runOnReaderStack(tags, platform::tinyXmlStackPerLevel, [&] {
        TiXmlDocument document(path_);
        document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UNKNOWN);
        if (elementDepth(document) > maxDescriptionDepth)
            throw refuse("nests deeper than " + std::to_string(maxDescriptionDepth) + " levels");
        // TinyXML reads nothing of a text that does not begin with markup (after a byte order
        // mark and blanks), and says only "Error document empty." at line 0. It reads up to the
        // first zero byte.
        if (document.ErrorId() == TiXmlBase::TIXML_ERROR_DOCUMENT_EMPTY) {
            const bool markup = text.find('<') < text.find('\0');
            throw refuse(markup ? "is not well-formed XML: it begins with text, not with markup"
                                : "is not well-formed XML: it holds no XML element");
        }
        if (document.Error()) {
            const std::string why = std::string(document.ErrorDesc()) + " (line " + std::to_string(document.ErrorRow()) +
                                    ", column " + std::to_string(document.ErrorCol()) + ")";
            const bool cutShort = endsInsideMarkup(text, document.ErrorRow(), document.ErrorCol());
            throw refuse((cutShort ? "is cut short: " : "is not well-formed XML: ") + why);
        }
        read(document);
    });
    if (!ran)
        throw refuse(std::string("was not read: ") + platform::readerThreadFailureText);
}

void SetupDataParseXml::read(const TiXmlDocument& document)
{
    const ElementReset reset(container_, entry_);
    container_ = document.FirstChildElement("SetupData");
    if (!container_)
        throw std::logic_error(prefix + std::string("parse: SetupData : \"") + path_ + "\" holds no SetupData element");
    for (; container_; container_ = container_->NextSiblingElement()) {
        for (entry_ = container_->FirstChildElement(); entry_; entry_ = entry_->NextSiblingElement()) {
            if (!dispatcher())
                throw std::logic_error("parse: Unknown Enterence");
        }
    }
}

bool SetupDataParseXml::dispatcher()
{
    const std::string& tag = entry_->ValueStr();
    if (tag == "VelocityGroup")
        parseVelocityGroup();
    else if (tag == "Sample")
        parseSample();
    else if (tag == "Layer")
        parseLayer();
    else if (tag == "Part")
        parsePart();
    else if (tag == "Instrument")
        parseInstrument();
    else if (tag == "Kit")
        parseKit();
    else if (tag == "Map")
        parseMap();
    else
        return false;
    return true;
}


void SetupDataParseXml::parseVelocityGroup()
{
    const std::string name = requiredText(entry_, "Name", "parseVelocityGroup: VelocityGroup, Name");
    kitData_->addVelocityGroup(name);
    const std::string where = "parseVelocityGroup: VelocityGroup, Velocity";
    for (const TiXmlElement* item = requiredChild(entry_, "Velocity", where); item; item = item->NextSiblingElement()) {
        const int start = integerOf(requiredChild(item, "start", where + " start"), path_);
        const int end = integerOf(requiredChild(item, "end", where + " end"), path_);
        kitData_->addBindVelocity(name, start, end);
    }
}

void SetupDataParseXml::parseSample()
{
    const std::string name = requiredText(entry_, "Name", "parseSample: Sample, Name");
    kitData_->addSample(name);
    const std::string where = "parseSample: Sample, Channel";
    for (const TiXmlElement* item = requiredChild(entry_, "Channel", where); item; item = item->NextSiblingElement()) {
        const std::string channelName = requiredText(item, "Name", where + " Name");
        const std::string fileName = requiredText(item, "Filename", where + " Filename");
        kitData_->addBindChannel(name, channelName, fileName);
    }
}

void SetupDataParseXml::parseLayer()
{
    const std::string name = requiredText(entry_, "Name", "parseLayer: Layer, Name");
    kitData_->addLayer(name);
    bindList(entry_, "Sample", "parseLayer: Layer, Sample",
             [&](const std::string& sample) { kitData_->bindSample(name, sample); });
}

void SetupDataParseXml::parsePart()
{
    const std::string name = requiredText(entry_, "Name", "parsePart: Part, Name");
    const std::string showName = requiredText(entry_, "Showname", "parsePart: Part, ShowName");
    const std::string group = requiredText(entry_, "VelocityGroup", "parsePart: Part, VelocityGroup");
    kitData_->addPart(name, showName, group);
    bindList(entry_, "Layer", "parsePart: Part, Layer",
             [&](const std::string& layer) { kitData_->bindLayer(name, layer); });
}

void SetupDataParseXml::parseInstrument()
{
    const std::string name = requiredText(entry_, "Name", "parseInstrument: Instrument, Name");
    const std::string showName = requiredText(entry_, "Showname", "parseInstrument: Instrument, ShowName");
    const int type = integerOf(requiredChild(entry_, "Type", "parseInstrument: Instrument, Type"), path_);
    kitData_->addInstrument(name, showName, type);
    bindList(entry_, "Part", "parseInstrument: Instrument, Part",
             [&](const std::string& part) { kitData_->bindPart(name, part); });
}

void SetupDataParseXml::parseKit()
{
    const std::string name = requiredText(entry_, "Name", "parseKit: Kit, Name");
    kitData_->addKit(name);
    bindList(entry_, "Instrument", "parseKit: Kit, Instrument",
             [&](const std::string& instrument) { kitData_->bindInstrument(name, instrument); });
}

// Every child element of the Map is a key group (the Name too, which has no child elements). In a
// group, each Part goes on every Number that comes before it in that group.
void SetupDataParseXml::parseMap()
{
    const std::string name = requiredText(entry_, "Name", "parseMap: Map, Name");
    mapData_->addMap(name);
    for (const TiXmlElement* group = entry_->FirstChildElement(); group; group = group->NextSiblingElement()) {
        std::vector<int> numbers;
        for (const TiXmlElement* item = group->FirstChildElement(); item; item = item->NextSiblingElement()) {
            const std::string& tag = item->ValueStr();
            if (tag == "Number") {
                numbers.push_back(integerOf(item, path_));
                mapData_->addKey(name, numbers.back());
            } else if (tag == "Part") {
                const TiXmlElement* partName = requiredChild(item, "Name", "parseMap: Map, Part Name");
                const TiXmlElement* velStart = requiredChild(item, "VelStart", "parseMap: Map, Vel Start");
                const TiXmlElement* velEnd = requiredChild(item, "VelEnd", "parseMap: Map, Vel End");
                const std::string part = textOf(partName, "parseMap: Map, Part Name");
                for (const int number : numbers) {
                    const int start = integerOf(velStart, path_);
                    const int end = integerOf(velEnd, path_);
                    mapData_->addKeyPart(name, number, part, start, end);
                }
            } else {
                throw std::logic_error("parseMap: Map, Unknown tag");
            }
        }
    }
}

} // namespace bn
