#pragma once

#include "ui/goal_settings.h"

#include <QObject>

class PictureCollection;

namespace Ui {
class PageFormat;
}

/// The mode beside the level slider and its value: the slider for the level, a size in KB for
/// the target size, a similarity for the same look. Shows the control of the chosen mode, hands
/// every change to the collection and keeps it, and the level, in the settings.
class GoalModeChoice : public QObject
{
    Q_OBJECT

public:
    /// Shows the saved choice and level and gives them to the collection.
    GoalModeChoice(Ui::PageFormat& page, PictureCollection& collection, QObject* parent);

private:
    void showChoice();
    void onChanged();

    Ui::PageFormat& m_page;
    PictureCollection& m_collection;
    GoalSettings m_settings;
};
