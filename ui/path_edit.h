#pragma once

#include <QLineEdit>

/// A read-only line for a folder: when the path does not fit, its middle gives way to an
/// ellipsis, so the start and the last folders, which tell folders apart, stay in sight; the
/// whole path is its tooltip. text() keeps the whole path.
class PathEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit PathEdit(QWidget* parent = nullptr);

    /// The text as drawn at the current width.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRect textArea() const;
};
