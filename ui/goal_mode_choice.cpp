/*
 * Ties the mode combo, the level slider and the two spin boxes to the saved goal settings and the
 * collection. The constructor fills the controls from the settings before it connects to them, so
 * restoring a choice is not taken for a change. From then on onChanged() reads the mode, size and
 * similarity back, saves them and hands the collection a new goal. The slider has its own
 * connections here, which only record and save the level.
 */
#include "ui/goal_mode_choice.h"

#include "collection/picture_collection.h"
#include "ui_page_format.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// The combo's entries, in the order the layout lists them.
constexpr GoalKind entries[] = {GoalKind::Level, GoalKind::MaxSize, GoalKind::Similarity,
                                GoalKind::Lossless};

GoalKind kindAt(int index)
{
    // Index 0, the -1 of a combo without a selection and an index past the end all give Level.
    return index > 0 && index < static_cast<int>(std::size(entries)) ? entries[index]
                                                                     : GoalKind::Level;
}

int indexOf(GoalKind kind)
{
    const auto* found = std::find(std::begin(entries), std::end(entries), kind);
    return found == std::end(entries) ? 0 : static_cast<int>(found - std::begin(entries));
}

} // namespace

GoalModeChoice::GoalModeChoice(Ui::PageFormat& page, PictureCollection& collection, QObject* parent)
    : QObject(parent), m_page(page), m_collection(collection), m_settings(loadGoalSettings())
{
    {
        // The blockers keep listeners from seeing a half-filled page, and end with this scope,
        // before the level is set.
        const QSignalBlocker mode(m_page.cb_goal_mode);
        const QSignalBlocker size(m_page.sb_max_size);
        const QSignalBlocker similarity(m_page.sb_similarity);
        m_page.cb_goal_mode->setCurrentIndex(indexOf(m_settings.kind));
        m_page.sb_max_size->setValue(m_settings.maxSizeKb);
        m_page.sb_similarity->setValue(m_settings.similarityPercent / 100.0);
    }
    showChoice();
    m_collection.setGoal(m_settings.goal());
    // Unblocked: the window shows the level and hands it to the collection as for a move.
    m_page.sb_quarlity->setValue(m_settings.level);
    connect(m_page.sb_quarlity, &QSlider::valueChanged, this, [this](int level) {
        // Every step updates the level in memory; a move by key or wheel leaves the slider not
        // held down and is saved at once.
        m_settings.level = level;
        // A drag rewrites the settings once, when it ends.
        if (!m_page.sb_quarlity->isSliderDown())
            saveGoalSettings(m_settings);
    });
    // Saves the level a drag ended on, since the steps during it were not written.
    connect(m_page.sb_quarlity, &QSlider::sliderReleased, this,
            [this] { saveGoalSettings(m_settings); });
    connect(m_page.cb_goal_mode, &QComboBox::currentIndexChanged, this, &GoalModeChoice::onChanged);
    connect(m_page.sb_max_size, &QSpinBox::valueChanged, this, &GoalModeChoice::onChanged);
    connect(m_page.sb_similarity, &QDoubleSpinBox::valueChanged, this, &GoalModeChoice::onChanged);
}

void GoalModeChoice::showChoice()
{
    const GoalKind kind = m_settings.kind;
    m_page.sb_quarlity->setVisible(kind == GoalKind::Level);
    m_page.text_quarlity->setVisible(kind == GoalKind::Level);
    m_page.sb_max_size->setVisible(kind == GoalKind::MaxSize);
    m_page.sb_similarity->setVisible(kind == GoalKind::Similarity);
    // The hint suggests a higher level, which only the level mode has.
    m_page.text_hint->setVisible(kind == GoalKind::Level);
}

void GoalModeChoice::onChanged()
{
    // All three values are read whichever control changed, so the hidden ones keep theirs in the
    // settings.
    m_settings.kind = kindAt(m_page.cb_goal_mode->currentIndex());
    m_settings.maxSizeKb = m_page.sb_max_size->value();
    // Rounded because a product that lands a hair under 97 would be cut to 96 by the cast alone.
    m_settings.similarityPercent =
        static_cast<int>(std::lround(m_page.sb_similarity->value() * 100.0));
    showChoice();
    saveGoalSettings(m_settings);
    m_collection.setGoal(m_settings.goal());
}
