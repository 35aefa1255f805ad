#pragma once

#include <QColor>
#include <QVector>
#include <QWidget>

#include <memory>

namespace Ui { class TForm13; }

class QKeyEvent;
class QPushButton;
class QTimer;
class StatusClock;
class TestRun;

// The test window: 40 questions drawn from the current lesson's test folder,
// opened by number, answered A to E, and graded at the finish. The test itself
// is the run it is handed; the window shows it and forwards its buttons.
class TForm13 final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm13)

public:
    explicit TForm13(TestRun &run, QWidget *parent = nullptr);
    ~TForm13() override;

    static const QColor Black;
    static const QColor Red;
    // Asked by "Начать  тест" when this learner's test of this lesson was cut short.
    static const QString ContinueQuestion;
    static QColor captionColour(const QPushButton *button);

public slots:
    void BitBtn41Click();
    void BitBtn42Click();
    // Shared by the 40 number buttons: the slot is the number in the button's caption.
    void BitBtn1Click(QPushButton *button);
    void BitBtn43Click();
    void BitBtn44Click();
    void BitBtn45Click();
    void BitBtn46Click();
    void BitBtn47Click();
    void Timer1Timer();

signals:
    // A test was graded: its result is to be shown.
    void resultReady();
    // The window closed (no test running): the keys go back to the window below.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    // The keys of the test, wherever the focus is in this window: the arrow
    // keys Left and Right open the previous and the next slot, the keys A to E
    // choose an answer as the answer buttons do.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormClose(QCloseEvent *event);
    void answerClick(int answer);
    void showKeepingFailure();
    bool keyPressed(const QKeyEvent &event);
    void openSlotByKey(int slot);
    // The number button of the current slot is the row's one stop of the Tab
    // key; the arrow keys move along the row.
    void setRowStop(int slot);
    // What a screen reader says of the number and answer buttons.
    void describeSlot(int slot);
    void describeAnswers(int chosen);
    static void setCaptionColour(QPushButton *button, const QColor &colour);

    std::unique_ptr<Ui::TForm13> ui;
    // The number buttons "1" to "40" (BitBtn1 … BitBtn40) and the answer buttons "A)" to "E)", in order.
    QVector<QPushButton *> numberButtons;
    QVector<QPushButton *> answerButtons;
    QTimer *Timer1;
    std::unique_ptr<StatusClock> m_clock;
    TestRun &m_run;
    int m_rowStop = 1;
};

extern TForm13 *Form13;
