#pragma once

#include <QString>
#include <QStringList>

#include <utility>

/// A question or notice the collection puts to the user; the window words it.
struct CollectionQuestion
{
    enum Kind
    {
        UnsupportedFile,       ///< the one chosen file is no supported picture
        AllChosenUnsupported,  ///< none of the `count` chosen files is a supported picture
        SomeChosenUnsupported, ///< `count` of the chosen files are not supported pictures
        FolderSomeUnsupported, ///< `count` files in `folder` are not supported pictures
        FolderNoneSupported,   ///< `folder` holds no supported picture
        FolderUnreadable,      ///< `folder` (or an entry below it) could not be read
        DropHoldsNoPicture,    ///< nothing dropped is a picture or a folder
        ConfirmRemove,         ///< remove one picture from the list?
        ConfirmRemoveSeveral,  ///< remove `count` pictures from the list?
        ConfirmClear           ///< clear the whole list?
    };
    /// How many names of files that could not be added a question carries at most.
    static constexpr int namesGiven = 3;

    CollectionQuestion(Kind kind, int count = 0, QString folder = {}, QStringList names = {})
        : kind(kind), count(count), folder(std::move(folder)), names(std::move(names))
    {
    }

    Kind kind;
    int count;
    QString folder;
    /// The file names, without folders, of the first files that could not be added (at most
    /// namesGiven, in the order they were met); `count` tells how many there are in all.
    QStringList names;
};

/// What the picture collection asks of the person at the window: questions and choosers. Called on
/// the window thread only. Everything else the window learns from CollectionEvents.
class CollectionPrompts
{
public:
    virtual ~CollectionPrompts() = default;

    /// Modal prompt with OK and cancel; returns 1 for OK.
    virtual int ask(const CollectionQuestion& question) = 0;
    /// The open-file dialog with multiple selection; empty when cancelled.
    virtual QStringList chooseFiles() = 0;
};
