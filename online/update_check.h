#pragma once

/// Asks the vendor web service, with one signed request, whether a newer version exists, and
/// fills the update state of AppInfo(). Blocks for at most the HTTP client's timeouts; a failure
/// of any kind changes nothing and shows nothing. No request when no service address is set.
void CheckForUpdate();

/// Starts "AutoUpdate.exe" from the executable's folder, detached, with the arguments
/// AppInfo().prover and AppInfo().versionInfo. True when it started; the caller then ends the
/// program. False when it could not be started (missing, not executable): the caller tells the
/// user and carries on.
[[nodiscard]] bool LaunchUpdater();
