#include "ItemAnalysis.h"

#include <QtTest>

#include <cmath>

namespace {

using Slot = ItemAnalysis::Slot;
using Attempts = QVector<ItemAnalysis::Attempt>;

// The key of the worked example and of the cases: question 1 is A, 2 is B, and so on.
int keyByNumber(int question)
{
    return (question - 1) % 5 + 1;
}

Slot answered(int question, int given)
{
    return {question, given, given != 0 && given == keyByNumber(question)};
}

const ItemAnalysis::Question *find(const ItemAnalysis &analysis, int number)
{
    for (const ItemAnalysis::Question &q : analysis.questions()) {
        if (q.number == number)
            return &q;
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Attempts)

// The figures of the item analysis, against a worked example computed by
// hand and against the cases where a figure cannot be given.
class TestItemAnalysis : public QObject
{
    Q_OBJECT

private slots:
    void workedExample();
    void edgeCases_data();
    void edgeCases();
};

// Four attempts of three slots on questions 1 (key A), 2 (key B), 3 (key C).
// Totals: 3, 2, 1, 1. By hand:
// question 1: drawn 5, right 3, facility 0.6; over the attempts (item score,
//   rest) = (1,2) (1,1) (0,1) (0.5,0): n=4, Σx=2.5, Σx²=2.25, Σy=4, Σy²=6,
//   Σxy=3, r = (12-10) / √((9-6.25)(24-16)) = 2/√22 = 0.4264;
// question 2: drawn 4, right 2: (1,2) (0,2) (1,0) (0,1): Σx=2, Σx²=2, Σy=5,
//   Σy²=9, Σxy=2, r = (8-10) / √((8-4)(36-25)) = -2/√44 = -0.3015;
// question 3: drawn 3, right 2: (1,2) (1,1) (0,1): Σx=2, Σx²=2, Σy=4, Σy²=6,
//   Σxy=3, r = (9-8) / √((6-4)(18-16)) = 0.5;
// mean 1.75, variance (1.5625+0.0625+0.5625+0.5625)/4 = 0.6875, spread 0.8292;
// right by slot 3/4, 2/4, 2/4: Σpq = 0.1875+0.25+0.25 = 0.6875, so
// KR-20 = 3/2 · (1 - 0.6875/0.6875) = 0.
void TestItemAnalysis::workedExample()
{
    const Attempts attempts{
        {answered(1, 1), answered(2, 2), answered(3, 3)},
        {answered(1, 1), answered(2, 1), answered(3, 3)},
        {answered(1, 2), answered(2, 2), answered(3, 0)},
        {answered(1, 1), answered(1, 3), answered(2, 3)},
    };
    const ItemAnalysis analysis = ItemAnalysis::of(attempts, keyByNumber);

    struct Expected
    {
        int number, drawn, right;
        double facility, discrimination;
        std::array<int, 6> chosen;
        QStringList flags;
    };
    const Expected expected[] = {
        {1, 5, 3, 0.6, 2 / std::sqrt(22.0), {0, 3, 1, 1, 0, 0}, {}},
        {2, 4, 2, 0.5, -2 / std::sqrt(44.0), {0, 1, 2, 1, 0, 0}, {"слабо различает: меньше 0,2"}},
        {3, 3, 2, 2.0 / 3, 0.5, {1, 0, 0, 2, 0, 0}, {}},
    };
    QCOMPARE(analysis.questions().size(), qsizetype(3));
    for (const Expected &e : expected) {
        const ItemAnalysis::Question *q = find(analysis, e.number);
        QVERIFY(q);
        QCOMPARE(q->drawn, e.drawn);
        QCOMPARE(q->right, e.right);
        QVERIFY(qFuzzyCompare(q->facility, e.facility));
        QVERIFY(q->discrimination);
        QVERIFY2(std::abs(*q->discrimination - e.discrimination) < 1e-9, qPrintable(QString::number(*q->discrimination)));
        QCOMPARE(q->chosen, e.chosen);
        QCOMPARE(q->key, keyByNumber(e.number));
        QCOMPARE(q->flags, e.flags);
    }
    const ItemAnalysis::Whole &whole = analysis.whole();
    QCOMPARE(whole.attempts, 4);
    QCOMPARE(whole.slotCount, 3);
    QVERIFY(qFuzzyCompare(whole.mean, 1.75));
    QVERIFY(std::abs(whole.spread - std::sqrt(0.6875)) < 1e-9);
    QVERIFY(whole.reliability);
    QVERIFY(std::abs(*whole.reliability) < 1e-9);
    // As the tab and the files show the figures: two decimals with a comma.
    QCOMPARE(ItemAnalysis::shown(find(analysis, 1)->discrimination), QString("0,43"));
    QCOMPARE(analysis.sheets("testy\\om").at(0).cell(1, 5).toString(), QString("-0,30"));
}

void TestItemAnalysis::edgeCases_data()
{
    QTest::addColumn<Attempts>("attempts");
    QTest::addColumn<int>("question");
    QTest::addColumn<double>("facility");
    QTest::addColumn<QString>("discrimination"); // as shown
    QTest::addColumn<QStringList>("flags");
    QTest::addColumn<QString>("reliability");    // of the whole test, as shown

    const Slot other1Right = answered(7, 2);
    const Slot other1Wrong = answered(7, 5);
    QTest::newRow("a question drawn once")
        << Attempts{{answered(1, 1), other1Right}, {other1Right, other1Wrong}, {other1Wrong, other1Wrong}} << 1 << 1.0
        << "нет данных" << QStringList{"лёгкий: верно больше 95 %"} << "0,67";
    QTest::newRow("every learner right: no spread, no discrimination")
        << Attempts{{answered(1, 1), other1Right}, {answered(1, 1), other1Wrong}} << 1 << 1.0 << "нет данных"
        << QStringList{"лёгкий: верно больше 95 %"} << "0,00";
    QTest::newRow("every learner wrong")
        << Attempts{{answered(1, 0), other1Right}, {answered(1, 2), other1Wrong}} << 1 << 0.0 << "нет данных"
        << QStringList{"трудный: верно меньше 20 %"} << "0,00";
    QTest::newRow("one attempt only: neither discrimination nor reliability")
        << Attempts{{answered(1, 1), answered(2, 1)}} << 1 << 1.0 << "нет данных"
        << QStringList{"лёгкий: верно больше 95 %"} << "нет данных";
    // The better half (totals 2, 2) chose B where the key says A, the weaker half A:
    // usually the key is wrong.
    QTest::newRow("the better half prefers a wrong option")
        << Attempts{{answered(1, 2), other1Right, answered(8, 3)},
                    {answered(1, 2), other1Right, answered(8, 3)},
                    {answered(1, 1), other1Wrong, answered(8, 1)},
                    {answered(1, 1), other1Wrong, answered(8, 1)}}
        << 1 << 0.5 << "-1,00"
        << QStringList{"слабо различает: меньше 0,2", "проверьте ключ: лучшая половина чаще выбирает B, чем A"}
        << "-3,00";
}

void TestItemAnalysis::edgeCases()
{
    QFETCH(Attempts, attempts);
    QFETCH(int, question);
    QFETCH(double, facility);
    QFETCH(QString, discrimination);
    QFETCH(QStringList, flags);
    QFETCH(QString, reliability);

    const ItemAnalysis analysis = ItemAnalysis::of(attempts, keyByNumber);
    const ItemAnalysis::Question *q = find(analysis, question);
    QVERIFY(q);
    QVERIFY(qFuzzyCompare(1 + q->facility, 1 + facility));
    QCOMPARE(ItemAnalysis::shown(q->discrimination), discrimination);
    QCOMPARE(q->flags, flags);
    QCOMPARE(ItemAnalysis::shown(analysis.whole().reliability), reliability);
}

QTEST_APPLESS_MAIN(TestItemAnalysis)

#include "tst_itemanalysis.moc"
