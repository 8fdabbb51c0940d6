#pragma once

#include <string>

/// The process-wide application information record. Filled by InitSettings, LoadProductIdentity
/// and the update check during start-up; only read afterwards. All text is UTF-8.
struct AppInfoRecord
{
    std::string installConfigPath; ///< application folder + "/config.ini" (read only)
    std::string userConfigPath;    ///< per-user data folder + "config.ini"
    std::string pid;               ///< identifier from the installation file, default "310"
    std::string prover;            ///< numeric version code from the string table
    std::string sid;               ///< identifier from the installation file, default "001"
    int updateAvailable = 0;       ///< 1 once the service reports a newer version
    std::string installFlag;       ///< "fsi" found at start: "2" on a first start, else "1"
    std::string versionInfo;       ///< pid + prover + sid
    std::string machineId;         ///< 35 characters: four groups of 8 hex digits
    std::string supportAccount;    ///< support contact account from the service
    std::string updateNotes;       ///< release notes from the service, one per line
};

/// The one record of the process.
AppInfoRecord& AppInfo();
