#include "core/folder_tree.h"

#include <system_error>

bool FolderTreeVisit::isHidden(const std::filesystem::path& entry)
{
    return entry.filename().native().starts_with('.');
}

bool FolderTreeVisit::enter(const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(folder, error);
    if (error)
        return true;
    return m_entered.insert(canonical.native()).second;
}
