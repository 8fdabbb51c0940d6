/*
 * Turns a question about the picture collection into the lines of a prompt. The question's kind
 * picks the sentences, and the kinds that name files do so through nameFiles, which writes into
 * whichever two note lines it is handed. Lines that a kind has no use for stay as TipTexts starts
 * them. Nothing is shown or asked here: the caller gets the finished texts back by value.
 */
#include "ui/question_texts.h"

#include <QCoreApplication>

namespace {

// The files that could not be added, by name on one line, and how many more there are on the
// next: a person can find them without counting.
void nameFiles(const CollectionQuestion& question, QString& namesLine, QString& moreLine)
{
    namesLine = question.names.join(QCoreApplication::translate("CollectionQuestions", "、"));
    // The count is taken to include the files already named: a count of 12 with 5 names gives 7
    // more. When the names cover the whole count, moreLine is left as it was.
    const auto more = question.count - static_cast<int>(question.names.size());
    if (more > 0)
        moreLine = QCoreApplication::translate("CollectionQuestions", "另有%1个").arg(more);
}

} // namespace

TipTexts questionTexts(const CollectionQuestion& question)
{
    TipTexts texts;
    // Joined by + and not put in with arg(), so a folder name that holds "%1" is shown as it is.
    const QString quotedFolder = QLatin1Char('"') + question.folder + QLatin1Char('"');
    switch (question.kind) {
    case CollectionQuestion::UnsupportedFile:
        texts.message = QCoreApplication::translate("CollectionQuestions", "不支持此图片格式！");
        nameFiles(question, texts.note1, texts.note2);
        break;
    case CollectionQuestion::AllChosenUnsupported:
        texts.message =
            QCoreApplication::translate("CollectionQuestions", "选中的文件均为不支持的文件格式！");
        nameFiles(question, texts.note1, texts.note2);
        break;
    case CollectionQuestion::SomeChosenUnsupported:
        texts.message = QCoreApplication::translate("CollectionQuestions",
                                                    "有%1个文件不是支持的图片格式，无法载入：")
                            .arg(question.count);
        nameFiles(question, texts.note1, texts.note2);
        break;
    case CollectionQuestion::FolderSomeUnsupported:
        // The folder takes the message and the count takes the first note, so the names move one
        // line down, to note2 and note3.
        texts.message = quotedFolder;
        // Files, not pictures: a text file is no picture.
        texts.note1 = QCoreApplication::translate("CollectionQuestions",
                                                  "此目录下有%1个文件格式不支持，无法载入：")
                          .arg(question.count);
        nameFiles(question, texts.note2, texts.note3);
        break;
    case CollectionQuestion::FolderNoneSupported:
        texts.message = quotedFolder;
        texts.note1 =
            QCoreApplication::translate("CollectionQuestions", "此目录下没可支持的图片格式！");
        break;
    case CollectionQuestion::FolderUnreadable:
        texts.message = quotedFolder;
        texts.note1 = QCoreApplication::translate("CollectionQuestions",
                                                  "无法读取此目录，其中的图片未能载入！");
        break;
    case CollectionQuestion::DropHoldsNoPicture:
        texts.message = QCoreApplication::translate("CollectionQuestions", "请添加图片格式文件! ");
        break;
    case CollectionQuestion::ConfirmRemove:
        texts.message = QCoreApplication::translate("CollectionQuestions", "是否确定删除这张图片?");
        break;
    case CollectionQuestion::ConfirmRemoveSeveral:
        texts.message =
            QCoreApplication::translate("CollectionQuestions", "是否确定删除选中的%1张图片?")
                .arg(question.count);
        break;
    case CollectionQuestion::ConfirmClear:
        texts.message = QCoreApplication::translate("CollectionQuestions", "是否清空所有图片?");
        break;
    }
    return texts;
}
