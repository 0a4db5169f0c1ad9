#pragma once
// Where the editor compiles the campaign for its map and its series: a folder
// in memory (/dev/shm) when there is one. The data files are written with
// synced writes, which cost a fifth of a second per compile on a disk and
// nothing in memory; the folder is thrown away with the editor.
#include <QDir>
#include <QFileInfo>
#include <QString>

namespace qel::editor {

inline QString scratchTemplate() {
    const QFileInfo shm(QStringLiteral("/dev/shm"));
    const QString base = shm.isDir() && shm.isWritable() ? shm.filePath() : QDir::tempPath();
    return base + QStringLiteral("/qelvarin-editor-XXXXXX");
}

}  // namespace qel::editor
