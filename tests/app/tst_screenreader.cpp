#include "AccessibilityBus.h"
#include "AccessibleTree.h"
#include "FixtureFile.h"
#include "TestCourse.h"
#include "WindowManager.h"
#include "Xdotool.h"

#include <QDate>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#ifndef KORVELTA_PROGRAM
#error "KORVELTA_PROGRAM must name the program under test"
#endif

namespace {

const QString Lesson = QStringLiteral("Закон Ома");
const QString ArchiveLesson = QStringLiteral("Урок в архиве");
const QString Learner = QStringLiteral("Petrov Ivan");
const QString Group = QStringLiteral("EL-12");
constexpr int Questions = 5;
const QString Letters = QStringLiteral("ABCDE");

// Keys pressed one after another, as a learner presses them.
void press(const QStringList &keys)
{
    for (const QString &key : keys) {
        xdotool({"key", "--clearmodifiers", key});
        QTest::qWait(150);
    }
}

bool windowShown(const QString &title)
{
    return !xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).isEmpty();
}

// The keyboard layout of the test display while it lives; the US layout again afterwards.
class KeyboardLayout final
{
public:
    explicit KeyboardLayout(const QString &layout) { set(layout); }
    ~KeyboardLayout() { set(QStringLiteral("us")); }
    KeyboardLayout(const KeyboardLayout &) = delete;
    KeyboardLayout &operator=(const KeyboardLayout &) = delete;

private:
    static void set(const QString &layout)
    {
        QProcess::execute(QStringLiteral("setxkbmap"), {layout});
        QTest::qWait(300);
    }
};

QByteArray archive(const QString &body)
{
    return QStringLiteral("MIME-Version: 1.0\r\n"
                          "Content-Type: multipart/related; boundary=\"b\"; type=\"text/html\"\r\n\r\n"
                          "--b\r\nContent-Type: text/html; charset=\"utf-8\"\r\n"
                          "Content-Location: file:///page.htm\r\n\r\n"
                          "<html><body>%1</body></html>\r\n--b--\r\n")
        .arg(body)
        .toUtf8();
}

// A course of two lessons, the first with a test of five questions whose
// pages say their right answer; the cover, the help and the lesson pages
// hold headings, paragraphs, a table, a link and a picture.
void writeCourse(TestCourse &course)
{
    course.exec("INSERT INTO urok (urok, htm, test) VALUES (?, 'uroki\\ohm.htm', 'testy\\ohm\\otwet.txt')", {Lesson});
    course.exec("INSERT INTO urok (urok, htm) VALUES (?, 'uroki\\archive.mht')", {ArchiveLesson});
    course.writeFile("log.log", (Lesson + "\r\n" + ArchiveLesson + "\r\n").toUtf8().prepend("\xEF\xBB\xBF"));
    course.writeFile("zas.mht", archive("<h1>Обложка курса</h1><p>Курс об электрических цепях.</p>"));
    course.writeFile("help.mht", archive("<h1>Справка</h1><p>Стрелки выбирают тему урока.</p>"));
    course.writeFile("uroki/schema.png", FixtureFile::png(40, 20, Qt::darkBlue));
    course.writeFile("uroki/ohm.htm",
                     QStringLiteral("<html><head><meta charset=\"utf-8\"><title>Закон Ома</title></head><body>"
                                    "<h1>Закон Ома</h1><p>Сила тока прямо пропорциональна напряжению.</p>"
                                    "<img src=\"schema.png\" alt=\"Схема цепи с резистором\">"
                                    "<table><tr><th>Величина</th><th>Единица</th></tr>"
                                    "<tr><td>Сила тока</td><td>ампер</td></tr></table>"
                                    "<p><a href=\"#formula\">К формуле</a></p><h2 id=\"formula\">Формула</h2>"
                                    "<p>I = U / R</p></body></html>")
                         .toUtf8());
    course.writeFile("uroki/archive.mht", archive("<h1>Урок из архива</h1><p>Текст урока в веб-архиве.</p>"));
    QByteArray key;
    for (int question = 1; question <= Questions; ++question) {
        const QChar right = Letters.at((question * 3) % 5);
        key += QString(right).toLatin1() + "\r\n";
        course.writeFile(QStringLiteral("testy/ohm/%1.htm").arg(question),
                         QStringLiteral("<html><head><meta charset=\"utf-8\"></head><body><h1>Вопрос %1</h1>"
                                        "<p>Правильный ответ: %2</p><p>A) один</p><p>B) два</p><p>C) три</p>"
                                        "<p>D) четыре</p><p>E) пять</p></body></html>")
                             .arg(question)
                             .arg(right)
                             .toUtf8());
    }
    course.writeFile("testy/ohm/otwet.txt", key);
}

} // namespace

// The real program on a desktop where a screen reader runs (the AT-SPI
// accessibility bus on, a screen reader's flag set), read the way a screen
// reader reads it and driven with the keyboard alone through the X display.
class TestScreenReader : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pagesAreReadOut_data();
    void pagesAreReadOut();
    void wholeTestTakenWithKeys();

private:
    // Starts the program, types the learner on the start screen and enters.
    void startAndEnter();
    AccessibleNode application() const;
    AccessibleNode window(const QString &title) const;
    // The page on show in the viewer of that name: its "web document".
    AccessibleNode document(const AccessibleNode &window, const QString &viewer) const;
    // The first object of the window, depth first, that says it has the focus
    // (a list's current item says so also while the list has not).
    AccessibleNode focused(const AccessibleNode &window) const;
    // Alt, then Left until the screen reader says the menu bar's command of
    // that caption has the keys, then Enter.
    void chooseMenuCommand(const QString &caption);

    std::unique_ptr<TestCourse> m_course;
    std::unique_ptr<AccessibilityBus> m_bus;
    std::unique_ptr<AccessibleTree> m_tree;
    std::unique_ptr<WindowManager> m_windowManager;
    QProcess m_program;
};

void TestScreenReader::init()
{
    for (const char *tool : {"xdotool", "setxkbmap"}) {
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            QSKIP(qPrintable(QStringLiteral("%1 is not installed").arg(QString::fromLatin1(tool))));
    }
    m_bus = std::make_unique<AccessibilityBus>();
    if (!m_bus->isValid())
        QSKIP(qPrintable(m_bus->error()));
    m_tree = std::make_unique<AccessibleTree>(m_bus->accessibilityAddress());
    QVERIFY(m_tree->isConnected());
    m_windowManager = std::make_unique<WindowManager>();
    QVERIFY(m_windowManager->ready());
    m_course = std::make_unique<TestCourse>();
    writeCourse(*m_course);
}

void TestScreenReader::cleanup()
{
    if (m_program.state() != QProcess::NotRunning) {
        m_program.terminate();
        if (!m_program.waitForFinished(10000))
            m_program.kill();
        m_program.waitForFinished(5000);
    }
    m_windowManager.reset();
    m_tree.reset();
    m_bus.reset();
    m_course.reset();
}

void TestScreenReader::startAndEnter()
{
    m_program.setWorkingDirectory(m_course->path());
    m_program.setProcessEnvironment(m_bus->environment());
    m_program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_program.start(QStringLiteral(KORVELTA_PROGRAM), {});
    QVERIFY(m_program.waitForStarted());

    // The start screen is read out with its boxes named by their captions.
    AccessibleNode nameBox;
    QTRY_VERIFY_WITH_TIMEOUT((nameBox = m_tree->find(application(), "text", "Введите ФИО")).isValid(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->states(nameBox).contains("focused"), 10000);
    xdotool({"type", "--delay", "40", Learner});
    press({"Tab"});
    xdotool({"type", "--delay", "40", Group});
    press({"Return"});
    QTRY_VERIFY_WITH_TIMEOUT(windowShown("Обучающая система"), 20000);

    // The keys are in the topic tree, and no topic has opened by that.
    const AccessibleNode main = window("Обучающая система");
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(main)), QString("Список тем"), 10000);
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->readOut(document(main, "Страница урока")).contains("heading: Обложка курса"),
                             20000);
}

AccessibleNode TestScreenReader::application() const
{
    return m_tree->application(QStringLiteral("korvelta"), m_program.processId());
}

AccessibleNode TestScreenReader::window(const QString &title) const
{
    const AccessibleNode app = application();
    for (const AccessibleNode &top : m_tree->children(app)) {
        if (m_tree->name(top) == title && m_tree->states(top).contains("showing"))
            return top;
    }
    return {};
}

AccessibleNode TestScreenReader::document(const AccessibleNode &window, const QString &viewer) const
{
    const AccessibleNode view = m_tree->find(window, [&](const AccessibleNode &node) {
        return m_tree->name(node) == viewer && m_tree->role(node) != "web document";
    });
    return m_tree->find(view, [&](const AccessibleNode &node) { return m_tree->role(node) == "web document"; });
}

AccessibleNode TestScreenReader::focused(const AccessibleNode &window) const
{
    return m_tree->find(window, [&](const AccessibleNode &node) {
        return node != window && m_tree->states(node).contains("focused");
    });
}

void TestScreenReader::chooseMenuCommand(const QString &caption)
{
    const AccessibleNode main = window("Обучающая система");
    press({"alt"});
    QString on;
    for (int step = 0; step < 16; ++step) {
        const AccessibleNode item = m_tree->find(main, [&](const AccessibleNode &node) {
            return m_tree->role(node) == "menu item" && m_tree->states(node).contains("focused");
        });
        on = m_tree->name(item).trimmed();
        if (on == caption) {
            press({"Return"});
            return;
        }
        press({"Left"});
    }
    QFAIL(qPrintable(QStringLiteral("the keys never reached \"%1\" in the menu bar (last on \"%2\")").arg(caption, on)));
}

void TestScreenReader::pagesAreReadOut_data()
{
    QTest::addColumn<QString>("windowTitle");
    QTest::addColumn<QString>("viewer");
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QStringList>("readOut");

    QTest::newRow("the cover page, on show at the start")
        << "Обучающая система" << "Страница урока" << QStringList()
        << QStringList{"heading: Обложка курса", "Курс об электрических цепях."};
    QTest::newRow("a lesson page: heading, paragraph, picture, table, link")
        << "Обучающая система" << "Страница урока" << QStringList{"Down"}
        << QStringList{"heading: Закон Ома", "Сила тока прямо пропорциональна напряжению.",
                       "graphic: Схема цепи с резистором", "column header: Величина", "cell: ампер",
                       "link: К формуле", "heading: Формула", "I = U / R"};
    QTest::newRow("a lesson kept as a web archive")
        << "Обучающая система" << "Страница урока" << QStringList{"Down", "Down"}
        << QStringList{"heading: Урок из архива", "Текст урока в веб-архиве."};
    // "menu:" a command of the menu bar, reached by Alt and the arrow keys, and Enter.
    QTest::newRow("the help page, by the menu bar")
        << "Обучающая система" << "Страница урока" << QStringList{"menu:О программе"}
        << QStringList{"heading: Справка", "Стрелки выбирают тему урока."};
    // Then "Начать  тест" and the first slot.
    QTest::newRow("a test question")
        << "Тестирование" << "Страница вопроса" << QStringList{"Down", "menu:Начать тестирование", "Return", "Right"}
        << QStringList{"Правильный ответ:"};
}

void TestScreenReader::pagesAreReadOut()
{
    QFETCH(QString, windowTitle);
    QFETCH(QString, viewer);
    QFETCH(QStringList, keys);
    QFETCH(QStringList, readOut);

    startAndEnter();
    if (QTest::currentTestFailed())
        return;
    for (const QString &key : keys) {
        if (key.startsWith("menu:")) {
            chooseMenuCommand(key.mid(5));
            if (QTest::currentTestFailed())
                return;
            QTest::qWait(1500);
            continue;
        }
        press({key});
        // A topic chosen opens its page, and a window opened takes the keys, before the next key.
        QTest::qWait(key == "Down" || key == "Return" ? 1500 : 300);
    }

    QStringList read;
    const auto hasAll = [&] {
        read = m_tree->readOut(document(window(windowTitle), viewer));
        for (const QString &expected : readOut) {
            if (!std::any_of(read.cbegin(), read.cend(), [&](const QString &line) { return line.startsWith(expected); }))
                return false;
        }
        return true;
    };
    QTRY_VERIFY2_WITH_TIMEOUT(hasAll(), qPrintable(read.join(" | ")), 20000);
}

void TestScreenReader::wholeTestTakenWithKeys()
{
    startAndEnter();
    if (QTest::currentTestFailed())
        return;
    const AccessibleNode main = window("Обучающая система");
    press({"Down"});
    QTRY_VERIFY_WITH_TIMEOUT(m_tree->readOut(document(main, "Страница урока")).contains("heading: Закон Ома"), 20000);

    // "Начать тестирование" from the menu bar; the test window opens with the keys on "Начать  тест".
    chooseMenuCommand("Начать тестирование");
    if (QTest::currentTestFailed())
        return;
    QTRY_VERIFY_WITH_TIMEOUT(window("Тестирование").isValid(), 20000);
    const AccessibleNode testWindow = window("Тестирование");
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(testWindow)), QString("Начать  тест"), 10000);
    press({"Return"});
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(testWindow)), QString("Вопрос 1, без ответа"), 10000);

    // Each slot: the arrow key opens it, the screen reader reads its page,
    // and a letter key answers it: thirty right (ten of them typed on the
    // Russian layout), ten wrong.
    AccessibleNode shown;
    for (int slot = 1; slot <= 40; ++slot) {
        press({"Right"});
        // The right answer the page of the slot says, once that page is on show.
        const auto rightAnswer = [&](QString *read) {
            const AccessibleNode page = document(testWindow, "Страница вопроса");
            const QStringList lines = m_tree->readOut(page);
            *read = lines.join(" | ");
            if (!page.isValid() || page == shown)
                return QString();
            const QRegularExpression answer(QStringLiteral("^Правильный ответ: ([A-E])$"));
            for (const QString &line : lines) {
                const QRegularExpressionMatch match = answer.match(line);
                if (match.hasMatch())
                    return match.captured(1);
            }
            return QString();
        };
        QString right;
        QString read;
        QTRY_VERIFY2_WITH_TIMEOUT(!(right = rightAnswer(&read)).isEmpty(),
                                  qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(read)), 20000);
        shown = document(testWindow, "Страница вопроса");
        const int rightIndex = int(Letters.indexOf(right));
        const int chosen = slot <= 30 ? rightIndex : (rightIndex + 1) % 5;
        if (slot > 10 && slot <= 20) {
            const KeyboardLayout russian(QStringLiteral("ru"));
            const QStringList russianKeys = {"Cyrillic_ef", "Cyrillic_i", "Cyrillic_es", "Cyrillic_ve", "Cyrillic_u"};
            press({russianKeys.at(chosen)});
        } else {
            press({Letters.at(chosen).toLower()});
        }
        const QString expectedName = QStringLiteral("Вопрос %1, ответ %2").arg(slot).arg(Letters.at(chosen));
        QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(testWindow)), expectedName, 10000);
    }

    // Back from the row to "Закончить  тест", and Enter on it.
    press({"shift+Tab"});
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(testWindow)), QString("Закончить  тест"), 10000);
    press({"Return"});

    // The result is read with its captions; Enter on "Ок" records it.
    AccessibleNode result;
    QTRY_VERIFY_WITH_TIMEOUT((result = window("Результат тестирования")).isValid(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(result)), QString("Ок"), 10000);
    QStringList read;
    QTRY_VERIFY2_WITH_TIMEOUT((read = m_tree->readOut(result)).contains("Вы правильно ответили на: 30"),
                              qPrintable(read.join(" | ")), 10000);
    QVERIFY2(read.contains("Что составляет: 75 %"), qPrintable(read.join(" | ")));
    QVERIFY2(read.contains("Ваша оценка: 4"), qPrintable(read.join(" | ")));
    press({"Return"});

    QTRY_COMPARE_WITH_TIMEOUT(m_course->rows("SELECT urok, ocenka, fio, gruppa FROM jurnal WHERE ocenka > 0"),
                              QStringList{Lesson + "|75|" + Learner + "|" + Group}, 10000);
    // The keys are back in the main window, in the tree.
    QTRY_VERIFY_WITH_TIMEOUT(!window("Тестирование").isValid(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(m_tree->name(focused(window("Обучающая система"))), QString("Список тем"), 10000);
}

QTEST_GUILESS_MAIN(TestScreenReader)
#include "tst_screenreader.moc"
