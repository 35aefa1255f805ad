#include "ProgramWindows.h"

#include "AccessibilityFactory.h"
#include "TeacherPassword.h"
#include "Unit1.h"
#include "Unit13.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "Unit7.h"
#include "Unit8.h"

#include <QObject>

namespace {

// A window asked for by another: shown in front, with the keys.
void bringUp(QWidget &window)
{
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

ProgramWindows::ProgramWindows(const QString &folder)
    : m_course(folder)
    , m_session(m_course)
    , m_testRun(m_course, m_session)
{
    AccessibilityFactory::install();
    try {
        m_form6 = std::make_unique<TForm6>(m_session);
        Form6 = m_form6.get();
        m_form1 = std::make_unique<TForm1>(m_course, m_session);
        Form1 = m_form1.get();
        m_form13 = std::make_unique<TForm13>(m_testRun);
        Form13 = m_form13.get();
        m_form4 = std::make_unique<TForm4>(m_course, *m_form1);
        Form4 = m_form4.get();
        m_dataModule2 = std::make_unique<TDataModule2>(m_course);
        DataModule2 = m_dataModule2.get();
        m_teacherPassword = std::make_unique<TeacherPassword>(*m_dataModule2->Tpas, m_dataModule2->server());
        m_form3 = std::make_unique<TForm3>();
        Form3 = m_form3.get();
        m_form5 = std::make_unique<TForm5>(m_testRun, *m_form13);
        Form5 = m_form5.get();
        m_form7 = std::make_unique<TForm7>(*m_teacherPassword);
        Form7 = m_form7.get();
        m_form8 = std::make_unique<TForm8>(*m_dataModule2->Tjurnal);
        Form8 = m_form8.get();
    } catch (...) {
        clearGlobals();
        throw;
    }
    connectWindows();
}

ProgramWindows::~ProgramWindows()
{
    clearGlobals();
}

void ProgramWindows::connectWindows()
{
    m_session.attachTables(*m_dataModule2->Turok, *m_dataModule2->Tjurnal, m_dataModule2->server());
    m_form1->attachDataModule(*m_dataModule2);
    m_form1->attachPictureWindow(*m_form3);
    m_form4->attachDataModule(*m_dataModule2);

    TForm1 *main = m_form1.get();
    QObject::connect(m_form6.get(), &TForm6::handedOver, main, [main] {
        main->showMaximized();
        // The keys go on to the main window: the start screen hides.
        main->activateWindow();
    });
    QObject::connect(main, &TForm1::closed, m_form6.get(), &QWidget::close);
    // Shown again over the maximised main window, not behind it.
    QObject::connect(main, &TForm1::editorRequested, m_form4.get(), [this] { bringUp(*m_form4); });
    QObject::connect(main, &TForm1::passwordRequested, m_form7.get(), [this] { bringUp(*m_form7); });
    QObject::connect(main, &TForm1::testRequested, m_form13.get(), [this] { bringUp(*m_form13); });
    QObject::connect(m_form13.get(), &TForm13::resultReady, m_form5.get(), [this] { bringUp(*m_form5); });
    // A window that closes hands the keys to the one the learner goes back to,
    // whatever the window system would choose.
    QObject::connect(m_form13.get(), &TForm13::closed, main, [main] {
        if (main->isVisible())
            bringUp(*main);
    });
    QObject::connect(m_form5.get(), &QDialog::finished, main, [this, main] {
        QWidget *next = m_form13->isVisible() ? static_cast<QWidget *>(m_form13.get()) : main;
        if (next->isVisible())
            bringUp(*next);
    });
    QObject::connect(m_form7.get(), &TForm7::editingAllowed, main, &TForm1::setEditingVisible);
    QObject::connect(m_form4.get(), &TForm4::reportRequested, m_form8.get(), &TForm8::Preview);
}

void ProgramWindows::clearGlobals()
{
    Form8 = nullptr;
    Form7 = nullptr;
    Form5 = nullptr;
    Form3 = nullptr;
    DataModule2 = nullptr;
    Form4 = nullptr;
    Form13 = nullptr;
    Form1 = nullptr;
    Form6 = nullptr;
}
