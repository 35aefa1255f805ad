#include "FaultSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QtTest>

#include <unistd.h>

// A course folder the learner may not write, as a classroom share often is:
// the program runs there as the user "nobody". A copy that changed nothing
// closes without a word and leaves the folder as it was; a test cut short is
// kept in the learner's own data and continued at the next start.
class TestReadOnlyCourse : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void closesWithoutAWord();
    void testCutShortIsKeptInTheLearnersData();

private:
    // Every file of the folder, with its size: what "left as it was" compares.
    static QStringList filesOf(const QString &folder);
};

void TestReadOnlyCourse::init()
{
    if (::geteuid() != 0)
        QSKIP("needs root: runs the program as another user");
}

QStringList TestReadOnlyCourse::filesOf(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo file(it.next());
        files << QStringLiteral("%1 %2").arg(QDir(folder).relativeFilePath(file.filePath())).arg(file.size());
    }
    files.sort();
    return files;
}

void TestReadOnlyCourse::closesWithoutAWord()
{
    FaultCourse course;
    const QStringList before = filesOf(course.path());
    ProgramUnderFault program(course.path(), asNobody());
    QVERIFY2(program.started(), qPrintable(program.startup().join('\n')));
    QCOMPARE(ProgramUnderFault::errors(program.startup()), QStringList());
    QCOMPARE(program.command(QStringLiteral("close")), QStringList{"closed"});
    QCOMPARE(filesOf(course.path()), before);
}

void TestReadOnlyCourse::testCutShortIsKeptInTheLearnersData()
{
    FaultCourse course;
    course.addTest();
    // The learner's home stays from one start to the next.
    QTemporaryDir home;
    const QStringList before = filesOf(course.path());

    QList<int> questions;
    {
        ProgramUnderFault program(course.path(), asNobody(), home.path());
        QVERIFY2(program.started(), qPrintable(program.startup().join('\n')));
        // "Урок 1", the first lesson row, is current: no visit is written (the journal cannot be).
        program.command(QStringLiteral("learner Иванов ПИ-21"));
        QCOMPARE(program.command(QStringLiteral("test-start")), QStringList());
        questions = numbersAfter(program.command(QStringLiteral("test-slots")), QStringLiteral("slots"));
        for (int slot = 1; slot <= 7; ++slot)
            QCOMPARE(program.command(QStringLiteral("test-answer %1 C").arg(slot)), QStringList());
        program.kill();
    }
    QCOMPARE(filesOf(course.path()), before);
    QStringList kept;
    QDirIterator it(home.path(), {QStringLiteral("*.test")}, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        kept << it.next();
    QCOMPARE(kept.size(), 1);

    ProgramUnderFault again(course.path(), asNobody(), home.path());
    QVERIFY(again.started());
    again.command(QStringLiteral("learner Иванов ПИ-21"));
    QCOMPARE(again.command(QStringLiteral("test-start")), QStringList{"question Продолжить незаконченный тест?"});
    const QStringList shown = again.command(QStringLiteral("test-slots"));
    QCOMPARE(numbersAfter(shown, QStringLiteral("slots")), questions);
    QList<int> chosen(40, 0);
    for (int slot = 1; slot <= 7; ++slot)
        chosen[slot - 1] = 3;
    QCOMPARE(numbersAfter(shown, QStringLiteral("chosen")), chosen);
}

QTEST_GUILESS_MAIN(TestReadOnlyCourse)
#include "tst_readonlycourse.moc"
