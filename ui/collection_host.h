#pragma once

#include "collection/picture_collection.h"
#include "ui/picture_views.h"

#include <memory>

class CMainDlg;
class RowsOnShow;
class StartPageDrops;
class UserPrompts;

/// The picture collection of the main window together with its views and the start page's drop
/// area. Destroyed before the window's widgets; its workers are stopped before its views go.
class CollectionHost
{
public:
    /// `dropAreas` take drops while `widgets.mainPages` shows the start page.
    CollectionHost(CMainDlg& window, const PictureViewWidgets& widgets,
                   const QList<QWidget*>& dropAreas);
    ~CollectionHost();

    CollectionHost(const CollectionHost&) = delete;
    CollectionHost& operator=(const CollectionHost&) = delete;

    PictureCollection& collection() { return m_collection; }
    PictureViews& views() { return m_views; }

    /// Runs the settings dialog; accepted output options are stored and the estimates start over
    /// when they changed (the dialog stores the language itself).
    void editSettings(QWidget* parent, UserPrompts& prompts);

private:
    // The collection only stores its window at construction, so it can come before the views,
    // which need its picture list.
    PictureCollection m_collection;
    PictureViews m_views;
    std::unique_ptr<StartPageDrops> m_drops;
    std::unique_ptr<RowsOnShow> m_rowsOnShow;
};
