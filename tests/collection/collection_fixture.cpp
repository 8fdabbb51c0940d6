/*
 * Gives each test a fresh folder and a picture collection whose changes a test window records, and
 * answers whether the background work has come to rest. The checks compare the texts in the
 * window's rows with the collection's own state and return at once, so tests poll them through
 * waitUntil.
 */
#include "collection_fixture.h"

const QString CollectionFixture::loading = TestWindow::loading();
const QString CollectionFixture::estimating = TestWindow::estimating();

void CollectionFixture::SetUp()
{
    m_folder = freshFolder("pictures");
    useJobs(defaultJobs());
}

void CollectionFixture::useJobs(int jobs)
{
    // The old collection goes first; assignment alone would build the new one while the old still
    // used the window.
    m_collection.reset();
    m_collection = std::make_unique<PictureCollection>(m_window, jobs);
    m_window.watch(*m_collection);
}

std::string CollectionFixture::picture(const std::string& name, int width, int height)
{
    const std::string path = m_folder + name;
    makePicture(path, width, height);
    return path;
}

PictureRecord CollectionFixture::recordAt(int row) const
{
    return m_collection->store().record(idAt(row)).value_or(PictureRecord{});
}

bool CollectionFixture::allLoaded()
{
    for (const TestWindow::Row& row : m_window.rows) {
        if (row[1] == loading)
            return false;
    }
    bool loaded = true;
    m_collection->store().readAll(
        [&loaded](const PictureRecord& record) { loaded = loaded && record.item.isLoaded; });
    return loaded;
}

bool CollectionFixture::allEstimated()
{
    for (const TestWindow::Row& row : m_window.rows) {
        if (row[3] == estimating)
            return false;
    }
    return !m_collection->isWorking();
}

bool CollectionFixture::idle()
{
    return !m_collection->isWorking() && !m_collection->isRunning();
}

bool CollectionFixture::runBatch(const QString& outputFolder)
{
    // Counted before the start, so a hide from earlier work cannot pass for this run's end.
    const int hides = m_window.hides;
    m_collection->startBatch(outputFolder);
    return waitUntil([&] { return m_window.hides > hides && !m_window.loadingShown; });
}
