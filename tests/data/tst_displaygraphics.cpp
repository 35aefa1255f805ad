#include "DisplayGraphics.h"
#include "WidgetTestMain.h"

#include <QProcess>
#include <QtTest>

// The page viewer draws in software where OpenGL would be drawn in software
// too; the display tells by the extensions of a graphics driver it offers.
class TestDisplayGraphics final : public QObject
{
    Q_OBJECT

private slots:
    void userChoiceWins_data();
    void userChoiceWins();
    void displayTellsByItsExtensions();
};

void TestDisplayGraphics::userChoiceWins_data()
{
    QTest::addColumn<QByteArray>("backend");
    QTest::addColumn<bool>("driver");

    QTest::newRow("software") << QByteArray("software") << false;
    QTest::newRow("OpenGL") << QByteArray("rhi") << true;
}

void TestDisplayGraphics::userChoiceWins()
{
    QFETCH(QByteArray, backend);
    QFETCH(bool, driver);

    qputenv("QT_QUICK_BACKEND", backend);
    const bool found = DisplayGraphics::hasDriver();
    qunsetenv("QT_QUICK_BACKEND");
    QCOMPARE(found, driver);
}

void TestDisplayGraphics::displayTellsByItsExtensions()
{
    // What the X server lists, as xdpyinfo reads it.
    QProcess info;
    info.start(QStringLiteral("xdpyinfo"), {QStringLiteral("-queryExtensions")});
    QVERIFY2(info.waitForFinished(10000) && info.exitCode() == 0, "xdpyinfo failed");
    const QByteArray listed = info.readAllStandardOutput();
    const bool driver = listed.contains("    DRI3") || listed.contains("    DRI2") || listed.contains("    NV-GLX");
    QCOMPARE(DisplayGraphics::hasDriver(), driver);
}

KORVELTA_WIDGET_TEST_MAIN(TestDisplayGraphics)
#include "tst_displaygraphics.moc"
