/*
 * Tests reading and writing XML property lists with createPropertyListFromBytes and
 * createXmlFromPropertyList. They check round trips against Python's plistlib through the
 * plist_interop.py helper, the fixed refusal of binary lists, and that truncated, random and
 * non-XML input gives no tree with an error set. Other tests cover the nesting limit
 * propertyListMaxDepth, read on a thread stack the size of a host's worker through
 * testfiles::onStackOf. The rest cover the XML variants other writers produce, values a list
 * cannot hold, reals under a comma-decimal locale, and values that outlive the dlclosed module
 * that made them. Errors come back through an optional std::string pointer.
 */
#include "Collections.h"
#include "Data.h"
#include "NestedPlist.h"
#include "NestingTricks.h"
#include "Number.h"
#include "PropertyList.h"
#include "String.h"
#include "ScarceMemory.h"
#include "TestFiles.h"
#include "Url.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>
#include <locale.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

using namespace platform::cf;

namespace {

// Adopts the fresh creation reference into a Ref, so that once set() has taken its own reference,
// the dictionary holds the value's only remaining one.
template <class T>
void put(Dictionary* dictionary, const char* key, T* value)
{
    Ref<T> held(value);
    dictionary->set(key, held.get());
}

// Same as put, for arrays.
template <class T>
void add(Array* array, T* value)
{
    Ref<T> held(value);
    array->append(held.get());
}

// The tree plist_interop.py builds as reference_tree(); keep the two in step.
Ref<Dictionary> referenceTree()
{
    // The tree covers text that needs escaping and non-ASCII in keys and values, including a
    // four-byte character. It also covers integer extremes, 2^53+1, which only an integer holds
    // exactly, extreme reals, 1 MiB and empty data, and empty collections nested three deep.
    Ref<Dictionary> tree(Dictionary::create());
    put(tree.get(), "string", String::create("plain", Encoding::Utf8));
    put(tree.get(), "empty", String::create("", Encoding::Utf8));
    put(tree.get(), "entities", String::create("<a href=\"x\">&amp; 'quoted' \t tab</a>", Encoding::Utf8));
    put(tree.get(), "non-ASCII key Gr\xc3\xbc\xc3\x9f" "e \xe2\x98\x83",
        String::create("\xc3\x9cn\xc3\xaf" "c\xc3\xb6" "d\xc3\xa9 \xe2\x98\x83 \xf0\x9d\x84\x9e \xc3\xbf", Encoding::Utf8));
    Ref<Array> integers(Array::create());
    for (std::int64_t value : {std::int64_t(0), std::int64_t(1), std::int64_t(-1), std::int64_t(-123456789), std::int64_t(2147483647),
                               std::int64_t(-2147483648LL), std::int64_t(9007199254740993LL), std::numeric_limits<std::int64_t>::min()})
        add(integers.get(), Number::createInt64(value));
    tree->set("integers", integers.get());
    Ref<Array> reals(Array::create());
    for (double value : {1.5, -0.25, 1e300, 0.1, -2.5e-300})
        add(reals.get(), Number::createFloat64(value));
    tree->set("reals", reals.get());
    Ref<Array> booleans(Array::create());
    add(booleans.get(), Boolean::create(true));
    add(booleans.get(), Boolean::create(false));
    tree->set("booleans", booleans.get());
    // 1 MiB of bytes from (i*7+3)%256: byte 0 is 3 and byte 1 is 10. Since 7 is odd, every 256
    // bytes run through all 256 values.
    std::vector<std::uint8_t> bytes(1 << 20);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = std::uint8_t((i * 7 + 3) % 256);
    put(tree.get(), "data", Data::create(std::move(bytes)));
    put(tree.get(), "empty data", Data::create(nullptr, 0));
    Ref<Dictionary> nested(Dictionary::create());
    Ref<Array> array(Array::create());
    add(array.get(), Array::create());
    add(array.get(), Dictionary::create());
    Ref<Array> deep(Array::create());
    add(deep.get(), String::create("deep", Encoding::Utf8));
    Ref<Dictionary> inner(Dictionary::create());
    put(inner.get(), "k", Number::createInt32(1));
    // inner and deep are already held by Refs, so they are appended directly, not through add().
    deep->append(inner.get());
    array->append(deep.get());
    nested->set("array", array.get());
    put(nested.get(), "number", Number::createInt32(7));
    tree->set("nested", nested.get());
    return tree;
}

// The optional error string is passed through; the result is adopted into a Ref so each test
// releases it.
Ref<Value> readBytes(const std::vector<unsigned char>& bytes, std::string* error = nullptr)
{
    return Ref<Value>(createPropertyListFromBytes(bytes.data(), bytes.size(), error));
}

// Compared word for word with the error that binary input produces.
const char* const binaryRefusal = "it is a binary property list, and only XML property lists are read";

std::string interop(const std::string& mode, const std::string& file, int& status)
{
    // The file path is shell-quoted, and stderr is merged into the output so a failing check can
    // show Python's message.
    return testfiles::runCommand(std::string(PYTHON3) + " " + PLIST_INTEROP + " " + mode + " " + testfiles::shellQuoted(file) + " 2>&1", status);
}

// Where two trees first differ, for a failure message.
std::string firstDifference(const Value* a, const Value* b)
{
    // It looks only one level down, into two top-level dictionaries; anything else is reported as
    // differing "at the top" or not at all.
    const Dictionary* x = as<Dictionary>(a);
    const Dictionary* y = as<Dictionary>(b);
    if (x == nullptr || y == nullptr)
        return equal(a, b) ? "" : "at the top";
    std::string where;
    x->forEach([&](const String* key, const Value* value) {
        if (where.empty() && !equal(value, y->get(key)))
            where = "at " + key->utf8();
    });
    // All of x's keys matched, but y has more of them.
    return where.empty() && x->size() != y->size() ? "in the keys" : where;
}

} // namespace

TEST(PropertyList, PlistlibReadsWhatWeWrite)
{
    testfiles::TempFolder temp;
    Ref<Dictionary> tree = referenceTree();
    Ref<Data> xml(createXmlFromPropertyList(tree.get()));
    ASSERT_TRUE(xml);
    // The helper's "check" mode takes our bytes and signals by its exit status whether plistlib
    // accepts them.
    testfiles::writeBytes(temp.file("ours.plist"), xml->vector());
    int status = 0;
    const std::string output = interop("check", temp.file("ours.plist"), status);
    EXPECT_EQ(status, 0) << output;
    // And we read it back to the same tree.
    Ref<Value> back = readBytes(xml->vector());
    EXPECT_TRUE(equal(back.get(), tree.get())) << firstDifference(back.get(), tree.get());
}

TEST(PropertyList, WeReadPlistlibXmlAndRefuseItsBinary)
{
    testfiles::TempFolder temp;
    Ref<Dictionary> expected = referenceTree();
    for (const char* mode : {"write-xml", "write-binary"}) {
        SCOPED_TRACE(mode);
        int status = 0;
        const std::string file = temp.file(std::string(mode) + ".plist");
        const std::string output = interop(mode, file, status);
        ASSERT_EQ(status, 0) << output;
        // Set to "unset" first, so that a successful read is seen clearing it to "".
        std::string error = "unset";
        Ref<Value> tree = readBytes(testfiles::readBytes(file), &error);
        if (std::string(mode) == "write-binary") {
            EXPECT_FALSE(tree);
            EXPECT_EQ(error, binaryRefusal);
            continue;
        }
        ASSERT_TRUE(tree);
        EXPECT_EQ(error, "");
        EXPECT_TRUE(equal(tree.get(), expected.get())) << firstDifference(tree.get(), expected.get());
    }
}

TEST(PropertyList, BadInputGivesNoTree)
{
    // A small tree's XML and binary forms to cut short.
    testfiles::TempFolder temp;
    const char* small = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                        "<key>version</key><integer>1</integer><key>name</key><string>Kick &amp; Snare</string>"
                        "<key>vstdata</key><data>Q2NuSwAAAWRGeENrAAAAATFmdzAAAQABAAAAAAAA</data>"
                        "<key>list</key><array><real>0.5</real><true/><false/></array></dict></plist>\n";
    const std::vector<unsigned char> xml(small, small + std::strlen(small));
    ASSERT_TRUE(readBytes(xml));
    testfiles::writeBytes(temp.file("small.xml"), xml);
    int status = 0;
    // Has plistlib turn the small XML list into its binary form, to get real binary bytes to cut.
    const std::string output = testfiles::runCommand(std::string(PYTHON3) + " -c " +
        testfiles::shellQuoted("import plistlib,sys; d=plistlib.load(open(sys.argv[1],'rb')); "
                               "open(sys.argv[2],'wb').write(plistlib.dumps(d, fmt=plistlib.FMT_BINARY))") +
        " " + temp.file("small.xml") + " " + temp.file("small.bin"), status);
    ASSERT_EQ(status, 0) << output;
    const std::vector<unsigned char> binary = testfiles::readBytes(temp.file("small.bin"));
    std::string refusal;
    EXPECT_FALSE(readBytes(binary, &refusal));
    EXPECT_EQ(refusal, binaryRefusal);

    struct BadCase {
        std::string name;
        std::vector<unsigned char> bytes;
    };
    std::vector<BadCase> cases;
    cases.push_back({"empty", {}});
    // Cuts every 97 bytes from 0, never reaching the whole document, so each prefix is XML that
    // ends too soon.
    for (std::size_t cut = 0; cut < xml.size() - 1; cut += 97)
        cases.push_back({"XML cut at " + std::to_string(cut), std::vector<unsigned char>(xml.begin(), xml.begin() + cut)});
    // About seven cuts through the binary form, starting with the empty one.
    for (std::size_t cut = 0; cut < binary.size(); cut += binary.size() / 7)
        cases.push_back({"binary cut at " + std::to_string(cut), std::vector<unsigned char>(binary.begin(), binary.begin() + cut)});
    // Text that is not a list, a plist never closed, the bare binary header, and a date element.
    const char* notLists[] = {"hello", "<html><body/></html>", "<plist><dict><key>a</key><true/></dict>", "bplist00", "<plist><date>2020-01-01T00:00:00Z</date></plist>"};
    for (const char* text : notLists)
        cases.push_back({text, std::vector<unsigned char>(text, text + std::strlen(text))});
    // A fixed seed makes the random cases the same on every run.
    std::mt19937 random(20260101);
    for (int i = 0; i < 20; ++i) {
        std::vector<unsigned char> noise(1 + random() % 600);
        for (auto& byte : noise)
            byte = static_cast<unsigned char>(random());
        // Every even case starts with the eight-byte binary header, grown to at least 8 bytes so
        // copy_n fits, so half the noise takes the binary path.
        if (i % 2 == 0) {
            noise.resize(std::max<std::size_t>(noise.size(), 8));
            std::copy_n("bplist00", 8, noise.begin());
        }
        cases.push_back({"random " + std::to_string(i), noise});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "unset";
        Ref<Value> tree = readBytes(c.bytes, &error);
        EXPECT_FALSE(tree);
        // The parser says nothing about why; what we refuse ourselves says so.
        EXPECT_NE(error, "unset");
    }
}

namespace {

// `arrays` arrays, each holding the next, in XML.
std::string nestedXml(int arrays)
{
    std::string text = "<plist>";
    for (int i = 0; i < arrays; ++i)
        text += "<array>";
    for (int i = 0; i < arrays; ++i)
        text += "</array>";
    return text + "</plist>";
}

} // namespace

TEST(PropertyList, DeepNestingIsRefused)
{
    // The parser recurses per level, reading and freeing: 100,000 levels overflowed the stack of
    // a host's worker thread before the nesting was measured first.
    struct Case {
        std::string name;
        std::string bytes;
        bool read;
    };
    // One more than the maximum, because the outermost array is level 0, so levels 0 to
    // propertyListMaxDepth are all allowed.
    const int deepest = propertyListMaxDepth + 1; // arrays, the outermost at level 0
    const Case cases[] = {
        {"XML at the limit", nestedXml(deepest), true},
        {"XML one deeper", nestedXml(deepest + 1), false},
        {"XML 100,000 deep", nestedXml(100000), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Ref<Value> tree;
        // Parsing on a stack the size of a host worker's means recursion that is too deep crashes
        // here rather than passing on a larger main-thread stack.
        testfiles::onStackOf(testfiles::hostThreadStack, [&] { tree = Ref<Value>(createPropertyListFromBytes(c.bytes.data(), c.bytes.size(), &error)); });
        if (c.read) {
            ASSERT_TRUE(tree) << error;
            const Value* inner = tree.get();
            int levels = 1;
            // Follows first elements down to the innermost, empty array, counting each array on
            // the way.
            for (; as<Array>(inner)->size() > 0; ++levels)
                inner = as<Array>(inner)->at(0);
            EXPECT_EQ(levels, deepest);
        } else {
            EXPECT_FALSE(tree);
            EXPECT_EQ(error, "the property list nests deeper than 512 levels");
        }
    }
}

// 200,000 levels behind every construct that once hid nesting from a scan of the markup: each
// is refused or read, on a host's small worker thread, and what is read nests within the limit.
TEST(PropertyList, NestingBehindAnyConstructIsRefused)
{
    // Each trick is a prolog and a body, nested 200,000 arrays deep; each is wrapped in a plist
    // element and must be refused with some error.
    for (const auto& trick : testfiles::nestingTricks("array", 200000)) {
        SCOPED_TRACE(trick.name);
        const std::string text = trick.prolog + "<plist version=\"1.0\">" + trick.body + "</plist>";
        std::string error = "unset";
        Ref<Value> tree;
        testfiles::onStackOf(testfiles::hostThreadStack,
                             [&] { tree = Ref<Value>(createPropertyListFromBytes(text.data(), text.size(), &error)); });
        EXPECT_FALSE(tree);
        EXPECT_NE(error, "unset");
    }
}

// A list as another writer may write it: a single-quoted declaration and a long flat array. Such
// a list was refused where a scan could not tell how the two readers would take the quotes.
TEST(PropertyList, SingleQuotedDeclarationAndLongArrayAreRead)
{
    // 2,000 siblings in one array are a single level deep, so length alone must not trip the
    // nesting limit.
    std::string items;
    for (int i = 0; i < 2000; ++i)
        items += "<integer>" + std::to_string(i) + "</integer>";
    const std::string text = "<?xml version='1.0' encoding='UTF-8'?>\n<plist version=\"1.0\"><dict><key>name</key>"
                             "<string>x</string><key>items</key><array>" + items + "</array></dict></plist>\n";
    std::string error;
    Ref<Value> tree;
    testfiles::onStackOf(testfiles::hostThreadStack,
                         [&] { tree = Ref<Value>(createPropertyListFromBytes(text.data(), text.size(), &error)); });
    ASSERT_TRUE(tree) << error;
    const Value* array = as<Dictionary>(tree.get())->get("items");
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(as<Array>(array)->size(), 2000u);
}

// A list as other writers write it: each form of the small preset reads to the same tree.
TEST(PropertyList, XmlAsOtherWritersWriteItIsRead)
{
    const std::string doctype = "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
    // The eight base64 characters in the data element decode to 6 bytes, and the tabs and newlines
    // around them must be skipped.
    const std::string body = "<plist version=\"1.0\">\n<dict>\n\t<key>name</key>\n\t<string>Saidi</string>\n\t<key>vstdata</key>\n"
                             "\t<data>\n\tQ2NuSwAA\n\t</data>\n</dict>\n</plist>\n";
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    const std::string bom = "\xEF\xBB\xBF";
    auto withCrLf = [](std::string text) {
        // Inserts a CR before each LF, then steps past both, so the same LF is not found again.
        for (std::size_t at = 0; (at = text.find('\n', at)) != std::string::npos; at += 2)
            text.insert(at, 1, '\r');
        return text;
    };
    auto indented = [](std::string text, const std::string& indent) {
        // Steps past the inserted indent, so the search never rescans what it just put in.
        for (std::size_t at = 0; (at = text.find('\t', at)) != std::string::npos; at += indent.size())
            text.replace(at, 1, indent);
        return text;
    };
    struct Case {
        std::string name;
        std::string text;
    };
    const Case cases[] = {
        {"as written here", declaration + doctype + body},
        {"a single-quoted declaration", "<?xml version='1.0' encoding='UTF-8'?>\n" + doctype + body},
        {"no declaration, no DOCTYPE", body},
        {"two spaces to a level", declaration + indented(body, "  ")},
        {"all on one line", declaration + indented(body, "")},
        {"CR LF line ends", withCrLf(declaration + doctype + body)},
        {"a UTF-8 byte order mark", bom + declaration + doctype + body},
        {"a byte order mark, no declaration", bom + body},
        {"a byte order mark, CR LF and single quotes", bom + withCrLf("<?xml version='1.0' encoding='UTF-8'?>\n" + body)},
        {"a comment and blank lines first", "\n\n<!-- written by hand -->\n" + body},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error = "unset";
        Ref<Value> tree(createPropertyListFromBytes(c.text.data(), c.text.size(), &error));
        ASSERT_TRUE(tree) << error;
        const Dictionary* preset = as<Dictionary>(tree.get());
        ASSERT_NE(preset, nullptr);
        ASSERT_NE(as<String>(preset->get("name")), nullptr);
        EXPECT_EQ(as<String>(preset->get("name"))->utf8(), "Saidi");
        ASSERT_NE(as<Data>(preset->get("vstdata")), nullptr);
        // Every variant must give the same tree: the name and 6 bytes of data.
        EXPECT_EQ(as<Data>(preset->get("vstdata"))->size(), 6u);
    }
}

// Only XML is read: JSON, the old text form and anything else that is no XML are refused unread,
// and say so.
TEST(PropertyList, WhatIsNotXmlIsRefusedAsSuch)
{
    // These include blank text, a bare byte order mark, JSON, the old brace and parenthesis text
    // forms, UTF-16 text, and "bplis", which is shorter than the eight-byte binary header and so
    // counts as not XML.
    const std::string cases[] = {
        "",
        " \r\n\t",
        "\xEF\xBB\xBF",
        "{\"name\": \"Saidi\", \"version\": 1}",
        "{ name = Saidi; version = 1; }",
        "( 1, 2, ( 3 ) )",
        "<data>",  // no: starts as XML, but is cut short
        "plain text",
        std::string("\xFF\xFE<\0p\0l\0i\0s\0t\0>\0", 16),  // UTF-16
        "bplis",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(testing::PrintToString(text));
        std::string error = "unset";
        EXPECT_FALSE(Ref<Value>(createPropertyListFromBytes(text.data(), text.size(), &error)));
        // Only "<data>" is taken as XML, so it alone gets the message about ending early.
        EXPECT_EQ(error, text == "<data>" ? "the property list ends before </plist>" : "it is not XML");
    }
}

// Every binary list is refused before any reader sees it, at once, whatever it holds: as
// plistlib writes one, nested, referring back to itself, sharing objects, and each form that
// once took a host down through libplist's binary reader (all its memory, then a crash, or an
// abort).
TEST(PropertyList, EveryBinaryListIsRefusedUnread)
{
    std::vector<testfiles::BinaryForm> forms = testfiles::hostileBinaryForms();
    // Generated binary lists are added to the hostile ones: deep, self-referring, sharing one
    // object many times, and one with another version in its header.
    forms.push_back({"at the nesting limit", "", testfiles::nestedBinary(propertyListMaxDepth + 1)});
    forms.push_back({"100,000 deep", "", testfiles::nestedBinary(100000)});
    forms.push_back({"referring back to itself", "", testfiles::nestedBinary(3, 0)});
    forms.push_back({"sharing an object 10 times over", "", testfiles::nestedBinary(10, -1, true)});
    forms.push_back({"sharing an object 40 times over", "", testfiles::nestedBinary(40, -1, true)});
    // Keeps the rest of a small binary list but swaps its first eight bytes for another header.
    forms.push_back({"of another version", "", "bplist15" + testfiles::nestedBinary(2).substr(8)});
    for (const auto& form : forms) {
        SCOPED_TRACE(form.name);
        std::string error = "unset";
        Ref<Value> tree;
        const auto start = std::chrono::steady_clock::now();
        testfiles::onStackOf(testfiles::hostThreadStack,
                             [&] { tree = Ref<Value>(createPropertyListFromBytes(form.bytes.data(), form.bytes.size(), &error)); });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_FALSE(tree);
        EXPECT_EQ(error, binaryRefusal);
        // Under a second for each: the refusal must come from the header, before the content is
        // walked.
        EXPECT_LT(seconds, 1.0);
    }
}

// When the machine cannot give the reader its thread (here: no address space left for its stack),
// the list is not read and the reason is the machine's, not the file's.
TEST(PropertyList, NoThreadToReadOnIsTheMachinesWant)
{
    // 1,000,000 levels could nest in this text: a stack of 129 MiB, where 32 MiB are left.
    const std::string text = "<plist>" + testfiles::repeated("<true/>", 1000000) + "</plist>";
    // The block runs in a child process, so shrinking its address space to 32 MiB cannot touch
    // other tests; it prints the error in brackets to stderr and exits 0 only if no tree came
    // back.
    EXPECT_EXIT(
        {
            testfiles::leaveAddressSpace(std::size_t(32) << 20);
            std::string error;
            Ref<Value> tree(createPropertyListFromBytes(text.data(), text.size(), &error));
            std::fprintf(stderr, "[%s]\n", error.c_str());
            std::exit(tree ? 1 : 0);
        },
        testing::ExitedWithCode(0),
        testing::HasSubstr("[no thread could be started to read it, for want of memory or threads on this machine]"));
}

TEST(PropertyList, WhatAListCannotHoldIsNotWritten)
{
    Ref<Dictionary> tree(Dictionary::create());
    put(tree.get(), "fine", String::create("x", Encoding::Utf8));
    EXPECT_TRUE(Ref<Data>(createXmlFromPropertyList(tree.get())));
    // A URL has no property-list form, so the whole tree is not written.
    put(tree.get(), "url", Url::createWithPath("/tmp", true));
    EXPECT_FALSE(Ref<Data>(createXmlFromPropertyList(tree.get())));
    const char16_t withZero[] = {u'a', 0, u'b'};
    Ref<Array> array(Array::create());
    // A string with a zero unit cannot be put in XML, so nothing is written.
    add(array.get(), String::createWithUnits(withZero, 3));
    EXPECT_FALSE(Ref<Data>(createXmlFromPropertyList(array.get())));
    EXPECT_EQ(createXmlFromPropertyList(nullptr), nullptr);
}

TEST(PropertyList, RealsIgnoreACommaDecimalLocale)
{
    testfiles::TempFolder temp;
    const std::string locales = temp.file("locales");
    std::filesystem::create_directories(locales);
    int status = 0;
    // Builds a de_DE locale in the temp folder, so the test does not depend on locales installed
    // on the machine.
    const std::string output = testfiles::runCommand("localedef -i de_DE -f UTF-8 " + testfiles::shellQuoted(locales + "/de_DE.UTF-8") + " 2>&1", status);
    ASSERT_EQ(status, 0) << output;
    const char* oldPath = std::getenv("LOCPATH");
    const std::string savedPath = oldPath != nullptr ? oldPath : "";
    setenv("LOCPATH", locales.c_str(), 1);
    ASSERT_NE(setlocale(LC_NUMERIC, "de_DE.UTF-8"), nullptr);
    char printed[16];
    // Proves the locale took effect: printf now writes "1,5".
    std::snprintf(printed, sizeof printed, "%.1f", 1.5);
    EXPECT_STREQ(printed, "1,5");

    const std::string text = "<plist version=\"1.0\"><array><real>1.5</real></array></plist>";
    Ref<Value> tree(createPropertyListFromBytes(text.data(), text.size(), nullptr));
    Ref<Array> written(Array::create());
    add(written.get(), Number::createFloat64(2.25));
    Ref<Data> xml(createXmlFromPropertyList(written.get()));

    // The locale and LOCPATH are restored before any assertion on the results, because a failing
    // ASSERT returns early and would leave the comma locale set for later tests.
    setlocale(LC_NUMERIC, "C");
    if (oldPath != nullptr)
        setenv("LOCPATH", savedPath.c_str(), 1);
    else
        unsetenv("LOCPATH");

    const Array* array = as<Array>(tree.get());
    ASSERT_NE(array, nullptr);
    double value = 0.0;
    ASSERT_TRUE(as<Number>(array->at(0))->getFloat64(&value));
    EXPECT_EQ(value, 1.5);
    ASSERT_TRUE(xml);
    const std::string xmlText(xml->vector().begin(), xml->vector().end());
    // The real must be written with a point even though it was written under the comma locale.
    EXPECT_NE(xmlText.find("<real>2.25"), std::string::npos) << xmlText;
}

TEST(PropertyList, ValuesOutliveTheCopyThatMadeThem)
{
    // RTLD_LOCAL keeps the probe's symbols out of the global scope, so its copy of the library
    // stays separate from ours.
    void* module = dlopen(CF_PROBE_MODULE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    auto* make = reinterpret_cast<Dictionary* (*)()>(dlsym(module, "cfProbeMakeDictionary"));
    ASSERT_NE(make, nullptr);
    Ref<Dictionary> dictionary(make());
    // The probe's copy of the library is its own: our functions are not its functions.
    EXPECT_EQ(dlsym(module, "_ZN8platform2cf5Value7releaseEv"), nullptr);
    dlclose(module);
    // RTLD_NOLOAD gives null only when the module is no longer loaded, so the probe's code is
    // really gone before its values are used.
    ASSERT_EQ(dlopen(CF_PROBE_MODULE, RTLD_NOW | RTLD_NOLOAD), nullptr) << "the probe stayed loaded";

    ASSERT_TRUE(dictionary);
    EXPECT_EQ(dictionary->size(), 5u);
    const String* name = as<String>(dictionary->get("name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->utf8(), "Made by the probe");
    Ref<Dictionary> ours(Dictionary::create());
    ours->set("name", name);
    // 3: the probe's dictionary, the probe's array, and ours.
    EXPECT_EQ(name->retainCount(), 3);  // the probe's dictionary, its array and ours
    Ref<Data> xml(createXmlFromPropertyList(dictionary.get()));
    EXPECT_TRUE(xml);
    // Releasing runs our code over memory the probe allocated; the sanitizers check the rest.
    dictionary = Ref<Dictionary>();
    EXPECT_EQ(name->retainCount(), 1);
}
