/*
 * Starts the program under test as its own process and drives it through the X display with
 * xdotool, reading window ids and positions back from xdotool and titles from xprop. The helpers
 * turn a title into a window id, an id into a screen origin or the window manager's title, and a
 * point into a left click. Each step waits with a timed retry for a window to appear or go before
 * acting on it. One test types a learner on the start screen and checks the row written to the
 * course's jurnal table. The other starts in an empty home folder and checks what Return and
 * Escape do on the course chooser.
 */
#include "CourseFolders.h"
#include "TestCourse.h"
#include "Xdotool.h"

#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#ifndef KORVELTA_PROGRAM
#error "KORVELTA_PROGRAM must name the program under test"
#endif

namespace {

QString visibleWindow(const QString &title)
{
    // The title is anchored at both ends, so only an exact title matches; xdotool prints one id
    // per line and value(0) gives the first, or an empty string when nothing matches, which
    // callers use to test that a window is gone.
    const QStringList ids = xdotool({"search", "--onlyvisible", "--name", "^" + title + "$"}).split('\n');
    return ids.value(0);
}

// The course chooser, whatever the window system adds to its title.
QString chooserWindow()
{
    return xdotool({"search", "--onlyvisible", "--name", QStringLiteral("^Выбор курса")}).split('\n').value(0);
}

QPoint windowOrigin(const QString &window)
{
    const QString geometry = xdotool({"getwindowgeometry", window});
    // getwindowgeometry reports a "Position: x,y" line; without it the origin is (0,0), and the
    // clicks that add offsets to it land near the screen corner.
    const QRegularExpressionMatch m = QRegularExpression("Position: (\\d+),(\\d+)").match(geometry);
    return m.hasMatch() ? QPoint(m.captured(1).toInt(), m.captured(2).toInt()) : QPoint();
}

// The window's title as the window manager and the task bar read it.
QString netWmName(const QString &window)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {"-id", window, "_NET_WM_NAME"});
    // Waits at most ten seconds; any output not of the form name = "title" is returned whole after
    // trimming.
    xprop.waitForFinished(10000);
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const QRegularExpressionMatch m = QRegularExpression("= \"(.*)\"$").match(out);
    return m.hasMatch() ? m.captured(1) : out;
}

void clickAt(const QPoint &point)
{
    xdotool({"mousemove", QString::number(point.x()), QString::number(point.y())});
    xdotool({"click", "1"});
    // Gives the program 300 ms to handle the click before the caller types into the box the click
    // focused.
    QTest::qWait(300);
}

} // namespace

// The real program, started as a learner starts it, driven through the X display.
class TestProgram : public QObject
{
    Q_OBJECT

private slots:
    void learnerVisitReachesTheJournal();
    void startedOutsideACourse_data();
    void startedOutsideACourse();
};

void TestProgram::learnerVisitReachesTheJournal()
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");

    TestCourse course;
    // A one-lesson course: the urok row and its page, the zas.mht cover, and log.log whose first
    // topic has the lesson's name.
    course.exec("INSERT INTO urok (urok, htm) VALUES ('Lesson one', 'uroki\\one.htm')");
    course.writeFile("uroki/one.htm", "<html><body>One</body></html>");
    course.writeFile("zas.mht", "MIME-Version: 1.0\r\nContent-Type: text/html\r\n\r\n<p>cover</p>");
    course.writeFile("log.log", "Lesson one\r\nSecond topic\r\n");

    QProcess program;
    // Started in the course folder itself; startedOutsideACourse covers a folder that holds no
    // course.
    program.setWorkingDirectory(course.path());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KORVELTA_PROGRAM), {});
    QVERIFY(program.waitForStarted());

    QString start;
    // The assignment inside the condition keeps the id once found; the check is retried for up to
    // 20 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!(start = visibleWindow("Корвелта")).isEmpty(), 20000);
    const QPoint plate = windowOrigin(start);
    // The application title stands on the start screen alone.
    QCOMPARE(netWmName(start), QString("Корвелта"));
    QVERIFY(visibleWindow("Обучающая система").isEmpty());

    // The offsets are measured from the start screen's origin, so moving its boxes or button means
    // changing them here.
    clickAt(plate + QPoint(600, 451)); // the name box
    xdotool({"type", "--delay", "50", "Smith John"});
    clickAt(plate + QPoint(520, 489)); // the group box
    xdotool({"type", "--delay", "50", "GR-1"});
    clickAt(plate + QPoint(527, 538)); // "Ввод"

    QString main;
    QTRY_VERIFY_WITH_TIMEOUT(!(main = visibleWindow("Обучающая система")).isEmpty(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(visibleWindow("Корвелта").isEmpty(), 10000);
    QCOMPARE(netWmName(main), QString("Обучающая система"));

    // The first topic sits at the top of the tree, below the menu bar and the title bar.
    QTest::qWait(1000);
    const QPoint window = windowOrigin(main);
    // Clicks go from y 60 to 80 in steps of 4, six tries at most, and stop as soon as jurnal holds
    // a row, so a click that misses the topic is followed by the next one.
    for (int y = 60; y <= 80 && course.scalar("SELECT count(*) FROM jurnal").toInt() == 0; y += 4) {
        clickAt(window + QPoint(80, y));
        QTest::qWait(500);
    }

    // The visit is recorded with a grade of 0 and the name and group as typed; rows joins each
    // row's columns with |.
    QTRY_COMPARE_WITH_TIMEOUT(course.rows("SELECT urok, ocenka, fio, gruppa FROM jurnal"),
                              QStringList{"Lesson one|0|Smith John|GR-1"}, 10000);
    program.terminate();
    program.waitForFinished(10000);
}

void TestProgram::startedOutsideACourse_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<bool>("starts");
    QTest::newRow("Return opens the course used last, and the program runs there") << "Return" << true;
    QTest::newRow("Escape ends the program, nothing else shown") << "Escape" << false;
}

void TestProgram::startedOutsideACourse()
{
    QFETCH(QString, key);
    QFETCH(bool, starts);
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        QSKIP("xdotool is not installed");

    TestCourse course;
    course.writeFile("log.log", "Lesson one\r\n");
    // As the desktop menu starts it: in the home folder, which holds no course.
    QTemporaryDir home;
    const QString config = QDir(home.path()).filePath(".config");
    {
        // The inner scope destroys the QSettings before the program starts, which writes the
        // recent course to the file under the folder later given to the program as
        // XDG_CONFIG_HOME.
        QSettings settings(QDir(config).filePath("korvelta/korvelta.conf"), QSettings::IniFormat);
        RecentCourses(settings).use(course.path());
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HOME", home.path());
    environment.insert("XDG_CONFIG_HOME", config);

    QProcess program;
    program.setWorkingDirectory(home.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KORVELTA_PROGRAM), {});
    QVERIFY(program.waitForStarted());

    QString chooser;
    QTRY_VERIFY_WITH_TIMEOUT(!(chooser = chooserWindow()).isEmpty(), 20000);
    QVERIFY(visibleWindow("Корвелта").isEmpty());
    // windowfocus --sync waits until the chooser has the focus, so the key goes to it.
    xdotool({"windowfocus", "--sync", chooser});
    xdotool({"key", key});

    if (!starts) {
        // Escape: the program must end by itself within ten seconds, normally and with exit code
        // 0.
        QVERIFY(program.waitForFinished(10000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!visibleWindow("Корвелта").isEmpty(), 20000);
    QVERIFY(chooserWindow().isEmpty());
    // The working directory is read through /proc; both sides are made canonical, so a symbolic
    // link in the temporary path does not break the comparison.
    const QString cwd = QFileInfo(QStringLiteral("/proc/%1/cwd").arg(program.processId())).canonicalFilePath();
    QCOMPARE(cwd, QDir(course.path()).canonicalPath());
    program.terminate();
    program.waitForFinished(10000);
}

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
