#pragma once
// A small JSON value with ordered objects: answers keep the key order they are built in.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class Json
{
public:
    enum class Type { Null, Bool, Number, String, Array, Object };
    using Member = std::pair<std::string, Json>;

    Json() = default;
    Json(std::nullptr_t) {}
    Json(bool b) : m_type(Type::Bool), m_bool(b) {}
    Json(int v) : m_type(Type::Number), m_number(v), m_integral(true) {}
    Json(long v) : m_type(Type::Number), m_number(double(v)), m_integral(true) {}
    Json(long long v) : m_type(Type::Number), m_number(double(v)), m_integral(true) {}
    Json(double v) : m_type(Type::Number), m_number(v) {}
    Json(const char *s) : m_type(Type::String), m_string(s) {}
    Json(std::string s) : m_type(Type::String), m_string(std::move(s)) {}

    static Json array() { Json j; j.m_type = Type::Array; return j; }
    static Json object() { Json j; j.m_type = Type::Object; return j; }
    static Json object(std::initializer_list<Member> members)
    {
        Json j = object();
        for (const auto &m : members)
            j.m_members.push_back(m);
        return j;
    }
    // An object of many members at once, in linear time: a key met again replaces the value of
    // its first place, as set does.
    static Json fromMembers(std::vector<Member> members);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null; }
    bool isString() const { return m_type == Type::String; }
    bool isNumber() const { return m_type == Type::Number; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const { return m_type == Type::Bool && m_bool; }
    double toDouble() const { return m_number; }
    long long toInt(long long fallback = 0) const;
    const std::string &str() const { return m_string; }
    // Scalar as text ("" for null, containers).
    std::string text() const;

    // Arrays
    void push(Json v) { m_items.push_back(std::move(v)); }
    const std::vector<Json> &items() const { return m_items; }
    size_t size() const { return m_type == Type::Array ? m_items.size() : m_members.size(); }

    // Objects: set replaces an existing key, keeps order otherwise.
    Json &set(const std::string &key, Json v);
    const Json *find(const std::string &key) const;
    const Json &operator[](const std::string &key) const;
    const std::vector<Member> &members() const { return m_members; }

    std::string dump() const;
    // Strict parse of one JSON text; false (with a message) when it is not.
    static bool parse(const std::string &text, Json &out, std::string *error = nullptr);

private:
    void dumpTo(std::string &out) const;

    Type m_type = Type::Null;
    bool m_bool = false;
    double m_number = 0;
    bool m_integral = false;
    std::string m_string;
    std::vector<Json> m_items;
    std::vector<Member> m_members;
};

// Escapes a text as a JSON string literal (with the quotes). Bytes that are not UTF-8 become
// U+FFFD, so that what is written is always JSON.
std::string jsonQuote(const std::string &s);
bool isUtf8(const std::string &s); // well-formed UTF-8 (no overlong forms, surrogates or values past U+10FFFF)
