#include "collection_fixture.h"

const QString CollectionFixture::loading = TestWindow::loading();
const QString CollectionFixture::estimating = TestWindow::estimating();

void CollectionFixture::SetUp()
{
    m_folder = freshFolder("pictures");
    m_collection = std::make_unique<PictureCollection>(m_window, m_isRunning);
}

std::string CollectionFixture::picture(const std::string& name, int width, int height)
{
    const std::string path = m_folder + name;
    makePicture(path, width, height);
    return path;
}

bool CollectionFixture::allLoaded()
{
    for (const TestWindow::Row& row : m_window.rows) {
        if (row[1] == loading)
            return false;
    }
    return m_collection->sequencer().isEmpty();
}

bool CollectionFixture::allEstimated()
{
    for (const TestWindow::Row& row : m_window.rows) {
        if (row[3] == estimating)
            return false;
    }
    return !m_collection->estimator().isWorking();
}

bool CollectionFixture::idle()
{
    return m_collection->sequencer().isEmpty() && !m_collection->sequencer().isBusy();
}
