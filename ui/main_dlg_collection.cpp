// The picture collection's side of the main window. These actions are wired into the event
// table already; the collection supplies their bodies.
#include "main_dlg.h"

void CMainDlg::addFiles() {}

bool CMainDlg::addFolder(const QString&)
{
    return false;
}

void CMainDlg::clearRequest() {}

void CMainDlg::startBatch() {}

void CMainDlg::onLevelChanged(int) {}

bool CMainDlg::hasPendingTasks() const
{
    return false;
}

void CMainDlg::queueCloseProgram() {}

void CMainDlg::deletePreviewFiles() {}

void CMainDlg::layoutListHeader() {}

void CMainDlg::initCollection() {}
