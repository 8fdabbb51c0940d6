#pragma once

#include "collection/picture_collection.h"
#include "ui/picture_views.h"

#include <memory>

class CMainDlg;
class StartPageDrops;

/// The picture collection of the main window together with its views and the start page's drop
/// area. Destroyed before the window's widgets; its workers are stopped before its views go.
class CollectionHost
{
public:
    explicit CollectionHost(CMainDlg& window);
    ~CollectionHost();

    CollectionHost(const CollectionHost&) = delete;
    CollectionHost& operator=(const CollectionHost&) = delete;

    PictureCollection& collection() { return m_collection; }
    PictureViews& views() { return m_views; }

    /// Runs the settings dialog; accepted changes are stored and the estimates start over.
    void editOutputOptions(QWidget* parent);

private:
    // The collection only stores its window at construction, so it can come before the views,
    // which need its picture list.
    PictureCollection m_collection;
    PictureViews m_views;
    std::unique_ptr<StartPageDrops> m_drops;
};
