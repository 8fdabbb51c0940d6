#include "ui/preview_pane_sizer.h"

#include "ui/resize_follower.h"

#include <QLayout>
#include <QWidget>

#include <algorithm>

namespace {

constexpr int paneWidth = 395;
constexpr int paneHeight = 295;
// The page's width in the window's default width (1020): the column takes 395 of it.
constexpr int defaultPageWidth = 1020;

} // namespace

PreviewPaneSizer::PreviewPaneSizer(const PreviewPaneWidgets& widgets, QObject* parent)
    : QObject(parent), m_widgets(widgets)
{
    new ResizeFollower(
        m_widgets.page, [this] { follow(); }, this);
}

void PreviewPaneSizer::follow()
{
    const QSize page = m_widgets.page->size();
    const int width = std::max(paneWidth, page.width() * paneWidth / defaultPageWidth);
    // What the column holds besides the pane: the pane's title bar, the gap and the settings.
    // Read from the fixed heights, which hold before the first layout too.
    const int titleBar = m_widgets.previewBox->minimumHeight() - m_widgets.pane->minimumHeight();
    const int gap = m_widgets.column->layout() ? m_widgets.column->layout()->spacing() : 0;
    const int room =
        page.height() - titleBar - gap - m_widgets.settings->minimumSizeHint().height();
    const int height = std::max(paneHeight, std::min(width * paneHeight / paneWidth, room));
    m_widgets.column->setFixedWidth(width);
    m_widgets.pane->setFixedSize(width, height);
    m_widgets.previewBox->setFixedHeight(height + titleBar);
}
