#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTranslator;

// Qt's own texts in the user's language: the buttons of message boxes, the
// file, folder and printer dialogs, the print preview, the page viewer's
// menus. The program's own texts are fixed and stay as they are, and so does
// the direction of its windows. Installed on the application while this
// lives, which is from before the first window on.
class QtTranslations final
{
    Q_DISABLE_COPY_MOVE(QtTranslations)

public:
    // Qt's catalogs for the first of the locale's languages that Qt has, read
    // from `folder`. Where Qt has none, Qt's texts stay English.
    explicit QtTranslations(const QLocale &locale = QLocale::system(), const QString &folder = qtFolder());
    ~QtTranslations();

    // The catalog files installed; empty when Qt has none for the language.
    QStringList files() const;

    // Where Qt's catalogs are installed (on Debian by qt6-translations-l10n).
    static QString qtFolder();

private:
    std::vector<std::unique_ptr<QTranslator>> m_translators;
};
