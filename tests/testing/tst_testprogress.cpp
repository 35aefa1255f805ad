#include "AppError.h"
#include "FixtureFile.h"
#include "TestProgress.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const TestIdentity Learner{QStringLiteral("Иванов Иван"), QStringLiteral("ПИ-21"), QStringLiteral("Закон Ома"),
                           QStringLiteral("testy\\om\\otwet.txt")};

// A test half answered: slot i shows question i + 3, right answer A to E in
// turn, the first 17 slots answered (every third one wrongly) and opened.
KeptTest halfAnswered(const TestIdentity &identity = Learner)
{
    KeptTest test;
    test.identity = identity;
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        const quint8 right = quint8((i - 1) % 5 + 1);
        const quint8 chosen = i > 17 ? 0 : (i % 3 == 0 ? quint8(right % 5 + 1) : right);
        test.drawn[i] = {i + 3, right, chosen};
        test.opened[i] = i <= 17;
    }
    test.currentSlot = 17;
    return test;
}

// The kept file's text with one thing changed, as a damaged or foreign file may hold it.
QByteArray keptWith(const QByteArray &from, const QByteArray &to)
{
    QByteArray bytes = TestProgress::encode(halfAnswered());
    if (!bytes.contains(from))
        qFatal("no %s in the kept file", from.constData());
    return bytes.replace(bytes.indexOf(from), from.size(), to);
}

} // namespace

// The test in progress kept on disk: the file's form, the damaged files it
// refuses, and the two places it is kept.
class TestTestProgress : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void keptTestComesBackWhole();
    void damagedFileIsNotThere_data();
    void damagedFileIsNotThere();
    void eachLearnerAndLessonHasAFileOfItsOwn();
    void courseFolderFirstThenTheUsersData();
    void newerOfTwoPlacesWins();
    void neitherPlaceWritableIsReported();
    void linkInPlaceOfTheFileIsReplacedNotFollowed();

private:
    QString keptPath(const QString &store, const TestIdentity &identity = Learner) const
    {
        return QDir(store).filePath(TestProgress::fileName(identity));
    }

    std::unique_ptr<QTemporaryDir> m_course;
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<TestProgress> m_progress;
};

void TestTestProgress::init()
{
    m_course = std::make_unique<QTemporaryDir>();
    m_data = std::make_unique<QTemporaryDir>();
    m_progress = std::make_unique<TestProgress>(m_course->path(), m_data->path());
}

void TestTestProgress::cleanup()
{
    m_progress.reset();
    m_data.reset();
    m_course.reset();
}

void TestTestProgress::keptTestComesBackWhole()
{
    const KeptTest test = halfAnswered();
    m_progress->keep(test);
    const std::optional<KeptTest> found = m_progress->find(Learner);
    QVERIFY(found);
    QVERIFY(found->savedAt > 0);
    KeptTest expected = test;
    expected.savedAt = found->savedAt;
    QVERIFY(*found == expected);

    m_progress->drop(Learner);
    QVERIFY(!m_progress->find(Learner));
    QVERIFY(!QFile::exists(keptPath(m_progress->courseStore())));
}

void TestTestProgress::damagedFileIsNotThere_data()
{
    QTest::addColumn<QByteArray>("bytes");

    const QByteArray whole = TestProgress::encode(halfAnswered());
    QTest::newRow("empty file") << QByteArray();
    QTest::newRow("cut off in the middle") << whole.left(whole.size() / 2);
    QTest::newRow("cut off by one byte") << whole.left(whole.size() - 1);
    QTest::newRow("binary noise") << QByteArray("\x00\xff\x13\x37\x00\x80garbage", 15);
    QTest::newRow("not an object") << QByteArray("[1, 2, 3]");
    QTest::newRow("the right text twice") << whole + whole;
    QTest::newRow("another kind of file") << keptWith("\"korvelta-test\"", "\"korvelta-tset\"");
    QTest::newRow("a later version") << keptWith("\"version\":1", "\"version\":2");
    QTest::newRow("the name is a number") << keptWith("\"name\":\"Иванов Иван\"", "\"name\":7");
    QTest::newRow("another learner's test under this one's name")
        << keptWith("\"name\":\"Иванов Иван\"", "\"name\":\"Петров Пётр\"");
    QTest::newRow("another group") << keptWith("\"group\":\"ПИ-21\"", "\"group\":\"ПИ-22\"");
    QTest::newRow("another lesson") << keptWith("\"lesson\":\"Закон Ома\"", "\"lesson\":\"Мощность\"");
    QTest::newRow("current slot beyond 40") << keptWith("\"current\":17", "\"current\":41");
    QTest::newRow("current slot negative") << keptWith("\"current\":17", "\"current\":-1");
    QTest::newRow("no time of saving") << keptWith("\"savedAt\":", "\"savedOn\":");
    QTest::newRow("a slot missing") << keptWith("[4,1,1,1],", "");
    QTest::newRow("a slot too many") << keptWith("[4,1,1,1],", "[4,1,1,1],[4,1,1,1],");
    QTest::newRow("question 0") << keptWith("[4,1,1,1]", "[0,1,1,1]");
    QTest::newRow("question beyond any key") << keptWith("[4,1,1,1]", "[1001,1,1,1]");
    QTest::newRow("right answer beyond E") << keptWith("[4,1,1,1]", "[4,6,1,1]");
    QTest::newRow("chosen answer negative") << keptWith("[4,1,1,1]", "[4,1,-1,1]");
    QTest::newRow("a fraction for a question") << keptWith("[4,1,1,1]", "[4.5,1,1,1]");
    QTest::newRow("opened neither 0 nor 1") << keptWith("[4,1,1,1]", "[4,1,1,2]");
    QTest::newRow("a slot of three values") << keptWith("[4,1,1,1]", "[4,1,1]");
    QTest::newRow("a slot that is text") << keptWith("[4,1,1,1]", "\"4,1,1,1\"");
    QTest::newRow("a huge file") << whole + QByteArray(300 * 1024, ' ');
}

void TestTestProgress::damagedFileIsNotThere()
{
    QFETCH(QByteArray, bytes);
    FixtureFile::write(keptPath(m_progress->courseStore()), bytes);
    QVERIFY(!m_progress->find(Learner));

    // A test kept now takes its place.
    m_progress->keep(halfAnswered());
    QVERIFY(m_progress->find(Learner));
}

void TestTestProgress::eachLearnerAndLessonHasAFileOfItsOwn()
{
    const TestIdentity others[] = {
        {Learner.name, Learner.group, QStringLiteral("Мощность"), Learner.test},
        {QStringLiteral("Петров Пётр"), Learner.group, Learner.lesson, Learner.test},
        {Learner.name, QStringLiteral("ПИ-22"), Learner.lesson, Learner.test},
        {Learner.name, Learner.group, Learner.lesson, QStringLiteral("testy\\om2\\otwet.txt")},
        // The parts' borders count: these two run together into the same text.
        {Learner.name + Learner.group, QString(), Learner.lesson, Learner.test},
    };
    m_progress->keep(halfAnswered());
    for (const TestIdentity &other : others) {
        QVERIFY(TestProgress::fileName(other) != TestProgress::fileName(Learner));
        QVERIFY(!m_progress->find(other));
    }
    // Only hex digits: no part of a name reaches the path.
    QVERIFY(QRegularExpression("^[0-9a-f]{64}\\.test$").match(TestProgress::fileName(Learner)).hasMatch());
}

void TestTestProgress::courseFolderFirstThenTheUsersData()
{
    m_progress->keep(halfAnswered());
    QVERIFY(QFile::exists(keptPath(QDir(m_course->path()).filePath(".korvelta-progress"))));
    QVERIFY(!QFile::exists(keptPath(m_progress->dataStore())));

    // A course folder that cannot take the progress folder (here a file is in
    // its way; on a share, the learner may not write there).
    {
        QTemporaryDir readOnlyCourse;
        FixtureFile::write(QDir(readOnlyCourse.path()).filePath(".korvelta-progress"), "not a folder");
        TestProgress progress(readOnlyCourse.path(), m_data->path());
        progress.keep(halfAnswered());
        QVERIFY(QFile::exists(keptPath(progress.dataStore())));
        QVERIFY(progress.dataStore().startsWith(m_data->path()));
        QVERIFY(progress.find(Learner));
        // Each course has a folder of its own in the user's data.
        QVERIFY(progress.dataStore() != m_progress->dataStore());
        progress.drop(Learner);
        QVERIFY(!progress.find(Learner));
    }
}

void TestTestProgress::newerOfTwoPlacesWins()
{
    // A course folder that was writable once holds an older test that cannot be removed.
    KeptTest older = halfAnswered();
    older.savedAt = 1000;
    older.currentSlot = 3;
    FixtureFile::write(keptPath(m_progress->courseStore()), TestProgress::encode(older));
    KeptTest newer = halfAnswered();
    newer.savedAt = 2000;
    FixtureFile::write(keptPath(m_progress->dataStore()), TestProgress::encode(newer));
    QCOMPARE(m_progress->find(Learner)->currentSlot, 17);

    older.savedAt = 3000;
    FixtureFile::write(keptPath(m_progress->courseStore()), TestProgress::encode(older));
    QCOMPARE(m_progress->find(Learner)->currentSlot, 3);

    // Keeping leaves one place.
    m_progress->keep(newer);
    QVERIFY(QFile::exists(keptPath(m_progress->courseStore())));
    QVERIFY(!QFile::exists(keptPath(m_progress->dataStore())));
}

void TestTestProgress::neitherPlaceWritableIsReported()
{
    QTemporaryDir course;
    FixtureFile::write(QDir(course.path()).filePath(".korvelta-progress"), "not a folder");
    QTemporaryDir data;
    FixtureFile::write(QDir(data.path()).filePath("progress"), "not a folder either");
    TestProgress progress(course.path(), data.path());
    QVERIFY_THROWS_EXCEPTION(AppError, progress.keep(halfAnswered()));
    QVERIFY(!progress.find(Learner));
}

void TestTestProgress::linkInPlaceOfTheFileIsReplacedNotFollowed()
{
    // Someone with rights on a shared course folder plants a link where a
    // learner's test will be kept, pointing at a file of the learner's own.
    QTemporaryDir elsewhere;
    const QString target = QDir(elsewhere.path()).filePath("notes.txt");
    FixtureFile::write(target, "my own notes");
    QDir().mkpath(m_progress->courseStore());
    QVERIFY(QFile::link(target, keptPath(m_progress->courseStore())));

    QVERIFY(!m_progress->find(Learner));
    m_progress->keep(halfAnswered());
    QCOMPARE(FixtureFile::read(target), QByteArray("my own notes"));
    QVERIFY(!QFileInfo(keptPath(m_progress->courseStore())).isSymLink());
    QVERIFY(m_progress->find(Learner));

    // A progress folder that is a link is not used at all.
    QTemporaryDir course;
    QVERIFY(QFile::link(elsewhere.path(), QDir(course.path()).filePath(".korvelta-progress")));
    TestProgress linked(course.path(), m_data->path());
    linked.keep(halfAnswered());
    QCOMPARE(QDir(elsewhere.path()).entryList(QDir::Files), QStringList{"notes.txt"});
    QVERIFY(QFile::exists(keptPath(linked.dataStore())));
}

QTEST_GUILESS_MAIN(TestTestProgress)
#include "tst_testprogress.moc"
