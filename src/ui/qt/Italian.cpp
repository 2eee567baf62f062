/*
 * Makes Italian the default locale, then installs Qt's translation at most once; the application
 * object must already exist.
 */
#include "ui/qt/Italian.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace corvane {

bool SpeakItalian() {
  const QLocale italian(QLocale::Italian, QLocale::Italy);
  // Stays in force even when the load below fails.
  QLocale::setDefault(italian);
  // Lives as long as the application that uses it.
  static QTranslator* translator = nullptr;
  if (translator != nullptr) return true;
  auto* loaded = new QTranslator(QCoreApplication::instance());
  if (!loaded->load(italian, QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete loaded;
    return false;
  }
  QCoreApplication::installTranslator(loaded);
  // Set only after a successful load, so a later call tries a failed one again.
  translator = loaded;
  return true;
}

}  // namespace corvane
