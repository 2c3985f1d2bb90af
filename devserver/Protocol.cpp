/*
 * Implements the shared request helpers: field lookup on a Call, the two reply builders, and the
 * text codecs the actions use on form bodies and identifiers. Field lookups take the first pair
 * with the key, so a repeated key answers with its first value.
 */
#include "Protocol.h"

bool Call::has(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return true;
    return false;
}

std::string Call::get(const std::string &key) const
{
    for (const auto &f : fields)
        if (f.first == key)
            return f.second;
    return {};
}

// The body is the dumped JSON, with Reply's default status 200 and JSON content type.
Reply jsonReply(const Json &j)
{
    Reply r;
    r.body = j.dump();
    return r;
}

Reply textReply(std::string text)
{
    Reply r;
    r.body = std::move(text);
    r.contentType = "text/plain; charset=utf-8";
    return r;
}

Json result(int errCode, const std::string &msg)
{
    return Json::object({{"errCode", errCode}, {"msg", msg}});
}

std::string percentDecode(const std::string &s, bool *ok)
{
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    out.reserve(s.size());
    bool good = true;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            // A '%' needs two hex digits after it, so "a%20b" gives "a b". A stray or short
            // escape, such as "%4" at the end, keeps the '%' as is and clears ok.
            const int hi = i + 1 < s.size() ? hex(s[i + 1]) : -1;
            const int lo = i + 2 < s.size() ? hex(s[i + 2]) : -1;
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
            good = false;
        }
        out += s[i];
    }
    if (ok)
        *ok = good;
    return out;
}

std::string percentEncode(const std::string &s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    // Every byte outside letters, digits and - _ . ~ is escaped in upper-case hex: the UTF-8 of
    // 'é' becomes "%C3%A9".
    for (unsigned char c : s) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
            || c == '.' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 15];
        }
    }
    return out;
}

Fields parseUrlEncoded(const std::string &body)
{
    Fields fields;
    size_t start = 0;
    // The <= means a trailing "&" or an empty body still ends with one empty pair, which is
    // skipped: "a=1&" gives just ("a", "1").
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        if (amp == std::string::npos)
            amp = body.size();
        std::string pair = body.substr(start, amp - start);
        if (!pair.empty()) {
            // '+' becomes a blank before decoding, so an escaped "%2B" survives as a literal '+'.
            for (auto &ch : pair)
                if (ch == '+')
                    ch = ' ';
            const auto eq = pair.find('=');
            if (eq == std::string::npos)
                fields.emplace_back(percentDecode(pair), "");
            else
                fields.emplace_back(percentDecode(pair.substr(0, eq)), percentDecode(pair.substr(eq + 1)));
        }
        start = amp + 1;
    }
    return fields;
}

long long idFrom(const std::string &text)
{
    // At most 18 digits always fits in a long long, so stoll cannot overflow; "0" also returns 0.
    if (text.empty() || text.size() > 18 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    return std::stoll(text);
}

std::string trim(const std::string &s, const char *blanks)
{
    const auto b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    // find_last_not_of cannot fail here, since b already found a non-blank.
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

size_t charCount(const std::string &utf8)
{
    size_t n = 0;
    // Counts every byte that is not a UTF-8 continuation byte (10xxxxxx): "中a" has four bytes and
    // counts 2.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80)
            ++n;
    return n;
}

std::string markupEscape(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c;
        }
    }
    return out;
}
