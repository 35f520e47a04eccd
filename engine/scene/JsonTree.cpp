/*
 * Parses JSON text into a tree of small tagged nodes held in the document's arena, and reads that
 * tree or converts it back. JsonDocument::parse stores the text first, because keys and strings
 * without escapes are views into it, then runs JsonParser over it. On text it does not handle the
 * parser throws GiveUp; parse then empties the arena, has parseJsonText read the same text and
 * copies the result into nodes with convert. Nodes own nothing, so they and the views taken from
 * them are valid only while the document lives.
 */
#include "engine/scene/JsonTree.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/scene/JsonText.h"

namespace ih {

namespace {
// The fast parser gives up and leaves the text to nlohmann's.
struct GiveUp {};
}  // namespace

// The kind picks the union member to read. Booleans, strings and null give 0 rather than an error,
// so a caller that must tell them from a real 0 checks isNumber() first.
float JsonNode::asFloat() const {
    switch (kind_) {
        case Kind::Integer: return static_cast<float>(value_.i);
        case Kind::Unsigned: return static_cast<float>(value_.u);
        case Kind::Float: return static_cast<float>(value_.f);
        default: return 0.f;
    }
}

std::span<const JsonNode> JsonNode::items() const {
    if (kind_ != Kind::Array) return {};
    return {value_.a, size_};
}

std::span<const JsonMember> JsonNode::members() const {
    if (kind_ != Kind::Object) return {};
    return {value_.m, size_};
}

// The result points into the arena. A member whose value is null is found and returned as a Null
// node; nullptr means a missing key or a node that is not an object.
const JsonNode* JsonNode::find(std::string_view key) const {
    if (kind_ != Kind::Object) return nullptr;
    // Members are sorted; a node holds a dozen at most, where a scan beats a search.
    for (uint32_t k = 0; k < size_; ++k)
        if (value_.m[k].key == key) return &value_.m[k].value;
    return nullptr;
}

nlohmann::json JsonNode::toJson() const {
    switch (kind_) {
        case Kind::Null: return nullptr;
        case Kind::Bool: return value_.b;
        case Kind::Integer: return static_cast<nlohmann::json::number_integer_t>(value_.i);
        case Kind::Unsigned: return static_cast<nlohmann::json::number_unsigned_t>(value_.u);
        case Kind::Float: return static_cast<nlohmann::json::number_float_t>(value_.f);
        case Kind::String: return std::string(value_.s, size_);
        case Kind::Array: {
            nlohmann::json out = nlohmann::json::array();
            auto& list = out.get_ref<nlohmann::json::array_t&>();
            list.reserve(size_);
            for (const JsonNode& item : items()) list.push_back(item.toJson());
            return out;
        }
        case Kind::Object: {
            nlohmann::json out = nlohmann::json::object();
            auto& map = out.get_ref<nlohmann::json::object_t&>();
            // Members are already in key order, so the end is the right hint for each insertion
            // and the map fills without searching.
            for (const JsonMember& m : members())
                map.emplace_hint(map.end(), std::string(m.key), m.value.toJson());
            return out;
        }
    }
    return nullptr;
}

// A bump allocator: it hands out the next bytes of the newest block, and nothing is freed singly.
// Rounding up to 16 keeps the next piece aligned for nodes after a string of odd length: 5 bytes
// take 16, 17 take 32.
void* JsonDocument::allocate(size_t bytes) {
    bytes = (bytes + 15) & ~size_t{15};
    if (bytes > left_) {
        // The rest of the old block is left unused. A request above 256 KiB gets a block of its
        // own size. Old blocks stay in blocks_, so pointers into them still hold.
        const size_t size = std::max<size_t>(bytes, 256u << 10);
        blocks_.push_back(std::make_unique<char[]>(size));
        free_ = blocks_.back().get();
        left_ = size;
    }
    void* out = free_;
    free_ += bytes;
    left_ -= bytes;
    return out;
}

// No terminating zero is added to the copy, so the length must travel with the pointer, as size_
// or in a string_view.
const char* JsonDocument::keep(std::string_view s) {
    if (s.empty()) return "";
    char* out = static_cast<char*>(allocate(s.size()));
    std::memcpy(out, s.data(), s.size());
    return out;
}

// What nlohmann parsed, in the document's own nodes: the slow path for unusual files.
JsonNode JsonDocument::convert(const nlohmann::json& j) {
    JsonNode n;
    switch (j.type()) {
        case nlohmann::json::value_t::boolean:
            n.kind_ = JsonNode::Kind::Bool;
            n.value_.b = j.get<bool>();
            break;
        case nlohmann::json::value_t::number_integer:
            n.kind_ = JsonNode::Kind::Integer;
            n.value_.i = j.get<int64_t>();
            break;
        case nlohmann::json::value_t::number_unsigned:
            n.kind_ = JsonNode::Kind::Unsigned;
            n.value_.u = j.get<uint64_t>();
            break;
        case nlohmann::json::value_t::number_float:
            n.kind_ = JsonNode::Kind::Float;
            n.value_.f = j.get<double>();
            break;
        case nlohmann::json::value_t::string: {
            const auto& s = j.get_ref<const std::string&>();
            n.kind_ = JsonNode::Kind::String;
            // nlohmann's tree is a temporary in parse, so its strings must be copied, not viewed.
            n.value_.s = keep(s);
            n.size_ = static_cast<uint32_t>(s.size());
            break;
        }
        case nlohmann::json::value_t::array: {
            // Space for the items is taken before the children are converted. Their allocations
            // may add blocks, but growing blocks_ moves only the owning pointers, so `items` stays
            // valid.
            auto* items = static_cast<JsonNode*>(allocate(sizeof(JsonNode) * j.size()));
            size_t k = 0;
            for (const auto& item : j) new (&items[k++]) JsonNode(convert(item));
            n.kind_ = JsonNode::Kind::Array;
            n.value_.a = items;
            n.size_ = static_cast<uint32_t>(j.size());
            break;
        }
        case nlohmann::json::value_t::object: {
            auto* members = static_cast<JsonMember*>(allocate(sizeof(JsonMember) * j.size()));
            size_t k = 0;
            // nlohmann's default object is a std::map, so this order is already sorted with no
            // repeated key, as the hint in toJson expects.
            for (auto it = j.begin(); it != j.end(); ++it) {
                const char* key = keep(it.key());
                new (&members[k++])
                    JsonMember{std::string_view(key, it.key().size()), convert(it.value())};
            }
            n.kind_ = JsonNode::Kind::Object;
            n.value_.m = members;
            n.size_ = static_cast<uint32_t>(j.size());
            break;
        }
        default: break;  // null, and the binary and discarded kinds no text parse makes
    }
    return n;
}

// Recursive descent over exactly the grammar nlohmann accepts, minus what it gives up
// on. Depth is bounded by the caller's nesting check, so recursion is safe.
struct JsonParser {
    JsonDocument& doc;
    const char* p;
    const char* end;
    std::vector<JsonNode> items;      // open arrays' items, innermost last
    std::vector<JsonMember> members;  // open objects' members, innermost last
    std::string unescaped;
    int depthLeft;  // the nesting check bounds it already; this keeps the stack safe alone

    void space() {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    }
    char peek() const {
        if (p >= end) throw GiveUp{};
        return *p;
    }

    // Starts on the opening quote and ends just past the closing one. A string without escapes is
    // returned as a view into the text, with no copy.
    std::string_view string() {
        ++p;  // the opening quote
        const char* start = p;
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                std::string_view out(start, static_cast<size_t>(p - start));
                ++p;
                return out;
            }
            if (c == '\\') break;
            if (c < 0x20 || c >= 0x80) throw GiveUp{};
            ++p;
        }
        // At the first backslash the plain part so far is copied, and the rest is decoded after
        // it. For ab\tc, `unescaped` starts as ab, then gains a tab and c.
        unescaped.assign(start, p);
        while (p < end) {
            const auto c = static_cast<unsigned char>(*p);
            if (c == '"') {
                ++p;
                return {doc.keep(unescaped), unescaped.size()};
            }
            if (c < 0x20 || c >= 0x80) throw GiveUp{};
            if (c != '\\') {
                unescaped.push_back(static_cast<char>(c));
                ++p;
                continue;
            }
            if (++p >= end) throw GiveUp{};
            switch (*p) {
                case '"': unescaped.push_back('"'); break;
                case '\\': unescaped.push_back('\\'); break;
                case '/': unescaped.push_back('/'); break;
                case 'b': unescaped.push_back('\b'); break;
                case 'f': unescaped.push_back('\f'); break;
                case 'n': unescaped.push_back('\n'); break;
                case 'r': unescaped.push_back('\r'); break;
                case 't': unescaped.push_back('\t'); break;
                default: throw GiveUp{};  // \u, and what no parser accepts
            }
            ++p;
        }
        throw GiveUp{};
    }

    static bool digit(char c) { return c >= '0' && c <= '9'; }

    // A float as nlohmann reads it (strtod, correctly rounded), or a give-up where
    // nlohmann would refuse it (infinite) or where its reading is left to it.
    static double readReal(const char* start, const char* stop) {
        double v = 0;
#if defined(__cpp_lib_to_chars) && !defined(IH_JSON_STRTOD)  // the macro tries the other path
        const auto r = std::from_chars(start, stop, v);
        // Out of range, too small included: nlohmann's strtod decides.
        if (r.ec != std::errc() || r.ptr != stop) throw GiveUp{};
#else
        // The browser's library has no floating from_chars. strtod wants a terminated
        // token and reads a ',' decimal point in some locales: nlohmann decides then.
        char token[64];
        const auto size = static_cast<size_t>(stop - start);
        if (size >= sizeof token || *std::localeconv()->decimal_point != '.') throw GiveUp{};
        std::memcpy(token, start, size);
        token[size] = '\0';
        char* end = nullptr;
        v = std::strtod(token, &end);
        if (end != token + size) throw GiveUp{};
#endif
        if (!std::isfinite(v)) throw GiveUp{};
        return v;
    }

    // The grammar is walked by hand first because from_chars and strtod would also take forms JSON
    // forbids, such as 1. or -inf.
    JsonNode number() {
        const char* start = p;
        if (*p == '-') ++p;
        // A leading zero stands alone: in 012 the token ends after 0, and the 1 left over makes
        // the caller give up.
        if (p < end && *p == '0') ++p;
        else if (p < end && *p >= '1' && *p <= '9')
            while (p < end && digit(*p)) ++p;
        else throw GiveUp{};
        bool real = false;
        if (p < end && *p == '.') {
            ++p;
            if (p >= end || !digit(*p)) throw GiveUp{};
            while (p < end && digit(*p)) ++p;
            real = true;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p >= end || !digit(*p)) throw GiveUp{};
            while (p < end && digit(*p)) ++p;
            real = true;
        }
        JsonNode n;
        std::from_chars_result r{};
        if (real) {
            n.kind_ = JsonNode::Kind::Float;
            n.value_.f = readReal(start, p);
            return n;
        } else if (*start == '-') {
            n.kind_ = JsonNode::Kind::Integer;
            r = std::from_chars(start, p, n.value_.i);
        } else {
            n.kind_ = JsonNode::Kind::Unsigned;
            r = std::from_chars(start, p, n.value_.u);
        }
        // Out of range: nlohmann reads a long integer as a float, and refuses an
        // infinite one; its own parse decides.
        if (r.ec != std::errc() || r.ptr != p) throw GiveUp{};
        return n;
    }

    void word(const char* w, size_t n) {
        // The length test comes first so memcmp cannot read past the end. What follows the word is
        // not checked here: in truex the caller meets x where it wants a comma, a closing bracket
        // or the end, and gives up.
        if (static_cast<size_t>(end - p) < n || std::memcmp(p, w, n) != 0) throw GiveUp{};
        p += n;
    }

    JsonNode value() {
        space();
        JsonNode n;
        switch (peek()) {
            case '{': return object();
            case '[': return array();
            case '"': {
                const std::string_view s = string();
                n.kind_ = JsonNode::Kind::String;
                n.value_.s = s.data();
                n.size_ = static_cast<uint32_t>(s.size());
                return n;
            }
            case 't':
                word("true", 4);
                n.kind_ = JsonNode::Kind::Bool;
                n.value_.b = true;
                return n;
            case 'f':
                word("false", 5);
                n.kind_ = JsonNode::Kind::Bool;
                n.value_.b = false;
                return n;
            case 'n': word("null", 4); return n;
            default:
                if (*p == '-' || digit(*p)) return number();
                throw GiveUp{};
        }
    }

    JsonNode array() {
        // Takes one level on entry and gives it back before returning. With a limit of 2, the
        // third nested bracket brings it to -1. A GiveUp skips the giving back, which does no harm
        // because the parser is then dropped.
        if (--depthLeft < 0) throw GiveUp{};
        ++p;
        // Open arrays share `items` as a stack, and `first` marks where this one begins. For
        // [1,[2,3]] the inner array starts at 1, copies its two items to the arena and shrinks the
        // stack back to 1; the outer then pushes the inner node as its second item.
        const size_t first = items.size();
        space();
        if (peek() == ']') {
            ++p;
        } else {
            for (;;) {
                JsonNode item = value();
                items.push_back(item);
                space();
                const char c = peek();
                ++p;
                if (c == ']') break;
                if (c != ',') throw GiveUp{};
            }
        }
        const size_t count = items.size() - first;
        JsonNode n;
        n.kind_ = JsonNode::Kind::Array;
        n.size_ = static_cast<uint32_t>(count);
        // Copied only once the array is complete, so its items lie side by side, as items() needs,
        // even when nested values allocated in between.
        auto* out = static_cast<JsonNode*>(doc.allocate(sizeof(JsonNode) * count));
        std::uninitialized_copy(items.begin() + static_cast<std::ptrdiff_t>(first), items.end(),
                                out);
        n.value_.a = out;
        items.resize(first);
        ++depthLeft;
        return n;
    }

    JsonNode object() {
        if (--depthLeft < 0) throw GiveUp{};
        ++p;
        const size_t first = members.size();
        space();
        if (peek() == '}') {
            ++p;
        } else {
            for (;;) {
                space();
                if (peek() != '"') throw GiveUp{};
                const std::string_view key = string();
                space();
                if (peek() != ':') throw GiveUp{};
                ++p;
                // The key is a view into the text or the arena, not into `unescaped`, so parsing
                // the value cannot change it.
                JsonNode v = value();
                members.push_back({key, v});
                space();
                const char c = peek();
                ++p;
                if (c == '}') break;
                if (c != ',') throw GiveUp{};
            }
        }
        size_t count = members.size() - first;
        auto* out = static_cast<JsonMember*>(doc.allocate(sizeof(JsonMember) * count));
        std::uninitialized_copy(members.begin() + static_cast<std::ptrdiff_t>(first), members.end(),
                                out);
        members.resize(first);
        const auto byKey = [](const JsonMember& a, const JsonMember& b) { return a.key < b.key; };
        bool ordered = true;  // strictly increasing: sorted, and no key twice
        // With no member or one the loop does not run and `ordered` stays true. An equal pair
        // counts as out of order, so repeated keys take the sorting branch too.
        for (size_t k = 1; k < count && ordered; ++k) ordered = out[k - 1].key < out[k].key;
        if (!ordered) {
            // As a std::map fills: sorted by key, a repeated key keeping its last value.
            std::stable_sort(out, out + count, byKey);
            size_t kept = 0;
            for (size_t k = 0; k < count; ++k) {
                // The stable sort leaves equal keys in file order, so skipping each one followed
                // by its equal keeps the last. b:1, a:2, b:3 sorts to a:2, b:1, b:3 and ends as
                // a:2, b:3, with count 2.
                if (k + 1 < count && out[k + 1].key == out[k].key) continue;
                out[kept++] = out[k];
            }
            count = kept;
        }
        JsonNode n;
        n.kind_ = JsonNode::Kind::Object;
        n.size_ = static_cast<uint32_t>(count);
        n.value_.m = out;
        ++depthLeft;
        return n;
    }
};

std::unique_ptr<JsonDocument> JsonDocument::parse(std::string text, const std::string& label,
                                                  int maxDepth) {
    std::unique_ptr<JsonDocument> doc(new JsonDocument());
    // Moved before any view is taken: moving a short string can change where its characters lie,
    // and the nodes will point at them.
    doc->text_ = std::move(text);
    const std::string_view t = doc->text_;
    if (static_cast<uint64_t>(t.size()) < (uint64_t{1} << 32)) {  // sizes are 32 bits
        try {
            JsonParser parser{*doc, t.data(), t.data() + t.size(),  {},
                              {},   {},       std::max(maxDepth, 0)};
            parser.items.reserve(64);
            parser.members.reserve(64);
            // No separate nesting check: a file this parser reads whole nests no deeper
            // than `depthLeft` allows, and any other goes to parseJsonText, which checks
            // nesting before syntax as always.
            JsonNode root = parser.value();
            parser.space();
            // Text after the root value, as in {} x, is a GiveUp too, and so reaches nlohmann for
            // its error message.
            if (parser.p != parser.end) throw GiveUp{};
            doc->root_ = root;
            doc->fast_ = true;
            return doc;
        } catch (const GiveUp&) {
            // Nodes and strings built so far are abandoned, so convert starts with an empty arena;
            // root_ was not yet set, so it does not point into the dropped blocks. free_ and left_
            // must be reset with them, or allocate would hand out freed memory.
            doc->blocks_.clear();
            doc->free_ = nullptr;
            doc->left_ = 0;
        }
    }
    doc->root_ = doc->convert(parseJsonText(t, label, maxDepth));
    return doc;
}

}  // namespace ih
