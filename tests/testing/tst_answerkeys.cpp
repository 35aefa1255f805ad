#include "AnswerKeys.h"
#include "TestLabels.h"

#include <QKeyEvent>
#include <QtTest>

// The keys that answer a test question, and what a screen reader is told
// about the test's buttons and its result.
class TestAnswerKeys : public QObject
{
    Q_OBJECT

private slots:
    void answerOfAKey_data();
    void answerOfAKey();
    void keyEventAsTheWindowSystemReportsIt();
    void slotNames_data();
    void slotNames();
    void answerNames();
    void resultValuesReadWithTheirCaptions_data();
    void resultValuesReadWithTheirCaptions();
};

void TestAnswerKeys::answerOfAKey_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<uint>("scanCode");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<int>("answer");

    const int none = Qt::NoModifier;
    // X11 and Wayland codes of the keys A, B, C, D, E, F and Q of a PC keyboard.
    const uint a = 38, b = 56, c = 54, d = 40, e = 26, f = 41, q = 24;
    QTest::newRow("A on the US layout") << int(Qt::Key_A) << "a" << none << a << "xcb" << 1;
    QTest::newRow("E with Shift") << int(Qt::Key_E) << "E" << int(Qt::ShiftModifier) << e << "xcb" << 5;
    QTest::newRow("F is no answer") << int(Qt::Key_F) << "f" << none << f << "xcb" << 0;
    QTest::newRow("a digit is no answer") << int(Qt::Key_1) << "1" << none << uint(10) << "xcb" << 0;
    QTest::newRow("Ctrl+C is a command") << int(Qt::Key_C) << "\x03" << int(Qt::ControlModifier) << c << "xcb" << 0;
    QTest::newRow("Alt+A is a command") << int(Qt::Key_A) << "a" << int(Qt::AltModifier) << a << "xcb" << 0;
    // A Latin layout decides by the letter it types, wherever the key stands.
    QTest::newRow("French layout: A stands where Q does") << int(Qt::Key_A) << "a" << none << q << "xcb" << 1;
    QTest::newRow("Dvorak layout: the key in B's place types X") << int(Qt::Key_X) << "x" << none << b << "xcb" << 0;
    // The Russian layout: those keys type Ф И С В У, and the place decides.
    QTest::newRow("Russian Ф in A's place") << 0x424 << "ф" << none << a << "xcb" << 1;
    QTest::newRow("Russian И in B's place") << 0x418 << "и" << none << b << "xcb" << 2;
    QTest::newRow("Russian С in C's place") << 0x421 << "с" << none << c << "xcb" << 3;
    QTest::newRow("Russian В in D's place") << 0x412 << "в" << none << d << "xcb" << 4;
    QTest::newRow("Russian У in E's place, with Shift") << 0x423 << "У" << int(Qt::ShiftModifier) << e << "xcb" << 5;
    QTest::newRow("Russian А in F's place is no answer") << 0x410 << "а" << none << f << "xcb" << 0;
    QTest::newRow("Russian phonetic layout: Ф in F's place is no answer") << 0x424 << "ф" << none << f << "xcb" << 0;
    QTest::newRow("Belarusian І in B's place") << 0x406 << "і" << none << b << "xcb" << 2;
    QTest::newRow("Greek α in A's place") << 0x391 << "α" << none << a << "xcb" << 1;
    QTest::newRow("Wayland numbers keys as X11 does") << 0x421 << "с" << none << c << "wayland" << 3;
    // Where the window system tells no place, the Russian letters still answer.
    QTest::newRow("no place told: Russian В") << 0x412 << "в" << none << uint(0) << "xcb" << 4;
    QTest::newRow("another platform: Russian И") << 0x418 << "и" << none << b << "offscreen" << 2;
    QTest::newRow("another platform: Greek α") << 0x391 << "α" << none << a << "offscreen" << 0;
}

void TestAnswerKeys::answerOfAKey()
{
    QFETCH(int, key);
    QFETCH(QString, text);
    QFETCH(int, modifiers);
    QFETCH(uint, scanCode);
    QFETCH(QString, platform);
    QFETCH(int, answer);

    const AnswerKeys::KeyPress press{key, text, Qt::KeyboardModifiers(modifiers), scanCode, platform};
    QCOMPARE(AnswerKeys::answerFor(press), answer);
}

void TestAnswerKeys::keyEventAsTheWindowSystemReportsIt()
{
    const QKeyEvent event(QEvent::KeyPress, 0x421, Qt::ShiftModifier, 54, 0x6f3, 0, QStringLiteral("С"));
    const AnswerKeys::KeyPress press = AnswerKeys::fromEvent(event, QStringLiteral("xcb"));
    QCOMPARE(press.key, 0x421);
    QCOMPARE(press.text, QStringLiteral("С"));
    QCOMPARE(press.modifiers, Qt::KeyboardModifiers(Qt::ShiftModifier));
    QCOMPARE(press.scanCode, quint32(54));
    QCOMPARE(AnswerKeys::answerFor(press), 3);
}

void TestAnswerKeys::slotNames_data()
{
    QTest::addColumn<int>("slot");
    QTest::addColumn<int>("chosen");
    QTest::addColumn<QString>("name");

    QTest::newRow("unanswered") << 1 << 0 << "Вопрос 1, без ответа";
    QTest::newRow("answered A") << 7 << 1 << "Вопрос 7, ответ A";
    QTest::newRow("answered E") << 40 << 5 << "Вопрос 40, ответ E";
}

void TestAnswerKeys::slotNames()
{
    QFETCH(int, slot);
    QFETCH(int, chosen);
    QFETCH(QString, name);
    QCOMPARE(TestLabels::slotName(slot, chosen), name);
}

void TestAnswerKeys::answerNames()
{
    QCOMPARE(TestLabels::answerName(3, false), QStringLiteral("Ответ C"));
    QCOMPARE(TestLabels::answerName(5, true), QStringLiteral("Ответ E, выбран"));
    QVERIFY(TestLabels::answerDescription(2).contains(QLatin1Char('B')));
}

void TestAnswerKeys::resultValuesReadWithTheirCaptions_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("read");

    // The captions as the result window shows them, spaces and all.
    QTest::newRow("right answers") << "Вы  правильно ответили на   -  " << "28" << "Вы правильно ответили на: 28";
    QTest::newRow("percent: the sign after the value") << "Что  составляет    -           %" << "70"
                                                        << "Что составляет: 70 %";
    QTest::newRow("mark") << "Ваша  оценка        -   " << "4" << "Ваша оценка: 4";
    QTest::newRow("no value yet: the caption alone") << "Что  составляет    -           %" << ""
                                                     << "Что составляет";
}

void TestAnswerKeys::resultValuesReadWithTheirCaptions()
{
    QFETCH(QString, caption);
    QFETCH(QString, value);
    QFETCH(QString, read);
    QCOMPARE(TestLabels::resultValue(caption, value), read);
}

QTEST_GUILESS_MAIN(TestAnswerKeys)
#include "tst_answerkeys.moc"
