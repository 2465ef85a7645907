/*
 * Turns a view description into a tree of nodes placed in the parser's own arena, then hands out
 * its top-level groups in order. Parse scans the text with ParseList, which recurses for bracketed
 * groups and calls ParseNumber and ParseQuoted. It then checks the shape (a marker, a creator and
 * one group made only of groups) and runs Evaluate to turn resource-function calls into strings.
 * Only after that does it set the creator, the groups and the cursor. Views then take groups one
 * by one through NextGroup or NextGroupStartingWith. Errors while parsing throw CDAEError, which
 * Parse turns into false, while the cursor functions throw to their caller.
 */
#include "CDescriptionParser.h"

#include "DAEError.h"
#include "PluginResourceFile.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {

constexpr int kMaxNesting = 32; // groups inside groups; deeper text is no description

bool IsSeparator(char c)
{
    // Commas count as separators, so "1, 2" and "1 2" give the same list.
    return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ',';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Most failures throw CheckFailed; a full arena throws NullOrZero.
[[noreturn]] void Fail(int32_t code = DAEErr::CheckFailed)
{
    throw CDAEError(code);
}

} // namespace

bool CDescriptionParser::Parse(const char* text, size_t length)
{
    // Resetting first means a failed parse leaves no groups, so NextGroup then throws; the arena
    // is reused, overwriting the previous tree.
    used_ = 0;
    creator_ = nullptr;
    groups_ = nullptr;
    cursor_ = nullptr;
    if (!text)
        return false;
    try {
        const char* p = text;
        // The top level has no terminator: it reads to the end, and a stray ')' there fails as an
        // unknown character.
        SDescriptionNode* list = ParseList(p, text + length, 0);
        const SDescriptionNode* marker = list;
        const SDescriptionNode* creator = marker && marker->kind == SDescriptionNode::kMarker ? marker->next : nullptr;
        SDescriptionNode* outer = creator && creator->kind == SDescriptionNode::kCreator ? creator->next : nullptr;
        // An empty outer group, anything after it, or a non-group member makes the text no
        // description.
        if (!outer || outer->kind != SDescriptionNode::kGroup || outer->next || !outer->group)
            return false;
        for (const SDescriptionNode* g = outer->group; g; g = g->next)
            if (g->kind != SDescriptionNode::kGroup)
                return false;
        // Evaluated before the results are stored, so a failing resource call leaves the parser as
        // empty as a syntax error does.
        Evaluate(outer->group);
        creator_ = creator->creator;
        groups_ = outer->group;
        cursor_ = groups_;
        return true;
    } catch (const CDAEError&) {
        return false;
    }
}

const SDescriptionNode* CDescriptionParser::NextGroup()
{
    // Asking for more groups than the description has throws NullOrZero.
    if (!cursor_)
        throw CDAEError(DAEErr::NullOrZero);
    const SDescriptionNode* group = cursor_;
    cursor_ = cursor_->next;
    return group;
}

const SDescriptionNode* CDescriptionParser::NextGroupStartingWith(int16_t kind)
{
    // The cursor has already moved on when an empty group or one starting with another kind throws
    // CheckFailed.
    const SDescriptionNode* node = NextGroup()->group;
    if (!node || node->kind != kind)
        throw CDAEError(DAEErr::CheckFailed);
    return node;
}

SDescriptionNode* CDescriptionParser::NewNode(int16_t kind)
{
    // Rounds up to the node's alignment (with alignment 8, used_ 13 gives 16); nodes are
    // placement-constructed and never destroyed, and the next Parse reuses the space.
    const size_t start = (used_ + alignof(SDescriptionNode) - 1) & ~(alignof(SDescriptionNode) - 1);
    if (start + sizeof(SDescriptionNode) > kArenaSize)
        Fail(DAEErr::NullOrZero);
    auto* node = new (arena_ + start) SDescriptionNode;
    used_ = start + sizeof(SDescriptionNode);
    node->next = nullptr;
    node->kind = kind;
    node->group = nullptr;
    return node;
}

const unsigned char* CDescriptionParser::StoreString(const unsigned char* text, size_t length)
{
    // Strings start at even offsets as a length byte followed by the bytes, with no terminator:
    // used_ 7 and 5 characters store at 8 and leave used_ at 14.
    const size_t start = (used_ + 1) & ~size_t(1);
    if (length > kMaxStringLength || start + 1 + length > kArenaSize)
        Fail();
    unsigned char* stored = arena_ + start;
    stored[0] = static_cast<unsigned char>(length);
    std::memcpy(stored + 1, text, length);
    used_ = start + 1 + length;
    return stored;
}

SDescriptionNode* CDescriptionParser::ParseList(const char*& p, const char* end, char terminator)
{
    // The nesting depth is the parser's own: a bundle that may be unloaded keeps nothing in
    // thread-local storage (the loader's per-thread slot tables outlive the bundle).
    struct DepthGuard {
        explicit DepthGuard(int& depth) : depth_(depth)
        {
            // A throwing constructor gets no destructor call, so the guard undoes its own
            // increment; otherwise unwinding through each ~DepthGuard brings depth_ back to zero
            // after any failure.
            if (++depth_ > kMaxNesting) {
                --depth_;
                Fail();
            }
        }
        ~DepthGuard() { --depth_; }
        int& depth_;
    } guard(depth_);

    SDescriptionNode* first = nullptr;
    // tail points at the link still to be filled, so nodes are appended in text order without
    // walking the list.
    SDescriptionNode** tail = &first;
    for (;;) {
        while (p < end && IsSeparator(*p))
            ++p;
        if (p == end) {
            if (terminator)
                Fail(); // an unclosed group
            return first;
        }
        const char c = *p;
        // Only the matching closer ends a group; "(1]" fails at ']' as an unknown character.
        if (terminator && c == terminator) {
            ++p;
            return first;
        }
        SDescriptionNode* node;
        if (c == '!') {
            node = NewNode(SDescriptionNode::kMarker);
            ++p;
        } else if (std::isalpha(static_cast<unsigned char>(c))) {
            const char* start = p;
            // A word runs over letters and digits, so "plate2" is looked up as one word.
            while (p < end && std::isalnum(static_cast<unsigned char>(*p)))
                ++p;
            const SKeywordEntry* entry = FindKeyword(start, int32_t(p - start));
            if (!entry)
                Fail(); // a word not in the table ends the parse
            node = NewNode(entry->kind);
            if (entry->kind == kKeywordViewType)
                node->creator = entry->creator;
            else
                node->value = entry->value;
        } else if (IsDigit(c) || c == '-' || c == '.') {
            // "-" and "." also start numbers: ".5" gives the float 0.5.
            node = ParseNumber(p, end);
        } else if (c == '\'' || c == '"') {
            node = ParseQuoted(p, end, c);
        } else if (c == '(' || c == '[') {
            ++p;
            SDescriptionNode* inner = ParseList(p, end, c == '(' ? ')' : ']');
            node = NewNode(SDescriptionNode::kGroup);
            node->group = inner;
        } else {
            Fail(); // any other character ends the parse short of its terminator
        }
        *tail = node;
        tail = &node->next;
    }
}

SDescriptionNode* CDescriptionParser::ParseNumber(const char*& p, const char* end)
{
    bool negative = false;
    // Separators may follow the minus sign, so "- 3" is -3, while "-x" fails.
    if (*p == '-') {
        negative = true;
        ++p;
        while (p < end && IsSeparator(*p))
            ++p;
        if (p == end || !(IsDigit(*p) || *p == '.'))
            Fail();
    }
    uint32_t whole = 0; // wraps like the host's 32-bit arithmetic
    double wholeValue = 0;
    // Only lowercase "0x" starts hex: "0X1F" reads 0 and then the word "X1F". Hex beyond 8 digits
    // keeps the low 32 bits, and "0x" alone is 0.
    if (end - p >= 2 && p[0] == '0' && p[1] == 'x') {
        p += 2;
        for (int d; p < end && (d = HexDigit(*p)) >= 0; ++p)
            whole = whole * 16 + uint32_t(d);
        SDescriptionNode* node = NewNode(SDescriptionNode::kInteger);
        node->value = int32_t(negative ? 0u - whole : whole);
        return node;
    }
    // The integer wraps modulo 2^32 (4294967297 gives 1), while wholeValue keeps the exact digits
    // for a float.
    for (; p < end && IsDigit(*p); ++p) {
        whole = whole * 10 + uint32_t(*p - '0');
        wholeValue = wholeValue * 10 + (*p - '0');
    }
    // "3." gives the float 3.0 and "-.25" gives -0.25.
    if (p < end && *p == '.') {
        ++p;
        double fraction = 0, scale = 0.1;
        for (; p < end && IsDigit(*p); ++p, scale *= 0.1)
            fraction += (*p - '0') * scale;
        SDescriptionNode* node = NewNode(SDescriptionNode::kFloat);
        const double value = wholeValue + fraction;
        node->number = float(negative ? -value : value);
        return node;
    }
    SDescriptionNode* node = NewNode(SDescriptionNode::kInteger);
    node->value = int32_t(negative ? 0u - whole : whole);
    return node;
}

SDescriptionNode* CDescriptionParser::ParseQuoted(const char*& p, const char* end, char quote)
{
    ++p;
    unsigned char text[kMaxStringLength];
    size_t length = 0;
    // Single quotes hold at most 4 characters, double quotes up to kMaxStringLength.
    const size_t room = quote == '\'' ? 4 : kMaxStringLength;
    for (;;) {
        if (p == end)
            Fail(); // no closing quote
        char c = *p++;
        if (c == quote)
            break;
        if (c == 0)
            Fail();
        if (c == '\\') {
            if (p == end)
                Fail();
            // Only these escapes are accepted, so a double quote can't appear inside a
            // double-quoted string; an escaped single quote is read because the closing-quote test
            // sees the backslash first.
            switch (*p++) {
            case '\'': c = '\''; break;
            case '\\': c = '\\'; break;
            case 'a': c = 7; break;
            case 'b': c = 8; break;
            case 'f': c = 12; break;
            case 'n': c = 10; break;
            case 'r': c = 13; break;
            case 't': c = 9; break;
            case 'v': c = 11; break;
            default: Fail();
            }
        }
        if (length >= room)
            Fail(); // a fifth character of a literal, an over-long string
        text[length++] = static_cast<unsigned char>(c);
    }
    if (quote == '"') {
        const unsigned char* stored = StoreString(text, length);
        SDescriptionNode* node = NewNode(SDescriptionNode::kString);
        node->string = stored;
        return node;
    }
    SDescriptionNode* node;
    switch (length) {
    case 0:
        node = NewNode(SDescriptionNode::kCharacter);
        node->value = 0;
        return node;
    case 1:
        node = NewNode(SDescriptionNode::kCharacter);
        node->value = text[0];
        return node;
    case 4:
        node = NewNode(SDescriptionNode::kCode);
        // The first character goes in the high byte, so a code reads in the same order as its
        // text.
        node->value = int32_t((uint32_t(text[0]) << 24) | (uint32_t(text[1]) << 16) | (uint32_t(text[2]) << 8) | text[3]);
        return node;
    default:
        Fail(); // 2 or 3 characters
    }
}

// Walks the whole tree and replaces each resource-function node in place with a string node; only
// the string lookup also consumes the node after it.
void CDescriptionParser::Evaluate(SDescriptionNode* list)
{
    for (SDescriptionNode* node = list; node; node = node->next) {
        if (node->kind == SDescriptionNode::kGroup) {
            Evaluate(node->group);
            continue;
        }
        if (node->kind != SDescriptionNode::kResourceFunction)
            continue;
        std::string result;
        switch (node->value) {
        case kShortVersionFunction:
        case kLongVersionFunction: {
            CPluginResourceScope scope;
            result = ReadVersionString(1, node->value == kLongVersionFunction);
            break;
        }
        case kGetStringFunction: {
            SDescriptionNode* arguments = node->next;
            if (!arguments)
                Fail(DAEErr::NullOrZero);
            if (arguments->kind != SDescriptionNode::kGroup)
                Fail();
            const SDescriptionNode* listId = arguments->group;
            const SDescriptionNode* index = listId ? listId->next : nullptr;
            if (!listId || !index)
                Fail(DAEErr::NullOrZero);
            if (listId->kind != SDescriptionNode::kInteger || index->kind != SDescriptionNode::kInteger)
                Fail();
            CPluginResourceScope scope;
            result = ReadIndexedString(int16_t(listId->value), index->value);
            // A function node, the group (128 3) and a node X become the string node followed
            // directly by X.
            node->next = arguments->next; // the arguments are used up
            break;
        }
        default: // getList and anything else
            Fail();
        }
        // An over-long result fails the whole parse.
        if (result.size() > size_t(kMaxResultLength))
            Fail();
        node->string = StoreString(reinterpret_cast<const unsigned char*>(result.data()), result.size());
        node->kind = SDescriptionNode::kString;
    }
}
