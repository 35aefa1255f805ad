#include "QtTranslations.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace {

// "qt" brings qtbase and qtmultimedia with it; the web engine's (its page
// menu, a page's own message boxes) stands apart.
const char *const Catalogs[] = {"qt", "qtwebengine"};

} // namespace

QtTranslations::QtTranslations(const QLocale &locale, const QString &folder)
{
    // The windows are laid out for left to right; a catalog of a language
    // written the other way would otherwise turn every window round.
    if (qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        QGuiApplication::setLayoutDirection(Qt::LeftToRight);
    for (const char *catalog : Catalogs) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(locale, QString::fromLatin1(catalog), QStringLiteral("_"), folder)
            && QCoreApplication::installTranslator(translator.get()))
            m_translators.push_back(std::move(translator));
    }
}

QtTranslations::~QtTranslations()
{
    for (const auto &translator : m_translators)
        QCoreApplication::removeTranslator(translator.get());
}

QStringList QtTranslations::files() const
{
    QStringList files;
    for (const auto &translator : m_translators)
        files << translator->filePath();
    return files;
}

QString QtTranslations::qtFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}
