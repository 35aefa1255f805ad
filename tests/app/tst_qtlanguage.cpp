/*
 * Checks that Qt's own dialogs and standard buttons follow the desktop language through
 * QtTranslations, while the program's own texts stay as written. A QtTranslations object installs
 * Qt's catalogs for its locale only while it lives, so each row starts again from English. The
 * dialog rows build a small course in a temporary folder and open a dialog from a Form4 button, a
 * question or the course chooser. They read its texts through a timer that catches the modal
 * dialog while the opening call blocks.
 */
#include "Components.h"
#include "CourseChooser.h"
#include "CourseFolders.h"
#include "Messages.h"
#include "ProgramWindows.h"
#include "QtTranslations.h"
#include "TestCourse.h"
#include "Unit4.h"
#include "WidgetTestMain.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// Everything a dialog says: its caption and the texts of its buttons, labels
// and tool bar commands, without the marks of their access keys.
QStringList shownTexts(const QWidget *dialog)
{
    // findChildren searches the whole tree of children, so buttons, labels and actions inside
    // nested layouts and tool bars are all collected.
    QStringList texts{dialog->windowTitle()};
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        texts << button->text();
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        texts << label->text();
    for (const QAction *action : dialog->findChildren<QAction *>())
        texts << action->text();
    // Widgets without text, such as icon-only buttons, would add empty strings; these are dropped
    // before the access-key marks are removed.
    texts.removeAll(QString());
    for (QString &text : texts)
        text.remove(QLatin1Char('&'));
    return texts;
}

// The texts of the modal dialog that `open` runs, which is then cancelled.
QStringList textsOfDialogOpenedBy(const std::function<void()> &open)
{
    // open() blocks in the dialog's own event loop, where the timer keeps firing every 50 ms. The
    // first tick that finds a shown modal widget reads its texts and cancels it, which lets open()
    // return. If no dialog ever shows, texts stays empty.
    QStringList texts;
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll.stop();
        texts = shownTexts(modal);
        // A QDialog is rejected so its exec() returns; any other modal widget is closed.
        if (auto *dialog = qobject_cast<QDialog *>(modal))
            dialog->reject();
        else
            modal->close();
    });
    poll.start();
    open();
    return texts;
}

QByteArray archive(const QString &text)
{
    // A single-part MHTML web archive whose UTF-8 page holds the text in one paragraph, used for
    // the cover and the help.
    return QStringLiteral("MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                          "Content-Location: file:///page.htm\r\n\r\n"
                          "<html><body><p>%1</p></body></html>\r\n--b--\r\n")
        .arg(text)
        .toUtf8();
}

} // namespace

// Qt's own dialogs in the user's language, the program's own texts as they
// are. This test runs with LANG=ru_RU.UTF-8 (set by CTest).
class TestQtLanguage : public QObject
{
    Q_OBJECT

private slots:
    void catalogsForTheLanguage_data();
    void catalogsForTheLanguage();
    void windowsStayLeftToRight();
    void russianDesktopGivesRussianCatalogs();
    void dialogsSpeakRussian_data();
    void dialogsSpeakRussian();
};

void TestQtLanguage::catalogsForTheLanguage_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<bool>("withCatalogs"); // false: read from a folder without any
    QTest::addColumn<QString>("cancel");    // what Qt's "Cancel" button then reads

    QTest::newRow("Russian") << "ru_RU" << true << "Отмена";
    QTest::newRow("Ukrainian") << "uk_UA" << true << "Скасувати";
    QTest::newRow("German") << "de_DE" << true << "Abbrechen";
    QTest::newRow("Portuguese of Brazil, by its country") << "pt_BR" << true << "Cancelar";
    QTest::newRow("a language Qt has no catalog for stays English") << "eo" << true << "Cancel";
    QTest::newRow("the C locale stays English") << "C" << true << "Cancel";
    QTest::newRow("no catalogs installed stays English") << "ru_RU" << false << "Cancel";
}

void TestQtLanguage::catalogsForTheLanguage()
{
    QFETCH(QString, locale);
    QFETCH(bool, withCatalogs);
    QFETCH(QString, cancel);

    // Qt's standard buttons take their text from the QPlatformTheme context, so this lookup shows
    // which catalog is in force; with none installed it returns the source text.
    const auto buttonText = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
    QCOMPARE(buttonText(), QString("Cancel"));
    QTemporaryDir empty;
    {
        const QtTranslations translations(QLocale(locale), withCatalogs ? QtTranslations::qtFolder() : empty.path());
        QCOMPARE(buttonText(), cancel);
        // No catalog is loaded exactly when the text stays English: for eo, C and the empty folder
        // the list of files is empty.
        QCOMPARE(translations.files().isEmpty(), cancel == QLatin1String("Cancel"));
    }
    // Gone with the object: the next row starts from English.
    QCOMPARE(buttonText(), QString("Cancel"));
}

void TestQtLanguage::windowsStayLeftToRight()
{
    // Qt's catalog of a language written right to left turns the application
    // round; the program's windows are laid out left to right.
    const QtTranslations translations(QLocale("he_IL"));
    // Without a loaded Hebrew catalog, the direction check below would pass whether or not the
    // program keeps its windows left to right.
    QVERIFY(!translations.files().isEmpty());
    // Installing a translator posts a LanguageChange event, and the application takes its
    // direction from the catalog when it handles that event, so the event must be processed before
    // the check.
    QCoreApplication::processEvents();
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
    QWidget window;
    QCOMPARE(window.layoutDirection(), Qt::LeftToRight);
}

void TestQtLanguage::russianDesktopGivesRussianCatalogs()
{
    QVERIFY2(QLocale::system().language() == QLocale::Russian,
             qPrintable("this test runs with LANG=ru_RU.UTF-8; the system locale is " + QLocale::system().name()));
    // Built without arguments, it takes the system locale and Qt's own catalog folder.
    const QtTranslations translations;
    QVERIFY2(QFileInfo::exists(QtTranslations::qtFolder() + "/qtbase_ru.qm"),
             "Qt's catalogs are not installed (Debian: qt6-translations-l10n)");
    // qt_ru.qm is Qt's meta catalog that loads qtbase_ru.qm and the other module catalogs, so only
    // it and the web engine's catalog are listed, in this order.
    QCOMPARE(translations.files(),
             QStringList({QtTranslations::qtFolder() + "/qt_ru.qm", QtTranslations::qtFolder() + "/qtwebengine_ru.qm"}));
}

void TestQtLanguage::dialogsSpeakRussian_data()
{
    // Either the object name of a button on Form4, or confirm for a question of the program, or
    // chooser for the course chooser's folder dialog.
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QStringList>("russian");
    QTest::addColumn<QStringList>("english"); // none of these may show

    const QStringList fileRussian{"Открыть", "Отмена", "Перейти к:", "Имя файла:", "Типы файлов:"};
    const QStringList fileEnglish{"Open", "Cancel", "Look in:", "File name:", "Files of type:"};
    QTest::newRow("the editor's file dialog (Выбрать HTML документ)") << "Button13" << fileRussian << fileEnglish;
    QTest::newRow("the editor's picture dialog (Выбрать рисунок или схему)") << "Button14" << fileRussian << fileEnglish;
    QTest::newRow("the journal's print preview (Печать)")
        << "Button2"
        << QStringList{"Просмотр печати: Результаты учебной деятельности учащихся", "Печать", "Параметры страницы",
                       "Следующая страница"}
        << QStringList{"Print Preview", "Print", "Page setup", "Next page"};
    // The question is the program's own text and stays as it is.
    QTest::newRow("a question of the program") << "confirm" << QStringList{"Delete record?", "Да", "Нет"}
                                                << QStringList{"Yes", "No"};
    QTest::newRow("the course chooser's folder dialog")
        << "chooser" << QStringList{"Выбрать", "Отмена", "Каталог:"} << QStringList{"Choose", "Cancel", "Directory:"};
}

void TestQtLanguage::dialogsSpeakRussian()
{
    QFETCH(QString, dialog);
    QFETCH(QStringList, russian);
    QFETCH(QStringList, english);

    // As the program does it, before its first window.
    const QtTranslations translations;
    TestCourse course;
    course.exec("INSERT INTO urok (urok) VALUES ('Урок')");
    course.writeFile("log.log", "Урок\r\n");
    course.writeFile("zas.mht", archive("Обложка"));
    course.writeFile("help.mht", archive("Справка"));
    QTemporaryDir home;
    // Settings kept in a temporary folder, so the course chooser reads and writes no real list of
    // recent courses.
    QSettings settings(home.filePath("korvelta.conf"), QSettings::IniFormat);
    RecentCourses recent(settings);

    std::function<void()> open;
    // Declared outside the branches, so the windows and the chooser that the open lambdas capture
    // by reference live until the dialog has been read.
    std::unique_ptr<ProgramWindows> windows;
    std::unique_ptr<CourseChooser> chooser;
    if (dialog == QLatin1String("confirm")) {
        open = [] { Messages::confirm("Delete record?"); };
    } else if (dialog == QLatin1String("chooser")) {
        chooser = std::make_unique<CourseChooser>(recent, QString(), home.filePath("demo"));
        chooser->show();
        open = [&] { chooser->browse(); };
    } else {
        windows = std::make_unique<ProgramWindows>();
        Form4->show();
        QVERIFY(QTest::qWaitForWindowExposed(Form4));
        // component finds the button on Form4 by the object name given in the dialog column.
        open = [&] { component<QPushButton>(Form4, dialog)->click(); };
    }

    const QStringList texts = textsOfDialogOpenedBy(open);
    QVERIFY2(!texts.isEmpty(), "no dialog was opened");
    for (const QString &text : russian)
        QVERIFY2(texts.contains(text), qPrintable(QString("\"%1\" is not shown; shown: %2").arg(text, texts.join(" | "))));
    for (const QString &text : english)
        QVERIFY2(!texts.contains(text), qPrintable(QString("\"%1\" is shown in English").arg(text)));
}

KORVELTA_WIDGET_TEST_MAIN(TestQtLanguage)
#include "tst_qtlanguage.moc"
