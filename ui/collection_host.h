#pragma once

#include "collection/collection_prompts.h"
#include "collection/picture_collection.h"
#include "ui/picture_views.h"

#include <QString>

#include <functional>
#include <memory>

class FileDrops;
class RowsOnShow;
class UserPrompts;

/// What the collection's questions and file chooser need of the window that holds it.
struct CollectionWindow
{
    QWidget& widget; ///< the window the prompts stand over
    UserPrompts& prompts;
    /// Where the file chooser opens.
    std::function<QString()> addStartFolder;
    /// Pictures were just added from this folder.
    std::function<void(const QString&)> rememberAddedFrom;
};

/// The picture collection of the main window together with its views and drop targets, and the
/// window's answers to what the collection asks of the person. Destroyed before the window's
/// widgets; its workers are stopped before its views go.
class CollectionHost : public CollectionPrompts
{
public:
    /// `dropAreas` take dropped files and folders, as the list and the tiles do.
    CollectionHost(CollectionWindow window, const PictureViewWidgets& widgets,
                   const QList<QWidget*>& dropAreas);
    ~CollectionHost() override;

    CollectionHost(const CollectionHost&) = delete;
    CollectionHost& operator=(const CollectionHost&) = delete;

    PictureCollection& collection() { return m_collection; }
    PictureViews& views() { return *m_views; }

    /// Runs the settings dialog; accepted output options are stored and the estimates start over
    /// when they changed (the dialog stores the language itself).
    void editSettings(QWidget* parent, UserPrompts& prompts);

    // CollectionPrompts
    int ask(const CollectionQuestion& question) override;
    QStringList chooseFiles() override;

private:
    CollectionWindow m_window;
    PictureCollection m_collection;
    std::unique_ptr<PictureViews> m_views;
    std::unique_ptr<FileDrops> m_drops;
    std::unique_ptr<RowsOnShow> m_rowsOnShow;
};
