/*
 * Runs one update check in sequence: settings, request, signature, transfer, parsing, then the
 * update of the shared AppInfo() record. That record is written only in the last step, so leaving
 * earlier keeps its previous state.
 */
#include "online/update_check.h"

#include "core/app_info.h"
#include "online/http_client.h"
#include "online/service_request.h"
#include "online/update_reply.h"

void CheckForUpdate()
{
    AppInfoRecord& info = AppInfo();
    const ServiceSettings service = readServiceSettings(info.installConfigPath);
    if (service.baseUrl.empty()) {
        return;
    }
    const UpdateRequest request{info.installFlag, info.machineId, info.versionInfo, MakeNonce()};
    const std::string sign = signUpdateRequest(request, service.key);
    // An empty signature means the hash could not be made, so nothing is sent.
    if (sign.empty()) {
        return;
    }
    std::string reply;
    // The transfer's result needs no look: a failed or partial reply does not parse.
    CHttpClient(service.caFile).Get(updateRequestUrl(service.baseUrl, request, sign), reply);
    if (const std::optional<UpdateReply> parsed = parseUpdateReply(reply)) {
        applyUpdateReply(*parsed, info);
    }
}
