#include "PageFindBar.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QStyle>
#include <QToolButton>

#include <utility>

const QString PageFindBar::NotFound = QStringLiteral("не найдено");

namespace {

QToolButton *barButton(QWidget *bar, const char *name, QStyle::StandardPixmap icon, const QString &tip)
{
    auto *button = new QToolButton(bar);
    button->setObjectName(QString::fromLatin1(name));
    button->setIcon(bar->style()->standardIcon(icon));
    button->setToolTip(tip);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

} // namespace

PageFindBar::PageFindBar(Search search, QWidget *parent)
    : QWidget(parent)
    , m_search(std::move(search))
    , m_text(new QLineEdit(this))
    , m_status(new QLabel(this))
{
    setObjectName(QStringLiteral("findBar"));
    m_text->setObjectName(QStringLiteral("findText"));
    m_text->setClearButtonEnabled(true);
    m_text->setMinimumWidth(240);
    m_text->installEventFilter(this);
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_status->setMinimumWidth(100);

    QToolButton *previous = barButton(this, "findPrevious", QStyle::SP_ArrowUp,
                                      QStringLiteral("Предыдущее совпадение (Shift+Enter)"));
    QToolButton *next = barButton(this, "findNext", QStyle::SP_ArrowDown, QStringLiteral("Следующее совпадение (Enter)"));
    QToolButton *closer = barButton(this, "findClose", QStyle::SP_TitleBarCloseButton, QStringLiteral("Закрыть (Esc)"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 2, 4, 2);
    auto *label = new QLabel(QStringLiteral("Найти:"), this);
    label->setBuddy(m_text);
    layout->addWidget(label);
    layout->addWidget(m_text);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(m_status);
    layout->addStretch(1);
    layout->addWidget(closer);

    connect(m_text, &QLineEdit::textEdited, this, [this] { find(false); });
    connect(previous, &QToolButton::clicked, this, [this] { find(true); });
    connect(next, &QToolButton::clicked, this, [this] { find(false); });
    connect(closer, &QToolButton::clicked, this, &PageFindBar::closeBar);
    hide();
}

PageFindBar::~PageFindBar() = default;

void PageFindBar::open()
{
    show();
    m_text->setFocus(Qt::ShortcutFocusReason);
    m_text->selectAll();
}

void PageFindBar::closeBar()
{
    if (isHidden())
        return;
    hide();
    ++m_latest;
    m_status->clear();
    m_search(QString(), false, {});
    emit closed();
}

void PageFindBar::pageChanged()
{
    ++m_latest;
    m_status->clear();
}

QString PageFindBar::status() const
{
    return m_status->text();
}

bool PageFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            find(key->modifiers().testFlag(Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PageFindBar::find(bool backward)
{
    const unsigned request = ++m_latest;
    const QString text = m_text->text();
    if (text.isEmpty()) {
        m_status->clear();
        m_search(QString(), false, {});
        return;
    }
    m_search(text, backward, [bar = QPointer<PageFindBar>(this), request](PageEngine::Found found) {
        if (bar && request == bar->m_latest)
            bar->showFound(found);
    });
}

void PageFindBar::showFound(PageEngine::Found found)
{
    m_status->setText(found.matches == 0 ? NotFound
                                         : QStringLiteral("%1 из %2").arg(found.current).arg(found.matches));
}
