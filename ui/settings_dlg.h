#pragma once

#include "engine/output_options.h"

#include <QDialog>

class QCheckBox;

/// The settings dialog of the main menu ("设置"): what published files keep.
class SettingsDlg : public QDialog
{
    Q_OBJECT
public:
    SettingsDlg(const OutputOptions& options, QWidget* parent);

    /// The choices as the boxes show them.
    OutputOptions options() const;

private:
    QCheckBox* m_strip;
    QCheckBox* m_keepDate;
};
