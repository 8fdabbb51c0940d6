#pragma once

#include <QString>
#include <QWidget>

/// The widget of `window` called `name`, found by object name as any outside script finds it, so
/// tests and benchmarks need none of the window's private forms. Ends the program when there is
/// none of that type, so a renamed widget fails loudly.
template <class T> T* namedWidget(const QWidget& window, const char* name)
{
    T* widget = window.findChild<T*>(QString::fromLatin1(name));
    if (widget == nullptr)
        qFatal("The window has no %s called %s", T::staticMetaObject.className(), name);
    return widget;
}
