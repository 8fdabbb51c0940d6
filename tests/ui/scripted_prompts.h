#pragma once

// Answers the windows' questions in UI tests without a person. Each prompt is the real TipDlg
// (or WechatDlg): it is built, shown and the scripted button is clicked, so the dialog's own
// behaviour runs. Choosers return scripted paths. Everything asked is recorded as shown.
//
//   auto prompts = std::make_unique<ScriptedPrompts>();
//   ScriptedPrompts& asked = *prompts;
//   CMainDlg window(std::move(prompts));
//   asked.tipAnswers = {TipCancel};
//   asked.folderAnswers = {"/tmp/out"};

#include "settings_dlg.h"
#include "tip_dlg.h"
#include "user_prompts.h"
#include "wechat_dlg.h"

#include <QAbstractButton>
#include <QLabel>
#include <QList>
#include <QTest>
#include <QUrl>

#include <optional>
#include <vector>

class ScriptedPrompts : public UserPrompts
{
public:
    /// Answers for the next prompts, first first; defaultTipAnswer once they are used up.
    QList<int> tipAnswers;
    int defaultTipAnswer = TipOk;
    /// Folders the chooser returns, first first; an empty string is a cancel, and so is an
    /// exhausted list.
    QStringList folderAnswers;
    /// Selections the open-file chooser returns, first first; exhausted means cancelled.
    QList<QStringList> fileAnswers;

    /// Every prompt as the dialog showed it, in order.
    std::vector<TipTexts> tips;
    QStringList folderTitles;
    /// The folder each chooser opened at, folder and file choosers alike, in order.
    QStringList startFolders;
    QStringList fileFilters;
    QList<QUrl> urls;
    int customerServiceRuns = 0;
    /// The language the settings dialog is given before OK is clicked; none: cancel.
    std::optional<LanguageChoice> settingsAnswer;
    std::optional<OutputOptions> optionsAnswer; ///< the output options chosen with it
    int settingsRuns = 0;

    int tip(QWidget* parent, const TipTexts& texts) override
    {
        TipDlg dialog(texts, parent);
        dialog.show();
        tips.push_back(shownTexts(dialog));
        const int answer = tipAnswers.isEmpty() ? defaultTipAnswer : tipAnswers.takeFirst();
        const char* button = answer == TipOk       ? "btn_dir_ok"
                             : answer == TipCancel ? "btn_dir_cancel"
                                                   : "btn_close";
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(button), Qt::LeftButton);
        return dialog.result();
    }

    QString chooseFolder(QWidget*, const QString& title, const QString& startFolder) override
    {
        folderTitles << title;
        startFolders << startFolder;
        return folderAnswers.isEmpty() ? QString() : folderAnswers.takeFirst();
    }

    QStringList chooseFiles(QWidget*, const QString& filters, const QString& startFolder) override
    {
        fileFilters << filters;
        startFolders << startFolder;
        return fileAnswers.isEmpty() ? QStringList() : fileAnswers.takeFirst();
    }

    int settings(QWidget* parent, OutputOptions& options) override
    {
        ++settingsRuns;
        SettingsDlg dialog(options, parent);
        dialog.show();
        if (settingsAnswer) {
            dialog.setLanguageChoice(*settingsAnswer);
            if (optionsAnswer)
                dialog.setOptions(*optionsAnswer);
            dialog.accept();
            options = dialog.options();
        } else {
            dialog.reject();
        }
        return dialog.result();
    }

    int customerService(QWidget* parent, const std::function<void()>& onClosed) override
    {
        ++customerServiceRuns;
        WechatDlg dialog(parent, onClosed);
        dialog.show();
        QTest::mouseClick(dialog.findChild<QAbstractButton*>("btn_close"), Qt::LeftButton);
        return dialog.result();
    }

    /// What openUrl answers: false stands for a desktop without a launcher.
    bool openSucceeds = true;
    bool openUrl(const QUrl& url) override
    {
        urls << url;
        return openSucceeds;
    }

private:
    static TipTexts shownTexts(const QDialog& dialog)
    {
        const auto text = [&dialog](const char* name) {
            return dialog.findChild<QLabel*>(name)->text();
        };
        const auto buttonText = [&dialog](const char* name) {
            return dialog.findChild<QAbstractButton*>(name)->text();
        };
        TipTexts shown;
        shown.message = text("pro_text");
        shown.note1 = text("flush_str1");
        shown.note2 = text("flush_str2");
        shown.note3 = text("flush_str3");
        shown.okText = buttonText("btn_dir_ok");
        shown.cancelText = buttonText("btn_dir_cancel");
        shown.title = text("title_name");
        return shown;
    }
};
