/*
 * Checks where DocumentsFolder points: a given path is made absolute, with .. resolved and the
 * trailing slash dropped, and without one it uses the Qt app-data location.
 */
#include "backends/qt/system/DocumentsFolder.h"

#include <QDir>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace terrabo {
namespace {

TEST(DocumentsFolder, OverrideWinsAndIsMadeAbsolute) {
    const DocumentsFolder given("/tmp/docs/../terrabo-docs/");
    EXPECT_EQ(given.path(), "/tmp/terrabo-docs");
    EXPECT_EQ(given.filePath("name.plist"), "/tmp/terrabo-docs/name.plist");

    const DocumentsFolder relative("here");
    EXPECT_EQ(relative.path(), QDir::current().absoluteFilePath("here").toStdString());
}

TEST(DocumentsFolder, DefaultIsTheAppDataFolder) {
    // Test mode points the standard locations at a test folder, so real app data is untouched; it
    // is switched off again at the end.
    QStandardPaths::setTestModeEnabled(true);
    const std::string expected =
        QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(DocumentsFolder().path(), expected);
    QStandardPaths::setTestModeEnabled(false);
}

} // namespace
} // namespace terrabo
