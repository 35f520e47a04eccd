#pragma once
// A read-only JSON document for the scene loader: every value in one arena, strings
// pointing into the file's own text where they hold no escapes, object members kept
// in the order nlohmann::json would iterate them (sorted by key, the last of equal
// keys kept). Loading the largest scene spent most of its time allocating and freeing
// nlohmann's maps and strings for objects and components the loader reads once.
//
// Plain files (ASCII text, the escapes written by the authoring scripts) take the
// fast parser. Anything else — a syntax error, a \u escape, a byte above 0x7f, a
// number outside 64 bits — is parsed by nlohmann::json instead, so a broken file
// gets exactly the message it always got and an unusual one the same values.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace ih {

struct JsonMember;

class JsonNode {
public:
    enum class Kind : uint8_t { Null, Bool, Integer, Unsigned, Float, String, Array, Object };

    Kind kind() const { return kind_; }
    bool isNull() const { return kind_ == Kind::Null; }
    bool isBool() const { return kind_ == Kind::Bool; }
    bool isString() const { return kind_ == Kind::String; }
    bool isArray() const { return kind_ == Kind::Array; }
    bool isObject() const { return kind_ == Kind::Object; }
    bool isNumber() const {
        return kind_ == Kind::Integer || kind_ == Kind::Unsigned || kind_ == Kind::Float;
    }

    bool boolean() const { return value_.b; }
    /// The text of a string value (empty for any other kind).
    std::string_view text() const {
        return kind_ == Kind::String ? std::string_view(value_.s, size_) : std::string_view{};
    }
    /// A number as nlohmann's get<float>() gives it.
    float asFloat() const;

    /// Items of an array, members of an object; empty for any other kind.
    std::span<const JsonNode> items() const;
    std::span<const JsonMember> members() const;
    /// The member `key` of an object, or null.
    const JsonNode* find(std::string_view key) const;

    /// The same value as nlohmann::json: for field codecs and for messages that show it.
    nlohmann::json toJson() const;

private:
    friend class JsonDocument;
    friend struct JsonParser;
    Kind kind_ = Kind::Null;
    uint32_t size_ = 0;  // string bytes, array items, object members
    union {
        bool b;
        int64_t i;
        uint64_t u;
        double f;
        const char* s;
        const JsonNode* a;
        const JsonMember* m;
    } value_{};
};

struct JsonMember {
    std::string_view key;
    JsonNode value;
};

class JsonDocument {
public:
    /// Parses `text` (kept inside the document); a syntax error throws SceneError as
    /// parseJsonText does, with the same text.
    static std::unique_ptr<JsonDocument> parse(std::string text, const std::string& label,
                                               int maxDepth);
    const JsonNode& root() const { return root_; }
    /// Whether the fast parser read it (false: nlohmann's parse, converted).
    bool fast() const { return fast_; }

    JsonDocument(const JsonDocument&) = delete;
    JsonDocument& operator=(const JsonDocument&) = delete;

private:
    friend struct JsonParser;
    JsonDocument() = default;
    void* allocate(size_t bytes);
    const char* keep(std::string_view s);  // a copy in the arena
    JsonNode convert(const nlohmann::json& j);

    std::string text_;
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* free_ = nullptr;
    size_t left_ = 0;
    JsonNode root_;
    bool fast_ = false;
};

}  // namespace ih
