#pragma once

class UserPrompts;

/// The start-up steps between the single-instance check and the main window: the image library,
/// the product identity, the update check and, when a newer version exists, its offer through
/// `prompts`. False when the user accepted the offer and the updater has been started: the
/// program ends without a main window. An updater that cannot be started is reported through
/// `prompts`, and start-up goes on.
bool prepareStartup(UserPrompts& prompts);
