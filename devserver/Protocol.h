#pragma once
// What every area speaks: a request to an action (Call) and its answer (Reply), with the small
// text helpers the actions share.
#include "Json.h"

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct UploadedFile
{
    std::string name;
    std::string filename;
    std::string contentType;
    std::string data;
    // "image/jpeg" or "image/png" once the data decoded as such a picture (an avatar is decoded
    // before its action takes its turn); "" otherwise.
    std::string pictureType;
};

using Fields = std::vector<std::pair<std::string, std::string>>;

// One request to an action: its fields come from "info" (GET) or the form (POST).
struct Call
{
    std::string action;  // e.g. "UserAction_login", "servlet/PurchaseReceiver"
    std::string method;  // "GET" or "POST"
    bool suffix = false; // ".action" was present
    Fields fields;
    std::vector<UploadedFile> files;
    std::string host;    // Host header, for absolute addresses

    bool has(const std::string &key) const;
    std::string get(const std::string &key) const; // "" when absent
    std::string base() const { return "http://" + host + "/"; }
};

struct Reply
{
    int status = 200;
    std::string body;
    std::string contentType = "application/json; charset=utf-8";
};

Reply jsonReply(const Json &j);
Reply textReply(std::string text);
// The usual answer: {"errCode": code, "msg": msg}
Json result(int errCode, const std::string &msg);

// Percent-decoding; "+" stays "+".
std::string percentDecode(const std::string &s, bool *ok = nullptr);
std::string percentEncode(const std::string &s);
// An application/x-www-form-urlencoded body: "+" is a blank there, empty pairs are skipped.
Fields parseUrlEncoded(const std::string &body);
// A whole positive number of at most 18 digits, or 0.
long long idFrom(const std::string &text);
std::string trim(const std::string &s, const char *blanks = " \t"); // off both ends
size_t charCount(const std::string &utf8); // characters, not bytes
// & < > " ' as entities, for text inside HTML or XML.
std::string markupEscape(const std::string &s);

// The protocol's actions by name, filled by the areas.
using Action = std::function<Reply(const Call &)>;
using ActionTable = std::map<std::string, Action>;
