#include "Unit7.h"
#include "ui_Unit7.h"

#include "Messages.h"
#include "TeacherPassword.h"

TForm7 *Form7 = nullptr;

namespace {
const QString WrongPassword = QStringLiteral("Пароль неверный");
const QString PasswordsDiffer = QStringLiteral("Пароли не совпадают");
const QString PasswordChanged = QStringLiteral("Пароль успешно изменен");
} // namespace

TForm7::TForm7(TeacherPassword &password, QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TForm7>())
    , m_password(password)
{
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                   | Qt::WindowCloseButtonHint);
    connect(ui->Button1, &QPushButton::clicked, this, &TForm7::Button1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TForm7::Button2Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TForm7::Button3Click);
}

TForm7::~TForm7() = default;

void TForm7::Button1Click()
{
    Messages::guarded([this] {
        const bool matches = m_password.open(ui->Edit1->text());
        emit editingAllowed(matches);
        if (!matches)
            Messages::showInfo(WrongPassword);
        close();
    });
}

void TForm7::Button2Click()
{
    Messages::guarded([this] {
        if (m_password.verify(ui->Edit1->text()))
            ui->Panel2->show();
        else
            Messages::showInfo(WrongPassword);
    });
}

void TForm7::Button3Click()
{
    Messages::guarded([this] {
        if (ui->Edit2->text() != ui->Edit3->text()) {
            Messages::showInfo(PasswordsDiffer);
        } else {
            // A failed store stops here: the panel and the window stay.
            m_password.change(ui->Edit2->text());
            Messages::showInfo(PasswordChanged);
        }
        ui->Panel2->hide();
        close();
    });
}
