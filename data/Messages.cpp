/*
 * Every message box, question and file dialog of the program goes through these functions, and
 * each first checks the one active Recorder. While one exists, the text, filter or question is
 * added to its lists and the answer comes from its fields, so no window opens. Otherwise a modal
 * box or dialog is built on the stack and passed through bringToFront. That parents it on a shown
 * stays-on-top window when there is one. It is then run with exec, which returns once the user
 * closes it.
 */
#include "Messages.h"

#include "DialogFilter.h"

#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyle>
#include <QVBoxLayout>

namespace Messages {

namespace {
// The Recorder that takes messages instead of the screen, or null. Each Recorder constructor sets
// it, and only that same Recorder's destructor clears it, so when an inner Recorder goes, none is
// active until another is constructed.
Recorder *activeRecorder = nullptr;

// A shown window of the program that stays above ordinary windows (the
// picture window, the lesson editor); the active one if it is such a window.
QWidget *topMostWindow()
{
    // The active window is preferred so that, with several top-most windows shown, the box lands
    // over the one the user is working in.
    QWidget *active = QApplication::activeWindow();
    if (active && active->isVisible() && active->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return active;
    // Otherwise the first shown stays-on-top top-level widget in Qt's list; null when none is
    // shown, so callers fall back to an ordinary parent.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isWindow() && window->isVisible() && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint))
            return window;
    }
    return nullptr;
}

// Parents a box or dialog so that it stands above every window of the
// program: on a top-most window while one is shown (a box over an ordinary
// window would stay behind it), and then itself top-most; otherwise on the
// window that asked for it, or the active one.
void bringToFront(QDialog &dialog, QWidget *asker = nullptr)
{
    // With a top-most picture window shown, a box asked for by the main window still goes on the
    // picture window; with none, the asker, then the active window, which may be null and leave
    // the dialog without a parent.
    QWidget *topMost = topMostWindow();
    QWidget *parent = topMost ? topMost : asker ? asker : QApplication::activeWindow();
    // setParent with a widget alone resets the window flags; passing the dialog's own flags back
    // keeps it a separate window rather than a child widget drawn inside the parent.
    const Qt::WindowFlags flags = dialog.windowFlags();
    dialog.setParent(parent, flags);
    // Only over a top-most parent does the dialog itself become top-most; otherwise it keeps
    // ordinary stacking.
    if (topMost)
        dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
}

// Shared by the plain boxes; returns the standard button that closed the box, as exec gives it.
int runBox(QMessageBox::Icon icon, const QString &text, QMessageBox::StandardButtons buttons,
           QWidget *asker = nullptr)
{
    QMessageBox box(icon, applicationTitle(), text, buttons);
    bringToFront(box, asker);
    return box.exec();
}

// Empty both on cancel and on an accepted dialog with no selection, so callers only test for
// emptiness; otherwise the first selected file.
QString runFileDialog(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
} // namespace

// The caption runBox, ask and showReport give every box.
QString applicationTitle()
{
    return QStringLiteral("Корвелта");
}

// The parentless overload: bringToFront picks the parent.
void showError(const QString &message)
{
    showError(nullptr, message);
}

void showError(QWidget *parent, const QString &message)
{
    // The full-stop rule is applied before either branch, so a recorded error matches the text a
    // user would see.
    const QString text = withFullStop(message);
    if (activeRecorder) {
        activeRecorder->errors << text;
        return;
    }
    runBox(QMessageBox::Critical, text, QMessageBox::Ok, parent);
}

// Unlike showError, the message is recorded and shown unchanged.
void showInfo(const QString &message)
{
    if (activeRecorder) {
        activeRecorder->infos << message;
        return;
    }
    runBox(QMessageBox::NoIcon, message, QMessageBox::Ok);
}

// Under a Recorder every question gets the same answer, its answer field, and the question is kept
// in order in questions.
bool confirm(const QString &question)
{
    if (activeRecorder) {
        activeRecorder->questions << question;
        return activeRecorder->answer;
    }
    // Any result but Yes counts as no.
    return runBox(QMessageBox::Question, question, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

std::optional<bool> ask(const QString &question, const QString &yes, const QString &no)
{
    // A recorded run always answers true or false here, never nullopt.
    if (activeRecorder) {
        activeRecorder->questions << question;
        return activeRecorder->answer;
    }
    QMessageBox box(QMessageBox::Question, applicationTitle(), question);
    QPushButton *yesButton = box.addButton(yes, QMessageBox::YesRole);
    QPushButton *noButton = box.addButton(no, QMessageBox::NoRole);
    // Esc and the frame's close button answer neither: a hidden button takes them.
    QPushButton *neither = box.addButton(QMessageBox::Cancel);
    neither->hide();
    box.setEscapeButton(neither);
    // Enter picks the program's yes wording.
    box.setDefaultButton(yesButton);
    bringToFront(box);
    box.exec();
    // After Esc or the frame's close button the clicked button is the hidden one, so both tests
    // fail and nullopt follows.
    if (box.clickedButton() == yesButton)
        return true;
    if (box.clickedButton() == noButton)
        return false;
    return std::nullopt;
}

QString chooseFile(const QString &filter, const QString &initialDir, bool picturePreview)
{
    // Each recorded call logs the filter and takes the next entry of fileAnswers; with the list
    // empty it returns empty, as a cancel does.
    if (activeRecorder) {
        activeRecorder->fileFilters << filter;
        return activeRecorder->fileAnswers.isEmpty() ? QString() : activeRecorder->fileAnswers.takeFirst();
    }
    QFileDialog dialog(nullptr, QString(), initialDir, DialogFilter::toQt(filter));
    bringToFront(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!picturePreview)
        return runFileDialog(dialog);

    // The picture dialog: Qt's own file dialog with a preview of the selected picture beside the list.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // The label is a child of the dialog, which deletes it on return; the connection below goes
    // with it.
    auto *preview = new QLabel(&dialog);
    preview->setFixedSize(220, 220);
    preview->setAlignment(Qt::AlignCenter);
    preview->setFrameShape(QFrame::StyledPanel);
    // When the dialog's layout is not a grid the preview is not placed, and the dialog still runs.
    if (auto *grid = qobject_cast<QGridLayout *>(dialog.layout()))
        grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview, [preview](const QString &path) {
        // Each new current path is read afresh; a folder, or a file that is not a picture, gives a
        // null image and an empty preview.
        QImageReader reader(path);
        reader.setAutoTransform(true);
        const QImage image = reader.read();
        // Scaled to fit the label: a 1000 x 500 picture shows as 220 x 110.
        preview->setPixmap(image.isNull() ? QPixmap()
                                          : QPixmap::fromImage(image.scaled(preview->size(), Qt::KeepAspectRatio,
                                                                            Qt::SmoothTransformation)));
    });
    return runFileDialog(dialog);
}

// The parented variant: the parent owns the dialog and is also the asker in bringToFront.
QString chooseFile(QWidget *parent, const QString &caption, const QString &filter, const QString &initialDir)
{
    if (activeRecorder) {
        activeRecorder->fileFilters << filter;
        return activeRecorder->fileAnswers.isEmpty() ? QString() : activeRecorder->fileAnswers.takeFirst();
    }
    QFileDialog dialog(parent, caption, initialDir, DialogFilter::toQt(filter));
    bringToFront(dialog, parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return runFileDialog(dialog);
}

QString chooseFolder(QWidget *parent, const QString &caption, const QString &initialDir)
{
    // Unlike the file dialogs, no filter is logged; only an answer is taken.
    if (activeRecorder)
        return activeRecorder->fileAnswers.isEmpty() ? QString() : activeRecorder->fileAnswers.takeFirst();
    QFileDialog dialog(parent, caption, initialDir);
    bringToFront(dialog, parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly);
    return runFileDialog(dialog);
}

void showInfo(QWidget *parent, const QString &message)
{
    if (activeRecorder) {
        activeRecorder->infos << message;
        return;
    }
    runBox(QMessageBox::NoIcon, message, QMessageBox::Ok, parent);
}

void showReport(QWidget *parent, bool failure, const QString &message, const QStringList &lines)
{
    // A recorded report is one string: message "Errors" with lines "A" and "B" gives
    // "Errors\nA\nB".
    if (activeRecorder) {
        (failure ? activeRecorder->errors : activeRecorder->infos) << (QStringList{message} + lines).join(u'\n');
        return;
    }
    // The widgets created with new below are children of this stack dialog and go with it when the
    // function returns.
    QDialog dialog;
    dialog.setWindowTitle(applicationTitle());
    bringToFront(dialog, parent);
    auto *layout = new QVBoxLayout(&dialog);
    auto *top = new QHBoxLayout;
    layout->addLayout(top);
    if (failure) {
        auto *icon = new QLabel(&dialog);
        // The style's own error icon at the size message boxes use.
        const int size = dialog.style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, &dialog);
        icon->setPixmap(dialog.style()->standardIcon(QStyle::SP_MessageBoxCritical).pixmap(size, size));
        icon->setAlignment(Qt::AlignTop);
        top->addWidget(icon);
    }
    auto *text = new QLabel(message, &dialog);
    text->setWordWrap(true);
    text->setMinimumWidth(420);
    // Stretch 1 gives the text the spare width beside the icon.
    top->addWidget(text, 1);
    if (!lines.isEmpty()) {
        // Long lists scroll; the lines can be selected and copied into a note.
        auto *list = new QPlainTextEdit(lines.join(u'\n'), &dialog);
        list->setReadOnly(true);
        // NoWrap keeps one entry per visible line; long ones scroll sideways.
        list->setLineWrapMode(QPlainTextEdit::NoWrap);
        list->setMinimumSize(720, 260);
        layout->addWidget(list);
    }
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, &dialog);
    // The only button is Ok, and it accepts the dialog.
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    layout->addWidget(buttons);
    dialog.exec();
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &filter, const QString &initialPath,
                       QString *selectedFilter)
{
    if (activeRecorder) {
        activeRecorder->fileFilters << filter;
        return activeRecorder->fileAnswers.isEmpty() ? QString() : activeRecorder->fileAnswers.takeFirst();
    }
    QFileDialog dialog(parent, caption, initialPath, DialogFilter::toQt(filter));
    bringToFront(dialog, parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the chosen filter's, before the
    // dialog asks about replacing a file of that name.
    auto useSuffixOf = [&dialog](const QString &nameFilter) {
        // The first "*.ext" of a filter names the suffix: "Pictures (*.png *.jpg)" gives "png"; a
        // filter such as "All (*)" has no match and clears the default suffix.
        static const QRegularExpression firstPattern(QStringLiteral("\\*\\.(\\w+)"));
        const QRegularExpressionMatch m = firstPattern.match(nameFilter);
        dialog.setDefaultSuffix(m.hasMatch() ? m.captured(1) : QString());
    };
    // The offered filter is matched by prefix on Qt's name filters, so "Pictures" selects
    // "Pictures (*.png)"; with several matches the last one stays selected.
    if (selectedFilter && !selectedFilter->isEmpty()) {
        for (const QString &nameFilter : dialog.nameFilters()) {
            if (nameFilter.startsWith(*selectedFilter))
                dialog.selectNameFilter(nameFilter);
        }
    }
    // Set for the filter shown at start, then again each time the user picks another.
    useSuffixOf(dialog.selectedNameFilter());
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, useSuffixOf);
    const QString chosen = runFileDialog(dialog);
    // Written back only on acceptance, as the part before " (" ("Pictures (*.png)" gives
    // "Pictures"), the same form it is matched by on the way in.
    if (selectedFilter && !chosen.isEmpty())
        *selectedFilter = dialog.selectedNameFilter().section(QLatin1String(" ("), 0, 0);
    return chosen;
}

Recorder::Recorder(bool answer_)
    : answer(answer_)
{
    // A new Recorder replaces any earlier one at once.
    activeRecorder = this;
}

Recorder::~Recorder()
{
    // A replaced, older Recorder leaves the pointer alone, so a newer one stays active.
    if (activeRecorder == this)
        activeRecorder = nullptr;
}

} // namespace Messages
