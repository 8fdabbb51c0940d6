#include "update_prompts.h"

#include <QCoreApplication>

namespace {

TipTexts updateOffer()
{
    TipTexts texts;
    texts.title = QCoreApplication::translate("UpdatePrompts", "更新");
    texts.message =
        QCoreApplication::translate("UpdatePrompts", "发现新版本，是否立即升级到最新版本?");
    texts.okText = QCoreApplication::translate("UpdatePrompts", "下载更新");
    return texts;
}

} // namespace

TipTexts startupUpdateTexts(const QString& notes)
{
    TipTexts texts = updateOffer();
    texts.note1 = notes;
    return texts;
}

TipTexts menuUpdateTexts()
{
    TipTexts texts = updateOffer();
    texts.note1 =
        QCoreApplication::translate("UpdatePrompts", "1、修复预览偶尔导致程序崩溃的问题；");
    texts.note2 = QCoreApplication::translate("UpdatePrompts", "2、优化程序,提升程序的运行效率；");
    texts.note3 = QCoreApplication::translate("UpdatePrompts", "3、修复其他累积的bug。");
    return texts;
}

TipTexts noUpdateServiceTexts(const QString& configPath)
{
    TipTexts texts =
        notice(QCoreApplication::translate("UpdatePrompts", "未配置更新服务，无法检查更新。"));
    texts.note1 =
        QCoreApplication::translate("UpdatePrompts", "请在此文件的 [Service] 中设置 url：");
    texts.note2 = configPath;
    return texts;
}

TipTexts upToDateTexts()
{
    return notice(QCoreApplication::translate("UpdatePrompts", "当前已是最新版!"));
}

TipTexts updaterFailedTexts()
{
    return notice(QCoreApplication::translate("UpdatePrompts", "无法启动升级程序，请稍后重试。"));
}
