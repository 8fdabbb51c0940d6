/*
 * Turns the configuration and the request fields into a signed address. The nonce has to be in the
 * UpdateRequest before signing, and the same request must then go to both signUpdateRequest() and
 * updateRequestUrl(), because the signature covers the values sent.
 */
#include "online/service_request.h"

#include "core/md5.h"
#include "core/settings.h"

#include <ctime>
#include <random>

namespace {

constexpr const char* serviceSection = "Service";

} // namespace

ServiceSettings readServiceSettings(const std::string& installConfigPath)
{
    ServiceSettings settings;
    settings.baseUrl = ReadIniString(serviceSection, "url", "", installConfigPath);
    settings.key = ReadIniString(serviceSection, "key", "", installConfigPath);
    settings.caFile = ReadIniString(serviceSection, "cafile", "", installConfigPath);
    return settings;
}

std::string MakeNonce()
{
    std::mt19937 generator(static_cast<std::mt19937::result_type>(std::time(nullptr)));
    std::uniform_int_distribution<int> pickClass(0, 2);
    std::uniform_int_distribution<int> pickLetter(0, 25);
    std::uniform_int_distribution<int> pickDigit(0, 9);
    std::string nonce;
    nonce.reserve(32);
    for (int i = 0; i < 32; ++i) {
        // Choosing the class first makes digits likelier than letters: a given digit has a chance
        // of 1/30 per position, a given letter of one case 1/78.
        switch (pickClass(generator)) {
        case 0:
            nonce += static_cast<char>('A' + pickLetter(generator));
            break;
        case 1:
            nonce += static_cast<char>('a' + pickLetter(generator));
            break;
        default:
            nonce += static_cast<char>('0' + pickDigit(generator));
            break;
        }
    }
    return nonce;
}

std::string signUpdateRequest(const UpdateRequest& request, const std::string& key)
{
    // Field order and names are part of what is hashed. Values 1, A, N, 5 and key K give
    // "install=1&m_id=A&nonce_str=N&version_information=5&key=K".
    const std::string signedText = "install=" + request.installFlag + "&m_id=" + request.machineId +
                                   "&nonce_str=" + request.nonce +
                                   "&version_information=" + request.versionInfo + "&key=" + key;
    return md5Hex(signedText, HexCase::Upper);
}

std::string updateRequestUrl(const std::string& baseUrl, const UpdateRequest& request,
                             const std::string& sign)
{
    // The version precedes the nonce here, unlike in the signed text, so the two strings cannot
    // share one builder.
    return baseUrl + "Index/UserLogin/DoLoadInfo?install=" + request.installFlag +
           "&m_id=" + request.machineId + "&version_information=" + request.versionInfo +
           "&nonce_str=" + request.nonce + "&sign=" + sign;
}
