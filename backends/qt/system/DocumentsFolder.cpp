/*
 * Resolves the folder once, at construction, to a cleaned absolute path; nothing here creates it.
 */
#include "backends/qt/system/DocumentsFolder.h"

#include <QDir>
#include <QStandardPaths>

namespace terrabo {

// A relative override is resolved against the current working directory.
DocumentsFolder::DocumentsFolder(std::string overridePath) {
    const QString chosen = overridePath.empty()
                               ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                               : QString::fromStdString(overridePath);
    path_ = QDir::cleanPath(QDir(chosen).absolutePath()).toStdString();
}

// QDir::filePath returns an absolute fileName unchanged instead of joining it.
std::string DocumentsFolder::filePath(const std::string& fileName) const {
    return QDir(QString::fromStdString(path_))
        .filePath(QString::fromStdString(fileName))
        .toStdString();
}

} // namespace terrabo
