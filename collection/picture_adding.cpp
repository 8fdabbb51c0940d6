#include "collection/picture_collection.h"

#include "collection/collection_window.h"
#include "collection/qt_text.h"
#include "core/file_kind.h"
#include "core/folder_tree.h"
#include "engine/formats.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

bool PictureCollection::addPicture(const QString& path)
{
    return addPicture(path, fileKind(toUtf8(path)));
}

bool PictureCollection::addPicture(const QString& path, FileKind kind)
{
    const std::string sourcePath = toUtf8(path);
    if (const int existing = m_pictures.indexOfSource(sourcePath); existing >= 0) {
        m_window.selectListRow(existing);
        m_window.showPreview(existing);
        return true;
    }
    PictureEntry entry{buildPictureItem(sourcePath), {}, {}};
    // A named pipe, device or socket with a picture's name is no picture; opening it could block.
    if (!entry.item.isSupported || kind == FileKind::Other)
        return false;

    m_pictures.append(std::move(entry));
    const int index = m_pictures.count() - 1;
    m_window.selectMainPage(1);
    m_window.appendRow();
    if (m_folderDepth > 0) {
        m_deferredIndex = index;
    } else {
        m_window.tilesChanged(false);
        m_window.refreshViews(index);
        m_window.selectTile(index);
    }
    m_sequencer.pushBack(TaskKind::LoadPicture, index);
    m_sequencer.startIfIdle();
    m_estimator.addJob(sourcePath);
    m_estimator.setLoadsPending(m_sequencer.loadsUnderWay());
    m_compared.setLoadsPending(m_sequencer.loadsUnderWay());
    return true;
}

void PictureCollection::addFiles()
{
    const QStringList files = m_window.chooseFiles();
    if (files.size() == 1) {
        if (!addPicture(files.front()))
            m_window.ask(CollectionQuestion(CollectionQuestion::UnsupportedFile));
    } else if (files.size() > 1) {
        int unsupported = 0;
        for (const QString& file : files) {
            if (!addPicture(file))
                ++unsupported;
        }
        if (unsupported == files.size())
            m_window.ask(CollectionQuestion(CollectionQuestion::AllChosenUnsupported));
        else if (unsupported > 0)
            m_window.ask(
                CollectionQuestion(CollectionQuestion::SomeChosenUnsupported, unsupported));
    }
    startIfIdle();
}

bool PictureCollection::addFolder(const QString& folder)
{
    if (m_folderDepth == 0)
        m_folderVisit = FolderTreeVisit();
    // A folder reached again through a link was added when it was first entered.
    if (!m_folderVisit.enter(toUtf8(folder)))
        return false;
    bool added = false;
    int unsupported = 0;
    ++m_folderDepth;
    // Entries in the file system's order; hidden ones are left to the tree rule.
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    while (entries.hasNext()) {
        const QString path = entries.next();
        if (FolderTreeVisit::isHidden(toUtf8(entries.fileName())))
            continue;
        const QFileInfo info = entries.fileInfo();
        // The listing already tells the kind of everything but a link, so only links cost a
        // look at the file system.
        const FileKind kind = info.isSymLink() ? fileKind(toUtf8(path))
                              : info.isDir()   ? FileKind::Directory
                              : info.isFile()  ? FileKind::Regular
                              : info.exists()  ? FileKind::Other
                                               : FileKind::Missing;
        if (kind == FileKind::Directory) {
            if (addFolder(path))
                added = true;
        } else if (addPicture(path, kind)) {
            added = true;
        } else {
            ++unsupported;
        }
    }
    const bool prompts = !added || unsupported > 0;
    // The prompt is shown over views that show every picture added so far.
    if (prompts || m_folderDepth == 1)
        refreshDeferredViews();
    if (added && unsupported > 0)
        m_window.ask(
            CollectionQuestion(CollectionQuestion::FolderSomeUnsupported, unsupported, folder));
    else if (!added)
        m_window.ask(CollectionQuestion(CollectionQuestion::FolderNoneSupported, 0, folder));
    --m_folderDepth;
    startIfIdle();
    return added;
}

void PictureCollection::refreshDeferredViews()
{
    if (m_deferredIndex < 0)
        return;
    const int index = m_deferredIndex;
    m_deferredIndex = -1;
    m_window.tilesChanged(false);
    m_window.refreshViews(index);
    m_window.selectTile(index);
}

void PictureCollection::addDropped(const QStringList& paths)
{
    bool folderHandled = false;
    int filesAdded = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            addFolder(path);
            if (m_pictures.count() > 0)
                m_window.selectMainPage(1);
            folderHandled = true;
        } else if (info.isFile() && info.fileName().contains(QLatin1Char('.')) &&
                   isSupportedExtension(toUtf8(path))) {
            if (addPicture(path))
                ++filesAdded;
        }
    }
    if (!folderHandled && filesAdded == 0)
        m_window.ask(CollectionQuestion(CollectionQuestion::DropHoldsNoPicture));
}

void PictureCollection::requestRemove(int index)
{
    if (m_window.ask(CollectionQuestion(CollectionQuestion::ConfirmRemove)) != 1)
        return;
    m_sequencer.pushBack(TaskKind::RemovePicture, index);
    startIfIdle();
}

void PictureCollection::requestClear()
{
    if (m_pictures.count() == 0)
        return;
    if (m_window.ask(CollectionQuestion(CollectionQuestion::ConfirmClear)) != 1)
        return;
    m_sequencer.pushFront(TaskKind::ClearPictures, -1);
    if (m_sequencer.isBusy())
        m_window.showLoading(-2, -2);
    startIfIdle();
}

void PictureCollection::setLevel(int level)
{
    m_window.setAllEstimating();
    m_estimator.setLevel(level);
    m_compared.setLevel(level);
}

void PictureCollection::setOutputOptions(const OutputOptions& options)
{
    const OutputOptions current = m_estimator.outputOptions();
    if (options.stripMetadata == current.stripMetadata &&
        options.keepFileDate == current.keepFileDate)
        return;
    m_compared.setOutputOptions(options);
    m_window.setAllEstimating();
    m_estimator.setOutputOptions(options);
}
