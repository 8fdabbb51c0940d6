#pragma once

#include <optional>
#include <string>
#include <string_view>

struct AppInfoRecord;

/// The members of a successful update-check reply, as text (numbers as their decimal text,
/// missing members as empty text).
struct UpdateReply
{
    std::string latestVersion; ///< "res" / "OlVersion"
    std::string notes;         ///< "res" / "UpdateMemo", items separated by ","
    std::string loadUrl;       ///< "res" / "LoadUrl", "key:value" pairs separated by ";"
};

/// The reply of a successful check; nothing when `body` (up to its first zero byte) is not a
/// JSON object, its "errno" is not "1000", or a member read has an unexpected JSON type.
std::optional<UpdateReply> parseUpdateReply(std::string_view body);

/// True when `latest` is greater than `current` comparing unsigned bytes from the left, so
/// "570" and "5660" are newer than "566" while "1000" is not.
bool isNewerVersion(std::string_view latest, std::string_view current);

/// Writes the reply into the update state: the update flag (only ever set), the release notes
/// one per line (kept when the reply has none) and the support account from the "qq" pair.
void applyUpdateReply(const UpdateReply& reply, AppInfoRecord& info);
