/*
 * Ties the picture collection to its views, drop targets and prompts, and is itself the object the
 * collection puts its questions to. Dropped paths, removal requests and the rows in sight flow
 * into the collection through callbacks set up in the constructor. Those callbacks use members of
 * this object, so the destructor takes the parts down in a fixed order.
 */
#include "ui/collection_host.h"

#include "ui/file_drops.h"
#include "ui/output_settings.h"
#include "ui/picture_file_filter.h"
#include "ui/picture_list_model.h"
#include "ui/question_texts.h"
#include "ui/rows_on_show.h"
#include "ui/user_prompts.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QFileInfo>

#include <utility>

CollectionHost::CollectionHost(CollectionWindow window, const PictureViewWidgets& widgets,
                               const QList<QWidget*>& dropAreas)
    : m_window(std::move(window)), m_collection(*this),
      m_views(std::make_unique<PictureViews>(m_collection, widgets))
{
    // Pictures are dropped on the start page, or on the list and the tiles once there are some.
    QList<QWidget*> dropTargets = dropAreas;
    dropTargets << widgets.list->viewport() << widgets.tiles->viewport();
    m_drops = std::make_unique<FileDrops>(
        dropTargets, [this](const QStringList& paths) { m_collection.addDropped(paths); });
    m_rowsOnShow = std::make_unique<RowsOnShow>(widgets.list, widgets.tiles,
                                                [this](const std::vector<int>& rows) {
                                                    std::vector<PictureId> ids;
                                                    ids.reserve(rows.size());
                                                    for (const int row : rows)
                                                        ids.push_back(m_views->model().idAt(row));
                                                    m_collection.setWantedPictures(ids);
                                                });
    // The views are both sender and context, so the connection ends with them.
    QObject::connect(m_views.get(), &PictureViews::removeRequested, m_views.get(),
                     [this](PictureId id) { m_collection.requestRemove(id); });
    m_collection.setOutputOptions(loadOutputOptions());
}

CollectionHost::~CollectionHost()
{
    // The sources of callbacks go first, since they reach into the collection and the views. The
    // views go by hand after the shutdown, while the collection they were built on still exists.
    m_drops.reset();
    m_rowsOnShow.reset();
    m_collection.shutdown();
    m_views.reset();
}

void CollectionHost::editSettings(QWidget* parent, UserPrompts& prompts)
{
    // The dialog edits a copy, so closing it without accepting changes nothing in the collection.
    OutputOptions options = m_collection.outputOptions();
    if (prompts.settings(parent, options) != QDialog::Accepted)
        return;
    saveOutputOptions(options);
    m_collection.setOutputOptions(options);
}

int CollectionHost::ask(const CollectionQuestion& question)
{
    return m_window.prompts.tip(&m_window.widget, questionTexts(question));
}

QStringList CollectionHost::chooseFiles()
{
    const QStringList files = m_window.prompts.chooseFiles(&m_window.widget, pictureFileFilter(),
                                                           m_window.addStartFolder());
    // With nothing chosen there is no first file to take a folder from, and the remembered folder
    // stays.
    if (!files.isEmpty())
        m_window.rememberAddedFrom(QFileInfo(files.front()).absolutePath());
    return files;
}
