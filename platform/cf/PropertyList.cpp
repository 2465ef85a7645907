#include "PropertyList.h"

#include "CNumericLocale.h"
#include "Collections.h"
#include "Data.h"
#include "Number.h"
#include "String.h"
#include "ReaderStack.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

// The one seam between our values and libplist, whose XML reader and writer are all we call. Its
// binary reader is never reached: it copies an object for every reference to it, reads widths
// and counts that no check in front of it foresaw, and aborts on some keys; a binary list is
// refused unread, and so is anything that does not start as XML. libplist's ways, handled here:
// it says nothing about why a list is refused; integers come as unsigned 64-bit values
// (negatives in two's complement); "12abc" reads as 12 and bad base64 as empty data; it reads
// and writes <real> with the process's numeric locale, so the calls run under a "C" numeric
// locale of this thread; its lengths are 32-bit, so larger input is refused here; it takes XML
// cut off before "</plist>", refused here too, and refuses a UTF-8 byte order mark, passed over
// here. A dictionary key without a value is dropped by it without a word.
namespace platform {
namespace cf {

namespace {

// Frees a libplist tree when it goes out of scope.
class PlistTree {
public:
    explicit PlistTree(plist_t node = nullptr) : node_(node) {}
    ~PlistTree()
    {
        if (node_ != nullptr)
            plist_free(node_);
    }
    PlistTree(const PlistTree&) = delete;
    PlistTree& operator=(const PlistTree&) = delete;
    plist_t get() const { return node_; }
    plist_t take()
    {
        plist_t node = node_;
        node_ = nullptr;
        return node;
    }

private:
    plist_t node_;
};

const char* const tooDeepText = "the property list nests deeper than 512 levels";
const char* const binaryText = "it is a binary property list, and only XML property lists are read";
const char* const noXmlText = "it is not XML";
const char* const tooManyTagsText = "the property list holds too many tags to be read";

String* stringOf(const char* bytes, std::uint64_t length)
{
    // A zero ends a string, as libplist itself writes it.
    const std::size_t used = bytes != nullptr ? strnlen(bytes, std::size_t(length)) : 0;
    return String::createWithUtf8(bytes, used, true);
}

Value* valueFromNode(plist_t node, int depth, std::string& error)
{
    if (depth > propertyListMaxDepth) {
        error = tooDeepText;
        return nullptr;
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        std::uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return Boolean::create(value != 0);
    }
    case PLIST_UINT: {
        std::uint64_t value = 0;
        plist_get_uint_val(node, &value);
        return Number::createInt64(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
        double value = 0.0;
        plist_get_real_val(node, &value);
        return Number::createFloat64(value);
    }
    case PLIST_STRING: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_string_ptr(node, &length);
        return stringOf(bytes, length);
    }
    case PLIST_DATA: {
        std::uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return Data::create(bytes, bytes != nullptr ? std::size_t(length) : 0);
    }
    case PLIST_ARRAY: {
        Ref<Array> array(Array::create());
        const std::uint32_t count = plist_array_get_size(node);
        for (std::uint32_t i = 0; i < count; ++i) {
            Ref<Value> item(valueFromNode(plist_array_get_item(node, i), depth + 1, error));
            if (!item)
                return nullptr;
            array->append(item.get());
        }
        return array.take();
    }
    case PLIST_DICT: {
        Ref<Dictionary> dictionary(Dictionary::create());
        plist_dict_iter iterator = nullptr;
        plist_dict_new_iter(node, &iterator);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, iterator, &key, &item);
            if (key == nullptr)
                break;
            if (item == nullptr) {
                // A key without a value.
                std::free(key);
                std::free(iterator);
                return nullptr;
            }
            Ref<String> keyString(stringOf(key, std::strlen(key)));
            std::free(key);
            Ref<Value> value(valueFromNode(item, depth + 1, error));
            if (!value) {
                std::free(iterator);
                return nullptr;
            }
            dictionary->set(keyString.get(), value.get());
        }
        std::free(iterator);
        return dictionary.take();
    }
    case PLIST_DATE:
    case PLIST_UID:
    case PLIST_KEY:
    case PLIST_NONE:
        break;
    }
    error = "the property list holds a value of a type that is not supported";
    return nullptr;
}

// Our tree as a libplist tree; null for what a property list cannot hold. writtenBytes adds up
// a generous guess of the XML's size, which must stay within libplist's 32-bit lengths.
plist_t nodeFromValue(const Value* value, int depth, std::uint64_t& writtenBytes)
{
    if (depth > propertyListMaxDepth)
        return nullptr;
    writtenBytes += 64;
    switch (value->type()) {
    case TypeId::String: {
        const std::string text = as<String>(value)->utf8();
        if (text.find('\0') != std::string::npos)
            return nullptr;
        writtenBytes += 6 * text.size();  // "&quot;" at most per byte
        return plist_new_string(text.c_str());
    }
    case TypeId::Number: {
        const Number* number = as<Number>(value);
        if (number->isFloat()) {
            double real = 0.0;
            number->getFloat64(&real);
            return plist_new_real(real);
        }
        std::int64_t integer = 0;
        number->getInt64(&integer);
        return plist_new_uint(static_cast<std::uint64_t>(integer));
    }
    case TypeId::Boolean:
        return plist_new_bool(as<Boolean>(value)->value() ? 1 : 0);
    case TypeId::Data: {
        const Data* data = as<Data>(value);
        writtenBytes += 2 * std::uint64_t(data->size());  // base64 with its line breaks
        return plist_new_data(reinterpret_cast<const char*>(data->bytes()), data->size());
    }
    case TypeId::Array: {
        const Array* array = as<Array>(value);
        PlistTree node(plist_new_array());
        for (std::size_t i = 0; i < array->size(); ++i) {
            plist_t item = nodeFromValue(array->at(i), depth + 1, writtenBytes);
            if (item == nullptr)
                return nullptr;
            plist_array_append_item(node.get(), item);
        }
        return node.take();
    }
    case TypeId::Dictionary: {
        PlistTree node(plist_new_dict());
        bool good = true;
        as<Dictionary>(value)->forEach([&](const String* key, const Value* item) {
            if (!good)
                return;
            const std::string keyText = key->utf8();
            plist_t itemNode = keyText.find('\0') == std::string::npos ? nodeFromValue(item, depth + 1, writtenBytes) : nullptr;
            if (itemNode == nullptr) {
                good = false;
                return;
            }
            writtenBytes += 6 * keyText.size();
            plist_dict_set_item(node.get(), keyText.c_str(), itemNode);
        });
        return good ? node.take() : nullptr;
    }
    case TypeId::Url:
    case TypeId::Bundle:
        break;
    }
    return nullptr;
}

// A binary list of any version starts so.
bool isBinary(std::string_view bytes)
{
    return bytes.substr(0, 6) == "bplist";
}

// The bytes after a UTF-8 byte order mark, which another writer may put first and libplist does
// not take.
std::string_view withoutByteOrderMark(std::string_view bytes)
{
    return bytes.substr(0, 3) == "\xEF\xBB\xBF" ? bytes.substr(3) : bytes;
}

// XML, whatever else it holds, starts with its first tag: a declaration, a comment, a DOCTYPE or
// the <plist> element. Text that starts otherwise (JSON, the old text form, anything else) is none.
bool startsAsXml(std::string_view bytes)
{
    const std::size_t first = bytes.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && bytes[first] == '<';
}

// libplist takes an XML list whose end is cut off; a whole one ends with its closing tag.
bool xmlIsWhole(std::string_view bytes)
{
    static const char closing[] = "</plist>";
    constexpr std::size_t closingLength = sizeof closing - 1;
    const std::size_t last = bytes.find_last_not_of(std::string_view(" \t\n\r\0", 5));
    return last != std::string_view::npos && last + 1 >= closingLength && bytes.substr(last + 1 - closingLength, closingLength) == closing;
}

} // namespace

Value* createPropertyListFromBytes(const void* bytes, std::size_t size, std::string* errorText)
{
    const std::string_view all(bytes != nullptr ? static_cast<const char*>(bytes) : "", bytes != nullptr ? size : 0);
    const std::string_view xml = withoutByteOrderMark(all);
    // libplist reads an XML list by recursion, one level of the C stack per level of nesting, and
    // frees it the same way: both run on a stack with room for every level the text could make,
    // and valueFromNode refuses a tree deeper than propertyListMaxDepth.
    const std::size_t levels = platform::xmlLevelBound(xml);
    std::string error;
    Value* tree = nullptr;
    if (isBinary(all)) {
        error = binaryText;
    } else if (!startsAsXml(xml)) {
        error = noXmlText;
    } else if (xml.size() > std::numeric_limits<std::uint32_t>::max()) {
        error = "the property list is larger than 4 GiB";
    } else if (!xmlIsWhole(xml)) {
        error = "the property list ends before </plist>";
    } else if (!platform::readerStackHolds(levels, platform::plistXmlStackPerLevel)) {
        error = tooManyTagsText;
    } else {
        // Only libplist's XML reader: its binary reader, and any other its later versions add to
        // plist_from_memory, never see these bytes.
        const bool ran = platform::runOnReaderStack(levels, platform::plistXmlStackPerLevel, [&] {
            plist_t node = nullptr;
            {
                CNumericLocale numbers;
                plist_from_xml(xml.data(), std::uint32_t(xml.size()), &node);
            }
            PlistTree root(node);
            if (root.get() != nullptr)
                tree = valueFromNode(root.get(), 0, error);
        });
        if (!ran)
            error = platform::readerThreadFailureText;
    }
    if (errorText != nullptr)
        *errorText = tree != nullptr ? std::string() : error;
    return tree;
}

std::string propertyListRefusal(const std::string& errorText)
{
    return errorText.empty() ? "is not a well-formed XML property list" : "cannot be read as a property list: " + errorText;
}

Data* createXmlFromPropertyList(const Value* tree)
{
    if (tree == nullptr)
        return nullptr;
    std::uint64_t writtenBytes = 0;
    PlistTree root(nodeFromValue(tree, 0, writtenBytes));
    if (root.get() == nullptr || writtenBytes > std::numeric_limits<std::uint32_t>::max())
        return nullptr;
    char* xml = nullptr;
    std::uint32_t length = 0;
    {
        CNumericLocale numbers;
        plist_to_xml(root.get(), &xml, &length);
    }
    if (xml == nullptr)
        return nullptr;
    Data* data = Data::create(xml, length);
    plist_to_xml_free(xml);
    return data;
}

} // namespace cf
} // namespace platform
