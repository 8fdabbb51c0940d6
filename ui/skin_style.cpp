#include "skin_style.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStyle>
#include <QWidget>

namespace {

void repolish(QWidget* widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

} // namespace

void installUiStyle(QApplication& app)
{
    // The layouts' face is the Windows CJK UI font; the Debian font stands in where it is missing.
    QFont font = app.font();
    font.setFamilies({QStringLiteral("Microsoft YaHei"), QStringLiteral("WenQuanYi Micro Hei"),
                      QStringLiteral("Noto Sans CJK SC"), QStringLiteral("sans-serif")});
    font.setPixelSize(18);
    app.setFont(font);

    QFile sheet(QStringLiteral(":/skins/default.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}

void setSkin(QWidget* widget, const QString& skin)
{
    widget->setProperty("skin", skin);
    repolish(widget);
}

void setStyleClass(QWidget* widget, const QString& cls)
{
    widget->setProperty("cls", cls);
    repolish(widget);
}
