#include "ui/qt/SettingsFolder.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace corvane {

namespace {

const char* const kLastFolderKey = "dialog/lastFolder";

QSettings Settings() { return QSettings(QStringLiteral("Corvane"), QStringLiteral("Corvane")); }

}  // namespace

void SettingsFolder::Remember(const std::string& path) {
  const QFileInfo file(QFile::decodeName(QByteArray::fromStdString(path)));
  Settings().setValue(QLatin1String(kLastFolderKey), file.absolutePath());
}

QString SettingsFolder::DialogFolder() const {
  const QString folder = Settings().value(QLatin1String(kLastFolderKey)).toString();
  if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder;
  // Before any file, the user's music (the XDG music folder), not wherever the program was
  // started from.
  const QString music = QStandardPaths::writableLocation(QStandardPaths::MusicLocation);
  return !music.isEmpty() && QFileInfo(music).isDir() ? music : QDir::homePath();
}

}  // namespace corvane
