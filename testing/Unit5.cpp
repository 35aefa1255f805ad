#include "Unit5.h"
#include "ui_Unit5.h"

#include "Messages.h"
#include "TestLabels.h"
#include "TestRun.h"
#include "WindowPlacement.h"

#include <QEvent>
#include <QKeyEvent>

#include <cmath>

TForm5 *Form5 = nullptr;

namespace {

constexpr int TextHeight = 28;
constexpr int ButtonTextHeight = 20;

QFont boldFont(const QFont &base, double pixels)
{
    QFont font = base;
    font.setBold(true);
    font.setPixelSize(int(std::lround(pixels)));
    return font;
}

} // namespace

TForm5::TForm5(TestRun &run, QWidget &testWindow, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , ui(std::make_unique<Ui::TForm5>())
    , m_run(run)
    , m_testWindow(testWindow)
{
    ui->setupUi(this);
    // The layout's sizes are for 120 pixels per inch.
    const double scale = WindowPlacement::layoutScale(logicalDpiY());
    const auto scaled = [scale](const QRect &design) { return WindowPlacement::scaled(design, scale); };
    for (QWidget *text : {ui->Label1, ui->Label2, ui->Label3, ui->Label4, ui->Label5, ui->Label6}) {
        text->setGeometry(scaled(text->geometry()));
        text->setFont(boldFont(font(), TextHeight * scale));
    }
    ui->Button1->setGeometry(scaled(ui->Button1->geometry()));
    ui->Button1->setFont(boldFont(font(), ButtonTextHeight * scale));
    for (QWidget *value : {ui->Label4, ui->Label5, ui->Label6}) {
        QPalette palette = value->palette();
        palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
        value->setPalette(palette);
        // The value boxes are opaque and lie over the text lines.
        value->raise();
    }
    // Each caption labels its value, which a screen reader reads with it.
    ui->Label1->setBuddy(ui->Label4);
    ui->Label2->setBuddy(ui->Label5);
    ui->Label3->setBuddy(ui->Label6);
    describeValues();
    setFixedSize(WindowPlacement::scaled(QSize(598, 286), scale));
    WindowPlacement::centreOnDesktop(this);

    connect(ui->Button1, &QPushButton::clicked, this, &TForm5::Button1Click);
}

TForm5::~TForm5() = default;

void TForm5::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TForm5::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Cancel) || event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm5::FormActivate()
{
    Messages::guarded([this] {
        const TestResult result = m_run.result();
        ui->Label4->setText(QString::number(result.right));
        if (!result.isGradable() && m_ungradableShown)
            return;
        m_ungradableShown = !result.isGradable();
        // With both counts 0 the percent throws, and the other two labels keep their text.
        ui->Label5->setText(QString::number(result.percent()));
        ui->Label6->setText(QString::number(result.mark()));
    });
    describeValues();
}

void TForm5::describeValues()
{
    const std::pair<QLabel *, QLabel *> lines[] = {
        {ui->Label1, ui->Label4}, {ui->Label2, ui->Label5}, {ui->Label3, ui->Label6}};
    for (const auto &[caption, value] : lines)
        value->setAccessibleName(TestLabels::resultValue(caption->text(), value->text()));
}

void TForm5::Button1Click()
{
    Messages::guarded([this] {
        // Refused while a new test runs; that test then starts again (and its counts are 0).
        m_testWindow.close();
        m_run.recordResult();
        accept();
    });
}

void TForm5::reject()
{
    Messages::guarded([this] { m_run.resultClosed(); });
    QDialog::reject();
}
