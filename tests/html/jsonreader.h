// A small JSON reader for tests that look at what the page dump printed.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace json {

// Holds one parsed JSON value as a tree: kind says which field carries the content, and the others
// keep their defaults. tReader builds it by recursive descent over a single cursor, and a test
// then walks it with the two index operators and integer(). Lookups by key are forgiving and
// lookups by index are strict.
struct tValue {
    enum tKind { null, boolean, number, string, array, object } kind = null;
    bool flag = false;
    double value = 0;
    std::string text;
    std::vector<tValue> items;
    std::map<std::string, tValue> members;

    bool isNull() const { return kind == null; }
    // A missing key, or a value that is not an object, gives one shared null value, so a chain
    // such as doc["a"]["b"] ends in null instead of failing.
    const tValue& operator[](const std::string& key) const {
        static const tValue none;
        auto it = members.find(key);
        return it == members.end() ? none : it->second;
    }
    // Throws std::out_of_range when the index is past the end, or when the value is not an array
    // and so has no items.
    const tValue& operator[](size_t index) const { return items.at(index); }
    // Drops the fraction towards zero, so 2.9 gives 2; a value that is not a number gives 0.
    long long integer() const { return static_cast<long long>(value); }
};

// Parses text; ok is false (and the result null) when it is not one valid JSON value.
class tReader {
public:
    explicit tReader(const std::string& aText) : s(aText) {}

    tValue parse(bool& ok) {
        ok = true;
        tValue v = value(ok);
        space();
        // Text left after the value makes the whole input invalid: "1 2" stops at position 2 of 3.
        if (pos != s.size()) ok = false;
        if (!ok) return tValue{};
        return v;
    }

private:
    // Held by reference, so the text must outlive the reader.
    const std::string& s;
    size_t pos = 0;

    void space() {
        while (pos < s.size() && (s[pos] == ' ' || s[pos] == '\n' || s[pos] == '\r' || s[pos] == '\t')) ++pos;
    }
    // Skips white space first and keeps that progress even when c does not follow.
    bool eat(char c) {
        space();
        if (pos < s.size() && s[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool word(const char* w) {
        size_t n = std::char_traits<char>::length(w);
        // Near the end compare() sees fewer than n characters and reports a difference, so no
        // length check is needed.
        if (s.compare(pos, n, w) != 0) return false;
        pos += n;
        return true;
    }
    // Four hex digits reach at most 0xFFFF, so three bytes are enough. For example, 0xE9 becomes
    // C3 A9 and 0x20AC becomes E2 82 AC.
    static void utf8(std::string& out, uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    // Expects the opening quote to be consumed already, and consumes the closing one.
    std::string stringBody(bool& ok) {
        std::string out;
        for (;;) {
            if (pos >= s.size()) {
                ok = false;
                return out;
            }
            // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and fail the control
            // character test below.
            unsigned char c = static_cast<unsigned char>(s[pos++]);
            if (c == '"') return out;
            if (c < 0x20) {
                ok = false;
                return out;
            }
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (pos >= s.size()) {
                ok = false;
                return out;
            }
            char e = s[pos++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (pos + 4 > s.size()) {
                        ok = false;
                        return out;
                    }
                    uint32_t cp = static_cast<uint32_t>(std::stoul(s.substr(pos, 4), nullptr, 16));
                    pos += 4;
                    utf8(out, cp);
                    break;
                }
                default: ok = false; return out;
            }
        }
    }
    // Picks the kind from the first character after white space. On failure it may return a partly
    // filled value, which parse() discards.
    tValue value(bool& ok) {
        tValue v;
        space();
        if (pos >= s.size()) {
            ok = false;
            return v;
        }
        char c = s[pos];
        if (c == '{') {
            ++pos;
            v.kind = tValue::object;
            // Empty objects are handled here because the loop demands a member on every pass,
            // which also rejects a comma before the closing brace.
            if (eat('}')) return v;
            do {
                space();
                if (!eat('"')) {
                    ok = false;
                    return v;
                }
                std::string key = stringBody(ok);
                if (!ok || !eat(':')) {
                    ok = false;
                    return v;
                }
                // A repeated key overwrites the earlier value.
                v.members[key] = value(ok);
                if (!ok) return v;
            } while (eat(','));
            if (!eat('}')) ok = false;
        } else if (c == '[') {
            ++pos;
            v.kind = tValue::array;
            if (eat(']')) return v;
            do {
                // In "[1,]" the second call meets the bracket, finds no number characters and
                // clears ok.
                v.items.push_back(value(ok));
                if (!ok) return v;
            } while (eat(','));
            if (!eat(']')) ok = false;
        } else if (c == '"') {
            ++pos;
            v.kind = tValue::string;
            v.text = stringBody(ok);
        } else if (word("null")) {
        } else if (word("true")) {
            v.kind = tValue::boolean;
            v.flag = true;
        } else if (word("false")) {
            v.kind = tValue::boolean;
        } else {
            size_t start = pos;
            while (pos < s.size() && (std::string("+-.eE0123456789").find(s[pos]) != std::string::npos)) ++pos;
            if (pos == start) {
                ok = false;
                return v;
            }
            v.kind = tValue::number;
            v.value = std::stod(s.substr(start, pos - start));
        }
        return v;
    }
};

// The temporary reader lives until the call ends, and the result owns its data, so it doesn't
// depend on text afterwards.
inline tValue parse(const std::string& text, bool& ok) { return tReader(text).parse(ok); }

}  // namespace json
