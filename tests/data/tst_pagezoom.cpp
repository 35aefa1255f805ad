#include "PageZoom.h"

#include <QtTest>

// The steps the page viewer's zoom goes in.
class TestPageZoom : public QObject
{
    Q_OBJECT

private slots:
    void step_data();
    void step();
    void everyStepUpComesBackDown();
};

void TestPageZoom::step_data()
{
    QTest::addColumn<double>("from");
    QTest::addColumn<bool>("larger");
    QTest::addColumn<double>("to");

    QTest::newRow("the page's own size, larger") << 1.0 << true << 1.1;
    QTest::newRow("the page's own size, smaller") << 1.0 << false << 0.9;
    QTest::newRow("the largest step stays") << 3.0 << true << 3.0;
    QTest::newRow("the smallest step stays") << 0.5 << false << 0.5;
    QTest::newRow("between steps, larger: the next step up") << 1.2 << true << 1.25;
    QTest::newRow("between steps, smaller: the next step down") << 1.2 << false << 1.1;
    QTest::newRow("a step read back a little off counts as that step") << 1.0999999 << true << 1.25;
    QTest::newRow("beyond the largest, larger: stays") << 4.0 << true << 4.0;
    QTest::newRow("beyond the largest, smaller: the largest step") << 4.0 << false << 3.0;
    QTest::newRow("below the smallest, larger: the smallest step") << 0.3 << true << 0.5;
}

void TestPageZoom::step()
{
    QFETCH(double, from);
    QFETCH(bool, larger);
    QFETCH(double, to);
    QCOMPARE(larger ? PageZoom::larger(from) : PageZoom::smaller(from), to);
}

void TestPageZoom::everyStepUpComesBackDown()
{
    // From the page's own size up to the largest and back, every step taken
    // once each way, and the same going down to the smallest.
    QVector<double> up{PageZoom::Normal};
    while (PageZoom::larger(up.last()) != up.last())
        up << PageZoom::larger(up.last());
    QVERIFY(up.size() > 3);
    for (int i = up.size() - 1; i > 0; --i)
        QCOMPARE(PageZoom::smaller(up[i]), up[i - 1]);

    QVector<double> down{PageZoom::Normal};
    while (PageZoom::smaller(down.last()) != down.last())
        down << PageZoom::smaller(down.last());
    QVERIFY(down.size() > 3);
    for (int i = down.size() - 1; i > 0; --i)
        QCOMPARE(PageZoom::larger(down[i]), down[i - 1]);
    QCOMPARE(down.last(), 0.5);
    QCOMPARE(up.last(), 3.0);
}

QTEST_GUILESS_MAIN(TestPageZoom)
#include "tst_pagezoom.moc"
