/*
 * Implements the ordered JSON value: scalar conversions, object members kept in insertion order
 * with linear key lookup, serialization, and a strict recursive-descent parser. jsonQuote checks
 * strings byte by byte against well-formed UTF-8 as they are written, so its output is valid text
 * whatever bytes a value holds. The parser builds objects through fromMembers, so a key repeated
 * in the input keeps its first position and takes its last value, the same rule set follows. All
 * parse state lives in a local Parser over the caller's text, and nesting is capped at 64 values
 * deep.
 */
#include "Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

// The cast truncates numbers, so 2.9 gives 2 and -2.9 gives -2. Strings go through strtoll, so
// "42abc" gives 42 and only text with no leading digits falls back. Null, arrays and objects
// always give the fallback.
long long Json::toInt(long long fallback) const
{
    switch (m_type) {
    case Type::Number:
        return (long long)m_number;
    case Type::Bool:
        return m_bool ? 1 : 0;
    case Type::String: {
        char *end = nullptr;
        const long long v = std::strtoll(m_string.c_str(), &end, 10);
        // end stays at the start only when strtoll read no digits, which is how an unparsable
        // string is told apart from a real 0.
        return end == m_string.c_str() ? fallback : v;
    }
    default:
        return fallback;
    }
}

std::string Json::text() const
{
    switch (m_type) {
    case Type::String:
        return m_string;
    case Type::Bool:
        return m_bool ? "true" : "false";
    // Numbers are rendered exactly as dump writes them, so 3.0 becomes "3" and 25.5 becomes
    // "25.5".
    case Type::Number: {
        std::string out;
        Json(*this).dumpTo(out);
        return out;
    }
    default:
        return {};
    }
}

Json &Json::set(const std::string &key, Json v)
{
    // Calling set on any non-object first replaces the whole value with an empty object, dropping
    // its earlier contents.
    if (m_type != Type::Object) {
        *this = object();
    }
    // Linear search: an existing key is overwritten in place and keeps its position, so only new
    // keys go to the end.
    for (auto &m : m_members) {
        if (m.first == key) {
            m.second = std::move(v);
            return *this;
        }
    }
    m_members.emplace_back(key, std::move(v));
    return *this;
}

Json Json::fromMembers(std::vector<Member> members)
{
    Json j = object();
    // place maps each key to its index in m_members. For [a:1, b:2, a:3] the second a finds index
    // 0 and overwrites it, giving {a:3, b:2} in one pass rather than a scan per member.
    std::unordered_map<std::string, size_t> place;
    place.reserve(members.size());
    for (auto &m : members) {
        const auto [it, fresh] = place.emplace(m.first, j.m_members.size());
        if (fresh)
            j.m_members.push_back(std::move(m));
        else
            j.m_members[it->second].second = std::move(m.second);
    }
    return j;
}

const Json *Json::find(const std::string &key) const
{
    // A non-object has no members, so every key misses. The returned pointer points into m_members
    // and lasts only until that vector is next changed.
    if (m_type != Type::Object)
        return nullptr;
    for (const auto &m : m_members)
        if (m.first == key)
            return &m.second;
    return nullptr;
}

const Json &Json::operator[](const std::string &key) const
{
    // A missing key yields one shared static null, so chained lookups such as j["a"]["b"] read
    // null instead of failing.
    static const Json null;
    const Json *j = find(key);
    return j ? *j : null;
}

namespace {

// The length of the well-formed UTF-8 sequence at s[i], 0 when there is none.
size_t utf8Length(const std::string &s, size_t i)
{
    // Positions past the end read as 0, which fails every continuation range check, so a sequence
    // cut short by the end of the string gives 0.
    const auto at = [&s](size_t k) { return k < s.size() ? (unsigned char)s[k] : 0u; };
    const unsigned c = at(i);
    if (c < 0x80)
        return 1;
    // low and high bound the second byte, and the lead-byte cases below narrow them. E0 needs A0
    // or more (no overlong three-byte forms), ED allows at most 9F (no surrogates), F0 needs at
    // least 90 (no overlong four-byte forms), and F4 allows at most 8F (nothing past U+10FFFF).
    // Lead bytes C0, C1 and F5 upward are refused outright.
    unsigned low = 0x80, high = 0xBF;
    size_t length = 0;
    if (c >= 0xC2 && c <= 0xDF)
        length = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        length = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        length = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else
        return 0;
    if (at(i + 1) < low || at(i + 1) > high)
        return 0;
    // Bytes after the second only need the plain continuation range 80 to BF; for example E2 82 AC
    // passes with length 3.
    for (size_t k = 2; k < length; ++k)
        if (at(i + k) < 0x80 || at(i + k) > 0xBF)
            return 0;
    return length;
}

} // namespace

bool isUtf8(const std::string &s)
{
    // Walks whole sequences; an empty string counts as well-formed.
    for (size_t i = 0; i < s.size();) {
        const size_t n = utf8Length(s, i);
        if (!n)
            return false;
        i += n;
    }
    return true;
}

std::string jsonQuote(const std::string &s)
{
    std::string out;
    out.reserve(s.size() + 2);
    out += '"';
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned char c = (unsigned char)s[i];
        // A valid multi-byte sequence is copied whole. A bad lead or continuation byte becomes one
        // U+FFFD and only that byte is consumed, so "\xC3(" is written as U+FFFD followed by "(".
        if (c >= 0x80) {
            const size_t n = utf8Length(s, i);
            if (n)
                out.append(s, i, n);
            else
                out += "\xEF\xBF\xBD"; // U+FFFD
            // The loop's ++i adds the last step, so n-1 here moves past the whole sequence; for a
            // bad byte it adds nothing.
            i += n ? n - 1 : 0;
            continue;
        }
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += char(c);
            }
        }
    }
    out += '"';
    return out;
}

void Json::dumpTo(std::string &out) const
{
    switch (m_type) {
    case Type::Null:
        out += "null";
        break;
    case Type::Bool:
        out += m_bool ? "true" : "false";
        break;
    case Type::Number: {
        char buf[64];
        // NaN and infinities have no JSON form and are written as null.
        if (!std::isfinite(m_number))
            out += "null";
        else if (m_integral || (std::floor(m_number) == m_number && std::fabs(m_number) < 1e15)) {
            // Whole values below 1e15 print with no fraction even when parsed as doubles, so 2.0
            // gives "2". Other doubles use ten significant digits, so 0.1+0.2 gives 0.3 and 1e20
            // gives 1e+20.
            std::snprintf(buf, sizeof buf, "%lld", (long long)m_number);
            out += buf;
        } else {
            std::snprintf(buf, sizeof buf, "%.10g", m_number);
            out += buf;
        }
        break;
    }
    case Type::String:
        out += jsonQuote(m_string);
        break;
    case Type::Array:
        out += '[';
        for (size_t i = 0; i < m_items.size(); ++i) {
            if (i)
                out += ',';
            m_items[i].dumpTo(out);
        }
        out += ']';
        break;
    case Type::Object:
        out += '{';
        for (size_t i = 0; i < m_members.size(); ++i) {
            if (i)
                out += ',';
            out += jsonQuote(m_members[i].first);
            out += ':';
            m_members[i].second.dumpTo(out);
        }
        out += '}';
        break;
    }
}

std::string Json::dump() const
{
    std::string out;
    dumpTo(out);
    return out;
}

namespace {

// Holds a reference to the text being read, so it must not outlive that text. i is the read
// position, error holds the first message and depth the current nesting.
struct Parser
{
    const std::string &s;
    size_t i = 0;
    std::string error;
    int depth = 0;

    void ws()
    {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r'))
            ++i;
    }
    bool fail(const char *what)
    {
        // Only the first message is kept, together with the offset at which it was raised.
        if (error.empty())
            error = std::string(what) + " at offset " + std::to_string(i);
        return false;
    }
    // Encodes one code point in one to four bytes; for example 0x20AC becomes E2 82 AC.
    static void putUtf8(std::string &out, unsigned cp)
    {
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    bool hex4(unsigned &v)
    {
        // All four digits must be present. Each read advances i, so the message for a bad digit
        // points just past it.
        if (i + 4 > s.size())
            return fail("short \\u escape");
        v = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = s[i++];
            v <<= 4;
            if (c >= '0' && c <= '9') v |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') v |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') v |= unsigned(c - 'A' + 10);
            else return fail("bad \\u escape");
        }
        return true;
    }
    bool string(std::string &out)
    {
        // Entered with i on the opening quote. Unescaped bytes of 0x20 and above are copied as
        // they are, and escapes are decoded to their UTF-8 bytes.
        ++i; // opening quote
        while (true) {
            if (i >= s.size())
                return fail("unterminated string");
            const unsigned char c = (unsigned char)s[i++];
            if (c == '"')
                return true;
            if (c < 0x20)
                return fail("control character in string");
            if (c != '\\') {
                out += char(c);
                continue;
            }
            if (i >= s.size())
                return fail("unterminated escape");
            const char e = s[i++];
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
                unsigned cp = 0;
                if (!hex4(cp))
                    return false;
                if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < s.size() && s[i] == '\\' && s[i + 1] == 'u') {
                    i += 2;
                    unsigned lo = 0;
                    if (!hex4(lo))
                        return false;
                    if (lo >= 0xDC00 && lo < 0xE000)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
                    else
                        return fail("bad surrogate pair");
                }
                putUtf8(out, cp);
                break;
            }
            default:
                return fail("bad escape");
            }
        }
    }
    bool value(Json &out)
    {
        ws();
        if (i >= s.size())
            return fail("unexpected end");
        // Every value counts one level, scalars included, so the innermost scalar of 64 nested
        // arrays is the 65th level and is refused. This bounds how deep value can recurse.
        if (++depth > 64)
            return fail("nesting too deep");
        bool ok = false;
        const char c = s[i];
        if (c == '{') {
            std::vector<Json::Member> members;
            // Set before any member is read so that "{}" yields an empty object. Members are
            // collected and turned into the object through fromMembers only once the closing brace
            // is seen.
            out = Json::object();
            ++i;
            ws();
            if (i < s.size() && s[i] == '}') {
                ++i;
                ok = true;
            } else {
                while (true) {
                    ws();
                    if (i >= s.size() || s[i] != '"') {
                        ok = fail("expected key");
                        break;
                    }
                    std::string key;
                    if (!string(key))
                        break;
                    ws();
                    if (i >= s.size() || s[i] != ':') {
                        ok = fail("expected ':'");
                        break;
                    }
                    ++i;
                    Json v;
                    if (!value(v))
                        break;
                    members.emplace_back(std::move(key), std::move(v));
                    ws();
                    if (i < s.size() && s[i] == ',') {
                        ++i;
                        continue;
                    }
                    if (i < s.size() && s[i] == '}') {
                        ++i;
                        out = Json::fromMembers(std::move(members));
                        ok = true;
                    } else {
                        ok = fail("expected ',' or '}'");
                    }
                    break;
                }
            }
        } else if (c == '[') {
            out = Json::array();
            ++i;
            ws();
            if (i < s.size() && s[i] == ']') {
                ++i;
                ok = true;
            } else {
                while (true) {
                    Json v;
                    if (!value(v))
                        break;
                    out.push(std::move(v));
                    ws();
                    if (i < s.size() && s[i] == ',') {
                        ++i;
                        continue;
                    }
                    if (i < s.size() && s[i] == ']') {
                        ++i;
                        ok = true;
                    } else {
                        ok = fail("expected ',' or ']'");
                    }
                    break;
                }
            }
        } else if (c == '"') {
            std::string str;
            ok = string(str);
            if (ok)
                out = Json(std::move(str));
        } else if (s.compare(i, 4, "true") == 0) {
            // Keywords are matched by prefix only. Anything glued after them is caught by the
            // following separator check or by parse's trailing-character check.
            i += 4;
            out = Json(true);
            ok = true;
        } else if (s.compare(i, 5, "false") == 0) {
            i += 5;
            out = Json(false);
            ok = true;
        } else if (s.compare(i, 4, "null") == 0) {
            i += 4;
            out = Json();
            ok = true;
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            const size_t start = i;
            if (s[i] == '-')
                ++i;
            bool integral = true;
            // The scan takes any run of digits, dots, exponent letters and signs. strtod must then
            // consume all of it, so "1-2" and "1.2.3" fail as bad numbers.
            while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == 'e' || s[i] == 'E'
                                    || s[i] == '+' || s[i] == '-')) {
                if (s[i] == '.' || s[i] == 'e' || s[i] == 'E')
                    integral = false;
                ++i;
            }
            const std::string num = s.substr(start, i - start);
            char *end = nullptr;
            const double d = std::strtod(num.c_str(), &end);
            if (end != num.c_str() + num.size() || num == "-") {
                ok = fail("bad number");
            } else {
                // Text without '.', 'e' or 'E' is read by strtoll and marked integral, so "-12"
                // dumps as -12 while "1.5e3" is held as the double 1500.
                out = integral ? Json((long long)std::strtoll(num.c_str(), nullptr, 10)) : Json(d);
                ok = true;
            }
        } else {
            ok = fail("unexpected character");
        }
        --depth;
        return ok;
    }
};

} // namespace

bool Json::parse(const std::string &text, Json &out, std::string *error)
{
    Parser p{text, 0, {}, 0};
    Json v;
    // One value must fill the whole text apart from surrounding whitespace. out is assigned only
    // after that check, so a failed parse leaves it unchanged.
    bool ok = p.value(v);
    if (ok) {
        p.ws();
        if (p.i != text.size())
            ok = p.fail("trailing characters");
    }
    if (!ok) {
        if (error)
            *error = p.error;
        return false;
    }
    out = std::move(v);
    return true;
}
