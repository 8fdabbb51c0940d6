#pragma once

#include "collection/picture_collection.h"
#include "test_support.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

/// A collection over a TestWindow with pictures made at test time.
class CollectionFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override
    {
        // A worker held at the gate must be let go before the collection waits for it.
        m_gate.open();
        m_collection.reset();
    }

    /// A new collection working on `jobs` pictures at once, followed by the window.
    void useJobs(int jobs);
    std::string picture(const std::string& name, int width = 64, int height = 48);
    /// Every row shows its details and no picture waits for them.
    bool allLoaded();
    /// Every row shows its estimate (or why there is none) and the estimation rests.
    bool allEstimated();
    /// Nothing loads, estimates or runs.
    bool idle();
    /// Starts a run and waits for its end.
    bool runBatch(const QString& outputFolder = {});

    /// The picture shown in a row, and its record.
    PictureId idAt(int row) const { return m_window.ids.at(static_cast<std::size_t>(row)); }
    PictureRecord recordAt(int row) const;
    /// The path of the picture shown in a row.
    std::string sourceAt(int row) const { return recordAt(row).item.sourcePath; }

    static const QString loading;
    static const QString estimating;

    std::string m_folder;
    TestWindow m_window;
    /// Workers connected to it directly wait there until the test opens it.
    WorkerGate m_gate;
    std::unique_ptr<PictureCollection> m_collection;
};

inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}
