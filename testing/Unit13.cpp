#include "Unit13.h"
#include "ui_Unit13.h"

#include "AnswerKeys.h"
#include "Course.h"
#include "Messages.h"
#include "StatusClock.h"
#include "TestLabels.h"
#include "TestRun.h"
#include "WindowPlacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>

TForm13 *Form13 = nullptr;

const QColor TForm13::Black(0, 0, 0);
const QColor TForm13::Red(255, 0, 0);

TForm13::TForm13(TestRun &run, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm13>())
    , Timer1(new QTimer(this))
    , m_run(run)
{
    ui->setupUi(this);
    ui->WebBrowser1->setCourseFolder(run.course().appDir());
    Timer1->setObjectName(QStringLiteral("Timer1"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app-icon.svg")));
    ui->Panel2->hide();

    for (int number = 1; number <= TestSession::SlotCount; ++number) {
        auto *button = new QPushButton(QString::number(number), ui->Panel2);
        button->setObjectName(QStringLiteral("BitBtn%1").arg(number));
        button->setGeometry(16 + 24 * (number - 1), 4, 22, 22);
        button->setFocusPolicy(Qt::ClickFocus);
        button->setAccessibleDescription(TestLabels::slotDescription());
        connect(button, &QPushButton::clicked, this, [this, button] { BitBtn1Click(button); });
        numberButtons.append(button);
        describeSlot(number);
    }
    answerButtons = {ui->BitBtn43, ui->BitBtn44, ui->BitBtn45, ui->BitBtn46, ui->BitBtn47};
    for (int answer = 1; answer <= answerButtons.size(); ++answer)
        answerButtons[answer - 1]->setAccessibleDescription(TestLabels::answerDescription(answer));
    describeAnswers(0);
    // The row comes after the finish button for the Tab key, as on the screen.
    QWidget *previous = ui->BitBtn42;
    for (QPushButton *button : std::as_const(numberButtons)) {
        setTabOrder(previous, button);
        previous = button;
    }
    setRowStop(1);
    // Enter presses the button that has the focus, as Space does.
    for (QPushButton *button : numberButtons + answerButtons + QVector<QPushButton *>{ui->BitBtn41, ui->BitBtn42})
        button->setAutoDefault(true);
    qApp->installEventFilter(this);

    connect(ui->BitBtn41, &QPushButton::clicked, this, &TForm13::BitBtn41Click);
    connect(ui->BitBtn42, &QPushButton::clicked, this, &TForm13::BitBtn42Click);
    connect(ui->BitBtn43, &QPushButton::clicked, this, &TForm13::BitBtn43Click);
    connect(ui->BitBtn44, &QPushButton::clicked, this, &TForm13::BitBtn44Click);
    connect(ui->BitBtn45, &QPushButton::clicked, this, &TForm13::BitBtn45Click);
    connect(ui->BitBtn46, &QPushButton::clicked, this, &TForm13::BitBtn46Click);
    connect(ui->BitBtn47, &QPushButton::clicked, this, &TForm13::BitBtn47Click);

    m_clock = std::make_unique<StatusClock>(ui->StatusBar1);
    addStatusPanel(ui->StatusBar1, QStringLiteral("statusSpare"), 50);
    connect(Timer1, &QTimer::timeout, this, &TForm13::Timer1Timer);
    Timer1->start(1000);

    WindowPlacement::centreOnDesktop(this);
}

TForm13::~TForm13() = default;

QColor TForm13::captionColour(const QPushButton *button)
{
    return button->palette().color(QPalette::ButtonText);
}

void TForm13::setCaptionColour(QPushButton *button, const QColor &colour)
{
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, colour);
    button->setPalette(palette);
}

void TForm13::Timer1Timer()
{
    m_clock->show();
}

const QString TForm13::ContinueQuestion = QStringLiteral("Продолжить незаконченный тест?");

void TForm13::BitBtn41Click()
{
    Messages::guarded([this] {
        // A test of this learner and lesson cut short earlier: continued, or dropped for a new one.
        std::optional<bool> resume = false;
        if (m_run.hasWaitingTest()) {
            resume = Messages::ask(ContinueQuestion, QStringLiteral("Да"), QStringLiteral("Нет"));
            if (!resume)
                return;
            if (!*resume)
                m_run.dropWaitingTest();
        }
        for (QPushButton *button : numberButtons + answerButtons)
            setCaptionColour(button, Black);
        int slotToShow = 0;
        if (*resume)
            slotToShow = m_run.resume();
        else
            m_run.start();
        for (int slot = 1; slot <= numberButtons.size(); ++slot)
            describeSlot(slot);
        describeAnswers(0);
        setRowStop(1);
        ui->Panel2->show();
        ui->BitBtn41->setEnabled(false);
        // The start button cannot keep the focus it is disabled with.
        numberButtons.first()->setFocus(Qt::OtherFocusReason);
        showKeepingFailure();
        for (int slot = 1; slot <= numberButtons.size(); ++slot) {
            if (m_run.wasOpened(slot))
                setCaptionColour(numberButtons[slot - 1], Red);
        }
        // A continued test shows where it stopped, with the keys there.
        if (slotToShow > 0)
            openSlotByKey(slotToShow);
    });
}

void TForm13::BitBtn1Click(QPushButton *button)
{
    Messages::guarded([this, button] {
        setCaptionColour(button, Red);
        const int slot = button->text().toInt();
        ui->WebBrowser1->Navigate(m_run.open(slot));
        const int chosen = m_run.chosenAnswer(slot);
        for (int answer = 1; answer <= answerButtons.size(); ++answer)
            setCaptionColour(answerButtons[answer - 1], answer == chosen ? Red : Black);
        setRowStop(slot);
        describeAnswers(chosen);
        showKeepingFailure();
    });
}

void TForm13::answerClick(int answer)
{
    for (QPushButton *button : answerButtons)
        setCaptionColour(button, Black);
    m_run.choose(answer);
    setCaptionColour(answerButtons[answer - 1], Red);
    const int slot = m_run.state().CurrentSlot;
    if (slot >= 1 && slot <= numberButtons.size())
        describeSlot(slot);
    describeAnswers(answer);
    showKeepingFailure();
}

void TForm13::showKeepingFailure()
{
    if (const std::optional<QString> failure = m_run.takeKeepingFailure())
        Messages::showError(*failure);
}

void TForm13::setRowStop(int slot)
{
    numberButtons[m_rowStop - 1]->setFocusPolicy(Qt::ClickFocus);
    m_rowStop = slot;
    numberButtons[m_rowStop - 1]->setFocusPolicy(Qt::StrongFocus);
}

void TForm13::describeSlot(int slot)
{
    numberButtons[slot - 1]->setAccessibleName(TestLabels::slotName(slot, m_run.chosenAnswer(slot)));
}

void TForm13::describeAnswers(int chosen)
{
    for (int answer = 1; answer <= answerButtons.size(); ++answer)
        answerButtons[answer - 1]->setAccessibleName(TestLabels::answerName(answer, answer == chosen));
}

bool TForm13::eventFilter(QObject *watched, QEvent *event)
{
    // A text box (the page's find bar) keeps its letters and arrow keys.
    if (event->type() == QEvent::KeyPress && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->window() == this && !qobject_cast<QLineEdit *>(watched))
        return keyPressed(*static_cast<QKeyEvent *>(event));
    return QWidget::eventFilter(watched, event);
}

bool TForm13::keyPressed(const QKeyEvent &event)
{
    const bool plain = (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (event.key() == Qt::Key_Left || event.key() == Qt::Key_Right)) {
        // Only while the row is on show: otherwise the keys do what they usually do.
        if (!ui->Panel2->isVisible())
            return false;
        openSlotByKey(m_run.neighbourSlot(event.key() == Qt::Key_Right ? 1 : -1));
        return true;
    }
    const int answer = AnswerKeys::answerFor(AnswerKeys::fromEvent(event, QGuiApplication::platformName()));
    if (answer == 0)
        return false;
    answerButtons[answer - 1]->click();
    return true;
}

void TForm13::openSlotByKey(int slot)
{
    QPushButton *button = numberButtons[slot - 1];
    button->click();
    // The focus follows the slot on show, so that it is seen and read out.
    button->setFocus(Qt::OtherFocusReason);
}

void TForm13::BitBtn43Click()
{
    answerClick(1);
}

void TForm13::BitBtn44Click()
{
    answerClick(2);
}

void TForm13::BitBtn45Click()
{
    answerClick(3);
}

void TForm13::BitBtn46Click()
{
    answerClick(4);
}

void TForm13::BitBtn47Click()
{
    answerClick(5);
}

void TForm13::BitBtn42Click()
{
    // A finished test is graded again (the way back to a result window closed
    // by mistake); slots that hold no test of this run are not graded at all.
    // A grading the server could not make leaves the test on screen as it is.
    bool graded = false;
    Messages::guarded([&] { graded = m_run.finish(); });
    if (!graded)
        return;
    ui->BitBtn41->setEnabled(true);
    // The focus leaves the row before it hides, for the start button.
    ui->BitBtn41->setFocus(Qt::OtherFocusReason);
    ui->Panel2->hide();
    for (QPushButton *button : answerButtons)
        setCaptionColour(button, Black);
    describeAnswers(0);
    emit resultReady();
}

void TForm13::FormClose(QCloseEvent *event)
{
    if (!m_run.isRunning()) {
        event->accept();
        emit closed();
        return;
    }
    // A running test cannot be left: the close is refused and the test starts afresh.
    event->ignore();
    BitBtn41Click();
}

void TForm13::closeEvent(QCloseEvent *event)
{
    FormClose(event);
}
