#pragma once

#include <string>

/// Where the vendor web service is and how requests to it are signed; read from the
/// installation configuration file, section "Service".
struct ServiceSettings
{
    std::string baseUrl; ///< `url`: absolute address ending with "/"; empty = no requests
    std::string key;     ///< `key`: the signing key; mixed into signatures, never sent or shown
    std::string caFile;  ///< `cafile`: optional CA bundle trusted instead of the system's
};

ServiceSettings readServiceSettings(const std::string& installConfigPath);

/// 32 characters, each an upper-case letter, lower-case letter or digit (the class chosen first,
/// with equal chance), from a generator seeded with the current time in seconds.
std::string MakeNonce();

/// The parameters of one update-check request.
struct UpdateRequest
{
    std::string installFlag;
    std::string machineId;
    std::string versionInfo;
    std::string nonce;
};

/// 32 upper-case hex digits: MD5 of the parameters in alphabetical order of their names with
/// the key appended as "&key=..."; empty if MD5 is unavailable.
std::string signUpdateRequest(const UpdateRequest& request, const std::string& key);

/// The request address: base address, service path, the parameters in the service's order and
/// the signature. The key is not part of it.
std::string updateRequestUrl(const std::string& baseUrl, const UpdateRequest& request,
                             const std::string& sign);
