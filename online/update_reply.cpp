/*
 * Turns the service's JSON reply into plain text fields and carries them into the application's
 * update state. Parsing is all or nothing: parseUpdateReply() yields either a full UpdateReply or
 * nothing, so applyUpdateReply() deals only with text and never with JSON types.
 */
#include "online/update_reply.h"

#include "core/app_info.h"
#include "core/text_utils.h"

#include <json/json.h>

#include <algorithm>
#include <memory>

namespace {

/// A member as text; nothing for types the service never sends there (arrays, objects,
/// booleans), which jsoncpp would refuse or turn into unrelated text.
std::optional<std::string> memberText(const Json::Value& object, const char* name)
{
    // Reading through a const reference gives a null value for a missing member, or for any member
    // of a null object, and adds nothing to the document.
    const Json::Value& member = object[name];
    switch (member.type()) {
    case Json::nullValue:
        return std::string();
    case Json::stringValue:
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue:
        return member.asString();
    default:
        return std::nullopt;
    }
}

std::string replaceAll(std::string_view text, char from, std::string_view to)
{
    std::string result;
    for (char c : text) {
        if (c == from) {
            result += to;
        } else {
            result += c;
        }
    }
    return result;
}

} // namespace

std::optional<UpdateReply> parseUpdateReply(std::string_view body)
{
    body = body.substr(0, body.find('\0'));
    Json::Value root;
    const Json::CharReaderBuilder builder;
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &root, &errors)) {
            return std::nullopt;
        }
    } catch (const Json::Exception&) {
        // jsoncpp throws instead of failing, for example on too deep nesting.
        return std::nullopt;
    }
    if (!root.isObject()) {
        return std::nullopt;
    }
    const std::optional<std::string> status = memberText(root, "errno");
    // An empty optional differs from any text, so this also rejects a status of an unexpected
    // type. The number 1000 and the string "1000" both pass.
    if (status != "1000") {
        return std::nullopt;
    }
    const Json::Value& result = root["res"];
    // jsoncpp throws when a member is looked up by name in an array or a string, so those stop
    // here. A null or missing "res" goes on and gives three empty texts.
    if (!result.isNull() && !result.isObject()) {
        return std::nullopt;
    }
    const std::optional<std::string> latest = memberText(result, "OlVersion");
    const std::optional<std::string> notes = memberText(result, "UpdateMemo");
    const std::optional<std::string> loadUrl = memberText(result, "LoadUrl");
    if (!latest || !notes || !loadUrl) {
        return std::nullopt;
    }
    return UpdateReply{*latest, *notes, *loadUrl};
}

bool isNewerVersion(std::string_view latest, std::string_view current)
{
    // The ranges are passed as current, then latest, so the result is true when current sorts
    // first; equal texts give false.
    return std::lexicographical_compare(
        current.begin(), current.end(), latest.begin(), latest.end(), [](char a, char b) {
            return static_cast<unsigned char>(a) < static_cast<unsigned char>(b);
        });
}

void applyUpdateReply(const UpdateReply& reply, AppInfoRecord& info)
{
    if (isNewerVersion(reply.latestVersion, info.prover)) {
        info.updateAvailable = 1;
    }
    if (!reply.notes.empty()) {
        info.updateNotes = replaceAll(reply.notes, ',', "  \n");
    }
    // Each round cuts off one piece up to the next ";", and the min() calls turn "not found" into
    // the end of the text. From "a:1;::QQ:Ab" the second piece loses its leading colons, giving
    // key "qq" and account "ab".
    std::string_view list = reply.loadUrl;
    while (!list.empty()) {
        const size_t end = std::min(list.find(';'), list.size());
        std::string_view piece = list.substr(0, end);
        list.remove_prefix(std::min(end + 1, list.size()));
        piece.remove_prefix(std::min(piece.find_first_not_of(':'), piece.size()));
        if (piece.empty()) {
            continue;
        }
        const size_t colon = piece.find(':');
        const std::string key = asciiLower(std::string(piece.substr(0, colon)));
        if (key == "qq") {
            // Only the first colon splits, so later ones stay in the value. A bare "qq" clears the
            // account, and a later pair overrides an earlier one.
            info.supportAccount = colon == std::string_view::npos
                                      ? std::string()
                                      : asciiLower(std::string(piece.substr(colon + 1)));
        }
    }
}
