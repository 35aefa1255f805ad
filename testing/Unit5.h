#pragma once

#include <QDialog>

#include <memory>

namespace Ui { class TForm5; }

class TestRun;

// The test result window: right answers, percent and mark of the finished
// test, as the run gives them each time the window becomes active; "Ок"
// closes the test window and has the run record the result.
class TForm5 final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TForm5)

public:
    TForm5(TestRun &run, QWidget &testWindow, QWidget *parent = nullptr);
    ~TForm5() override;

public slots:
    void FormActivate();
    void Button1Click();
    // The frame's close button: the result is not recorded, and the test is not kept for later.
    void reject() override;

protected:
    void changeEvent(QEvent *event) override;
    // Only "Ок" and the frame's close button close the window: Esc would lose the result.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The three values, named by their captions for a screen reader.
    void describeValues();

    std::unique_ptr<Ui::TForm5> ui;
    TestRun &m_run;
    QWidget &m_testWindow;
    // Both counts 0 cannot be graded; said once, not at every activation
    // (closing the message box activates this window again).
    bool m_ungradableShown = false;
};

extern TForm5 *Form5;
