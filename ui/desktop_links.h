#pragma once

class QUrl;
class QWidget;
class UserPrompts;

/// Hands `url` (a web address, or a file URL of a folder or page) to the desktop. Where no
/// program takes it, says so and shows the address, with a button that copies it.
void openOrShowAddress(UserPrompts& prompts, QWidget* parent, const QUrl& url);
