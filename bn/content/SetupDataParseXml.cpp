#include "SetupDataParseXml.h"

#include "ContentConfig.h"
#include "PlainFile.h"
#include "XmlDepth.h"

#include <boost/lexical_cast.hpp>
#include <tinyxml.h>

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
    // TinyXML sizes its buffer from the file's end position (a folder reports a huge one), a FIFO
    // would wait for a writer, and TinyXML recurses once per element level: none of these files
    // reaches it. Every refusal says which
    // file and what is wrong with it after the loader's own words.
    auto refuse = [this](const std::string& what) { return std::logic_error("parse: LoadFile : \"" + path_ + "\" " + what); };
    platform::OpenFailure failure = platform::OpenFailure::none;
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::openPlainFileStream(path_.c_str(), failure), std::fclose);
    if (failure == platform::OpenFailure::missing)
        throw refuse("is missing");
    if (failure == platform::OpenFailure::notAFile)
        throw refuse("is not a file");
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
    const platform::XmlNesting nesting = platform::xmlNesting(text);
    if (nesting.deepest > maxDescriptionDepth)
        throw refuse("nests deeper than " + std::to_string(maxDescriptionDepth) + " levels");
    text = std::string();
    // TinyXML reads the same open file again, so what was measured is what it parses.
    std::rewind(file.get());
    TiXmlDocument document(path_);
    if (!document.LoadFile(file.get(), TIXML_ENCODING_UNKNOWN)) {
        const std::string why = std::string(document.ErrorDesc()) + " (line " + std::to_string(document.ErrorRow()) +
                                ", column " + std::to_string(document.ErrorCol()) + ")";
        throw refuse((nesting.cutShort ? "is cut short: " : "is not well-formed XML: ") + why);
    }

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
