#pragma once

#include "collection/picture_collection.h"
#include "test_support.h"
#include "test_window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

/// A collection over a TestWindow with pictures made at test time.
class CollectionFixture : public testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override { m_collection.reset(); }

    std::string picture(const std::string& name, int width = 64, int height = 48);
    bool allLoaded();
    bool allEstimated();
    bool idle();

    static const QString loading;
    static const QString estimating;

    std::string m_folder;
    TestWindow m_window;
    std::atomic<bool> m_isRunning = false;
    std::unique_ptr<PictureCollection> m_collection;
};

inline QString q(const std::string& text)
{
    return QString::fromStdString(text);
}
