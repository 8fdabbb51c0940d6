#include "collection/picture_collection.h"

#include "collection/qt_text.h"
#include "core/file_kind.h"
#include "core/folder_tree.h"
#include "engine/formats.h"

#include <QFileInfo>

#include <functional>
#include <vector>

namespace {

/// The files that could not be added: how many, and the names of the first few.
struct Refused
{
    int count = 0;
    QStringList names;

    void add(const QString& path)
    {
        ++count;
        if (names.size() < CollectionQuestion::namesGiven)
            names << QFileInfo(path).fileName();
    }
};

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

/// Adds the pictures of a folder tree as the walk finds them and, as each folder is left, tells
/// about the files in it that are no pictures.
class FolderAdder final : public FolderTreeVisitor
{
public:
    using Add = std::function<bool(const QString&, FileKind)>;
    using Ask = std::function<void(const CollectionQuestion&)>;

    FolderAdder(Add add, Ask ask) : m_add(std::move(add)), m_ask(std::move(ask)) {}

    bool enteredAny() const { return m_enteredAny; }
    /// Any picture of the tree is listed (new or already there).
    bool addedAny() const { return m_addedAny; }

private:
    struct Counts
    {
        int added = 0;
        Refused unsupported;
    };

    void enterFolder(const std::filesystem::path&) override
    {
        m_enteredAny = true;
        m_open.emplace_back();
    }

    void leaveFolder(const std::filesystem::path& folder) override
    {
        const Counts counts = m_open.back();
        m_open.pop_back();
        const QString name = fromUtf8(folder.string());
        if (counts.added > 0 && counts.unsupported.count > 0)
            m_ask(CollectionQuestion(CollectionQuestion::FolderSomeUnsupported,
                                     counts.unsupported.count, name, counts.unsupported.names));
        else if (counts.added == 0)
            m_ask(CollectionQuestion(CollectionQuestion::FolderNoneSupported, 0, name));
        // A folder with pictures in its subfolders has pictures.
        if (m_open.empty())
            m_addedAny = counts.added > 0;
        else
            m_open.back().added += counts.added;
    }

    void entry(const std::filesystem::path& path, FileKind kind) override
    {
        const QString file = fromUtf8(path.string());
        if (m_add(file, kind))
            ++m_open.back().added;
        else
            m_open.back().unsupported.add(file);
    }

    // A folder that cannot be listed adds what it could list; the person learns which folder
    // was left out, so no picture goes missing unsaid.
    void folderUnreadable(const std::filesystem::path& folder, const std::string&) override
    {
        m_ask(
            CollectionQuestion(CollectionQuestion::FolderUnreadable, 0, fromUtf8(folder.string())));
    }

    Add m_add;
    Ask m_ask;
    std::vector<Counts> m_open;
    bool m_enteredAny = false;
    bool m_addedAny = false;
};

} // namespace

bool PictureCollection::addPicture(const QString& path)
{
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    return addPicture(path, fileKind(toUtf8(path))) != 0;
}

PictureId PictureCollection::addPicture(const QString& path, FileKind kind,
                                        const std::string& addedFolder)
{
    const std::string sourcePath = toUtf8(path);
    PictureId id = m_store.idOfSource(sourcePath);
    if (id == 0) {
        PictureItem item = buildPictureItem(sourcePath);
        // A named pipe, device or socket with a picture's name is no picture; opening it could
        // block.
        if (!item.isSupported || kind == FileKind::Other)
            return 0;
        item.addedFolder = addedFolder;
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
    Refused unsupported;
    for (const QString& file : files) {
        if (addPicture(file, fileKind(toUtf8(file))) == 0)
            unsupported.add(file);
    }
    if (unsupported.count == 0)
        return;
    CollectionQuestion::Kind kind = CollectionQuestion::SomeChosenUnsupported;
    if (files.size() == 1)
        kind = CollectionQuestion::UnsupportedFile;
    else if (unsupported.count == files.size())
        kind = CollectionQuestion::AllChosenUnsupported;
    m_prompts.ask(CollectionQuestion(kind, unsupported.count, {}, unsupported.names));
}

bool PictureCollection::addFolder(const QString& folder)
{
    const AddScope scope(m_addDepth, m_firstAdded, m_events);
    FolderAdder adder(
        [this, added = toUtf8(folder)](const QString& path, FileKind kind) {
            return addPicture(path, kind, added) != 0;
        },
        [this](const CollectionQuestion& question) { m_prompts.ask(question); });
    FolderTreeVisit visit;
    walkFolderTree(toUtf8(folder), adder, visit);
    // A folder that is gone was never entered, so it asked nothing yet.
    if (!adder.enteredAny())
        m_prompts.ask(CollectionQuestion(CollectionQuestion::FolderNoneSupported, 0, folder));
    return adder.addedAny();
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
