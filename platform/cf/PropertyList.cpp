#include "PropertyList.h"

#include "CNumericLocale.h"
#include "Collections.h"
#include "Data.h"
#include "Number.h"
#include "String.h"
#include "ReaderStack.h"

#include <plist/plist.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

// The one seam between our values and libplist, which reads XML and binary lists and writes XML.
// Its ways, handled here: it says nothing about why a list is refused; integers come as unsigned
// 64-bit values (negatives in two's complement); "12abc" reads as 12 and bad base64 as empty
// data; it reads and writes <real> with the process's numeric locale, so the calls run under a
// "C" numeric locale of this thread; its lengths are 32-bit, so larger input is refused here; it
// takes XML cut off before "</plist>", refused here too. A dictionary key without a value is
// dropped by it without a word.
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
const char* const tooLargeText = "the property list holds too many values to be read";
const char* const tooManyText = "the property list holds more than 1048576 values once its shared objects are copied";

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

bool isBinary(const char* bytes, std::size_t size)
{
    static const char binaryMagic[] = "bplist00";
    return size >= 8 && std::memcmp(bytes, binaryMagic, 8) == 0;
}

// libplist takes an XML list whose end is cut off; a whole one ends with its closing tag.
bool xmlIsWhole(const char* bytes, std::size_t size)
{
    if (isBinary(bytes, size))
        return true;
    static const char closing[] = "</plist>";
    constexpr std::size_t closingLength = sizeof closing - 1;
    while (size > 0 && (bytes[size - 1] == ' ' || bytes[size - 1] == '\t' || bytes[size - 1] == '\n' || bytes[size - 1] == '\r' || bytes[size - 1] == 0))
        --size;
    return size >= closingLength && std::memcmp(bytes + size - closingLength, closing, closingLength) == 0;
}

// A big-endian unsigned number of `width` bytes (1 to 8).
std::uint64_t bigEndian(const unsigned char* bytes, int width)
{
    std::uint64_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | bytes[i];
    return value;
}

// The object references of a binary list, as libplist follows them: the trailer (the last 32
// bytes) gives the widths of offsets and references, the object count, the top object and where
// the offset table starts; arrays, sets and dictionaries hold references to further objects.
// Whatever does not make sense here is a leaf: libplist refuses it when it gets there.
class BinaryObjects {
public:
    BinaryObjects(const unsigned char* bytes, std::size_t size) : bytes_(bytes)
    {
        constexpr std::size_t headerSize = 8;
        constexpr std::size_t trailerSize = 32;
        if (size < headerSize + trailerSize)
            return;
        const unsigned char* trailer = bytes + size - trailerSize;
        offsetWidth_ = trailer[6];
        referenceWidth_ = trailer[7];
        const std::uint64_t count = bigEndian(trailer + 8, 8);
        top_ = bigEndian(trailer + 16, 8);
        const std::uint64_t table = bigEndian(trailer + 24, 8);
        objectsEnd_ = size - trailerSize;
        if (offsetWidth_ < 1 || offsetWidth_ > 8 || referenceWidth_ < 1 || referenceWidth_ > 8 || table > objectsEnd_ ||
            count > (objectsEnd_ - table) / offsetWidth_ || top_ >= count)
            return;
        table_ = bytes + table;
        count_ = count;
    }

    std::uint64_t count() const { return count_; }
    std::uint64_t top() const { return top_; }

    // The references held by object `index` (below count()): `references` points at the first of
    // `count` ones. None for a leaf or a damaged object.
    void references(std::uint64_t index, const unsigned char*& references, std::uint64_t& count) const
    {
        count = 0;
        const std::uint64_t offset = bigEndian(table_ + index * offsetWidth_, offsetWidth_);
        if (offset >= objectsEnd_)
            return;
        const unsigned char marker = bytes_[offset];
        const int type = marker >> 4;
        constexpr int arrayType = 0xA, orderedSetType = 0xB, setType = 0xC, dictionaryType = 0xD;
        if (type != arrayType && type != orderedSetType && type != setType && type != dictionaryType)
            return;
        std::uint64_t items = marker & 0x0F;
        std::uint64_t at = offset + 1;
        if (items == 0x0F) {
            // The count follows as an integer object: marker 0x1n, then 2^n bytes.
            if (at >= objectsEnd_ || (bytes_[at] & 0xF0) != 0x10 || (bytes_[at] & 0x0F) > 3)
                return;
            const int width = 1 << (bytes_[at] & 0x0F);
            if (objectsEnd_ - at - 1 < std::uint64_t(width))
                return;
            items = bigEndian(bytes_ + at + 1, width);
            at += 1 + width;
        }
        const std::uint64_t room = (objectsEnd_ - at) / referenceWidth_;
        if (type == dictionaryType) {
            if (items > room / 2)
                return;
            items *= 2; // the keys' references, then the values'
        }
        if (items > room)
            return;
        references = bytes_ + at;
        count = items;
    }

    std::uint64_t reference(const unsigned char* references, std::uint64_t i) const
    {
        return bigEndian(references + i * referenceWidth_, referenceWidth_);
    }

private:
    const unsigned char* bytes_;
    const unsigned char* table_ = nullptr;
    std::uint64_t objectsEnd_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t top_ = 0;
    int offsetWidth_ = 0;
    int referenceWidth_ = 0;
};

// Why the objects of a binary list are refused before libplist reads them, or null: they nest
// (count references down from the top object) deeper than propertyListMaxDepth or refer back to
// an object that contains them; or, as libplist copies an object for every reference to it, they
// would make more than propertyListMaxValues values (a few hundred bytes of arrays that each
// hold the next one twice make 2^40). One walk with a stack of its own: each object's height
// (the longest chain of references below it) and value count are worked out once, so objects
// that many containers share cost nothing more here.
const char* binaryRefusal(const unsigned char* bytes, std::size_t size)
{
    const BinaryObjects objects(bytes, size);
    if (objects.count() == 0)
        return nullptr;
    constexpr int unknown = -1, onPath = -2;
    constexpr std::uint64_t tooMany = std::uint64_t(propertyListMaxValues) + 1;
    std::vector<int> heights(objects.count(), unknown);
    std::vector<std::uint64_t> values(objects.count(), 0);
    struct Step {
        std::uint64_t index;
        const unsigned char* references;
        std::uint64_t count;
        std::uint64_t next;
        int height;
        std::uint64_t values;
    };
    std::vector<Step> path;
    auto enter = [&](std::uint64_t index) {
        Step step{index, nullptr, 0, 0, 0, 1};
        objects.references(index, step.references, step.count);
        heights[index] = onPath;
        path.push_back(step);
    };
    // What a finished child adds to the step above it.
    auto addChild = [&](Step& step, std::uint64_t child) {
        step.height = std::max(step.height, heights[child] + 1);
        step.values = std::min(tooMany, step.values + values[child]);
    };
    enter(objects.top());
    while (!path.empty()) {
        Step& step = path.back();
        if (step.height > propertyListMaxDepth)
            return tooDeepText;
        if (step.values > propertyListMaxValues)
            return tooManyText;
        if (step.next < step.count) {
            const std::uint64_t child = objects.reference(step.references, step.next++);
            if (child >= objects.count())
                continue;
            if (heights[child] == onPath)
                return tooDeepText; // a cycle nests without end
            if (heights[child] != unknown) {
                addChild(step, child);
            } else {
                if (path.size() > std::size_t(propertyListMaxDepth))
                    return tooDeepText;
                enter(child);
            }
            continue;
        }
        const std::uint64_t done = step.index;
        heights[done] = step.height;
        values[done] = step.values;
        path.pop_back();
        if (!path.empty())
            addChild(path.back(), done);
    }
    return heights[objects.top()] > propertyListMaxDepth ? tooDeepText
           : values[objects.top()] > propertyListMaxValues ? tooManyText
                                                          : nullptr;
}

// How many levels libplist could nest the list into, and at what cost of stack each. Every level
// of an XML list opens with a '<' of its own; every level of a binary one is an object of its own
// (libplist refuses a reference back to an object that contains it), and there are no more
// objects than the trailer counts, nor than bytes.
void levelBound(const char* bytes, std::size_t size, std::size_t& levels, std::size_t& bytesPerLevel)
{
    if (!isBinary(bytes, size)) {
        levels = platform::xmlLevelBound(std::string_view(bytes, size));
        bytesPerLevel = platform::plistXmlStackPerLevel;
        return;
    }
    levels = size;
    constexpr std::size_t trailerSize = 32;
    if (size >= trailerSize)
        levels = std::size_t(std::min<std::uint64_t>(size, bigEndian(reinterpret_cast<const unsigned char*>(bytes) + size - trailerSize + 8, 8)));
    bytesPerLevel = platform::plistBinaryStackPerLevel;
}

} // namespace

Value* createPropertyListFromBytes(const void* bytes, std::size_t size, std::string* errorText)
{
    std::string error;
    Value* tree = nullptr;
    if (size > std::numeric_limits<std::uint32_t>::max()) {
        error = "the property list is larger than 4 GiB";
    } else if (bytes != nullptr && size > 0 && !xmlIsWhole(static_cast<const char*>(bytes), size)) {
        error = "the property list ends before </plist>";
    } else if (const char* why = bytes != nullptr && size > 0 && isBinary(static_cast<const char*>(bytes), size)
                                     ? binaryRefusal(static_cast<const unsigned char*>(bytes), size)
                                     : nullptr) {
        error = why;
    } else if (bytes != nullptr && size > 0) {
        // libplist reads and frees a list by recursion, one level of the C stack per level of
        // nesting: both run on a stack with room for every level the bytes could make, and
        // valueFromNode refuses a tree deeper than propertyListMaxDepth.
        std::size_t levels = 0, bytesPerLevel = 0;
        levelBound(static_cast<const char*>(bytes), size, levels, bytesPerLevel);
        const bool ran = platform::runOnReaderStack(levels, bytesPerLevel, [&] {
            plist_t node = nullptr;
            {
                CNumericLocale numbers;
                plist_from_memory(static_cast<const char*>(bytes), std::uint32_t(size), &node);
            }
            PlistTree root(node);
            if (root.get() != nullptr)
                tree = valueFromNode(root.get(), 0, error);
        });
        if (!ran)
            error = tooLargeText;
    }
    if (errorText != nullptr)
        *errorText = tree != nullptr ? std::string() : error;
    return tree;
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
