#include "collection/picture_collection.h"

#include "collection/qt_text.h"
#include "core/file_kind.h"
#include "core/folder_tree.h"
#include "engine/formats.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

namespace {

/// Counts the adds under way, so the one that began them tells when they have ended.
class AddScope
{
public:
    AddScope(int& depth, PictureId& first, CollectionEvents& events)
        : m_depth(depth), m_first(first), m_events(events)
    {
        if (m_depth++ == 0)
            m_first = 0;
    }
    ~AddScope()
    {
        if (--m_depth == 0)
            emit m_events.addEnded(m_first);
    }
    AddScope(const AddScope&) = delete;
    AddScope& operator=(const AddScope&) = delete;

private:
    int& m_depth;
    PictureId& m_first;
    CollectionEvents& m_events;
};

} // namespace

bool PictureCollection::addPicture(const QString& path)
{
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    return addPicture(path, fileKind(toUtf8(path))) != 0;
}

PictureId PictureCollection::addPicture(const QString& path, FileKind kind)
{
    const std::string sourcePath = toUtf8(path);
    PictureId id = m_store.idOfSource(sourcePath);
    if (id == 0) {
        PictureItem item = buildPictureItem(sourcePath);
        // A named pipe, device or socket with a picture's name is no picture; opening it could
        // block.
        if (!item.isSupported || kind == FileKind::Other)
            return 0;
        id = m_store.add(std::move(item));
        m_estimator.addJob(id);
        emit m_events.pictureAdded(id);
        m_loader.add(id);
        m_estimator.setLoadsPending(true);
        m_compared.setLoadsPending(true);
    }
    if (m_firstAdded == 0)
        m_firstAdded = id;
    return id;
}

void PictureCollection::addFiles()
{
    const QStringList files = m_prompts.chooseFiles();
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    if (files.size() == 1) {
        if (addPicture(files.front(), fileKind(toUtf8(files.front()))) == 0)
            m_prompts.ask(CollectionQuestion(CollectionQuestion::UnsupportedFile));
    } else if (files.size() > 1) {
        int unsupported = 0;
        for (const QString& file : files) {
            if (addPicture(file, fileKind(toUtf8(file))) == 0)
                ++unsupported;
        }
        if (unsupported == files.size())
            m_prompts.ask(CollectionQuestion(CollectionQuestion::AllChosenUnsupported));
        else if (unsupported > 0)
            m_prompts.ask(
                CollectionQuestion(CollectionQuestion::SomeChosenUnsupported, unsupported));
    }
}

bool PictureCollection::addFolder(const QString& folder)
{
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    if (m_folderDepth == 0)
        m_folderVisit = FolderTreeVisit();
    // A folder reached again through a link was added when it was first entered.
    if (!m_folderVisit.enter(toUtf8(folder)))
        return false;
    ++m_folderDepth;
    bool added = false;
    int unsupported = 0;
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
        } else if (addPicture(path, kind) != 0) {
            added = true;
        } else {
            ++unsupported;
        }
    }
    if (added && unsupported > 0)
        m_prompts.ask(
            CollectionQuestion(CollectionQuestion::FolderSomeUnsupported, unsupported, folder));
    else if (!added)
        m_prompts.ask(CollectionQuestion(CollectionQuestion::FolderNoneSupported, 0, folder));
    --m_folderDepth;
    return added;
}

void PictureCollection::addDropped(const QStringList& paths)
{
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    bool folderHandled = false;
    int filesAdded = 0;
    for (const QString& path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            addFolder(path);
            folderHandled = true;
        } else if (info.isFile() && info.fileName().contains(QLatin1Char('.')) &&
                   isSupportedExtension(toUtf8(path))) {
            if (addPicture(path, fileKind(toUtf8(path))) != 0)
                ++filesAdded;
        }
    }
    if (!folderHandled && filesAdded == 0)
        m_prompts.ask(CollectionQuestion(CollectionQuestion::DropHoldsNoPicture));
}
