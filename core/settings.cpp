/*
 * Fills the shared AppInfo() record from two INI files, the machine identifier and the string
 * table. InitSettings() has to run before LoadProductIdentity(), which joins the pid and sid read
 * there with the prover into versionInfo.
 */
#include "core/settings.h"

#include "core/app_folders.h"
#include "core/app_info.h"
#include "core/machine_id.h"
#include "resources/string_table.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace {

constexpr const char* appSection = "App";

void createUserConfig(const std::string& path)
{
    std::error_code error;
    // An error also returns, so a file that may exist is not truncated.
    if (std::filesystem::exists(path, error) || error) {
        return;
    }
    std::ofstream out(path, std::ios::binary);
    out << "[App]\r\nfsi = 2\r\n";
}

std::string readOrDefault(const std::string& key, const std::string& fallback,
                          const std::string& path)
{
    std::string value = ReadIniString(appSection, key, "", path);
    return value.empty() ? fallback : value;
}

} // namespace

void InitSettings()
{
    EnsureAppFolders();
    AppInfoRecord& info = AppInfo();
    info.installConfigPath = GetAppFolder() + "/config.ini";
    info.userConfigPath = GetUserDataFolder() + "config.ini";
    createUserConfig(info.userConfigPath);

    info.sid = readOrDefault("sid", "001", info.installConfigPath);
    info.pid = readOrDefault("pid", "310", info.installConfigPath);
    info.updateAvailable = 0;

    // Read before the write below: a newly created file holds 2, so the first start sees 2 and
    // later ones see the 1 stored here.
    const int32_t firstStart = ReadIniInt(appSection, "fsi", 1, info.userConfigPath);
    WriteIniString(appSection, "fsi", "1", info.userConfigPath);
    info.installFlag = std::to_string(firstStart);

    info.machineId = ComputeMachineId();
}

bool LoadProductIdentity()
{
    std::string prover = uiString("prover");
    if (prover.empty()) {
        return false;
    }
    AppInfoRecord& info = AppInfo();
    info.prover = std::move(prover);
    info.versionInfo = info.pid + info.prover + info.sid;
    return true;
}
