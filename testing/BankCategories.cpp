#include "BankCategories.h"

#include <QRegularExpression>

namespace {

// Enough to see how the bank names its categories; a bank of hundreds is not listed whole.
constexpr qsizetype ShownCategories = 20;

} // namespace

BankCategories::BankCategories(const QString &wanted)
    : m_wantedText(wanted.trimmed())
    , m_wanted(parts(wanted))
{
}

QStringList BankCategories::parts(const QString &path)
{
    // "//" is a "/" inside a name; it stands in as a character no name holds while the path is split.
    QString text = path.trimmed();
    text.replace(QLatin1String("//"), QString(QChar(0xE000)));
    QStringList out;
    for (QString part : text.split(u'/')) {
        part.replace(QChar(0xE000), QLatin1Char('/'));
        part = part.simplified();
        if (!part.isEmpty())
            out << part;
    }
    static const QRegularExpression context(QStringLiteral(R"(^\$[a-z]+\$$)"));
    if (!out.isEmpty() && context.match(out.first()).hasMatch())
        out.removeFirst();
    if (!out.isEmpty() && out.first() == QLatin1String("top"))
        out.removeFirst();
    return out;
}

void BankCategories::enter(const QString &path)
{
    m_current = parts(path);
    const QString shown = m_current.join(u'/');
    if (!shown.isEmpty() && !m_seen.contains(shown))
        m_seen << shown;
    if (keepsCurrent())
        m_found = true;
}

bool BankCategories::keepsCurrent() const
{
    if (m_wanted.size() > m_current.size())
        return false;
    for (qsizetype i = 0; i < m_wanted.size(); ++i) {
        if (m_wanted.at(i).compare(m_current.at(i), Qt::CaseInsensitive) != 0)
            return false;
    }
    return true;
}

bool BankCategories::keep()
{
    if (keepsCurrent())
        return true;
    ++m_leftOut;
    return false;
}

void BankCategories::finish(const QString &fileName, std::vector<FileRemark> &errors,
                            std::vector<FileRemark> &notes) const
{
    if (!choosing())
        return;
    if (!m_found) {
        errors.push_back({fileName, 0,
                          m_seen.isEmpty()
                              ? QStringLiteral("в банке нет категорий, а выбрана категория «%1»").arg(m_wantedText)
                              : QStringLiteral("в банке нет категории «%1»; в нём есть: %2%3")
                                    .arg(m_wantedText, m_seen.mid(0, ShownCategories).join(QStringLiteral("; ")),
                                         m_seen.size() > ShownCategories ? QStringLiteral(" …") : QString())});
        return;
    }
    if (m_leftOut > 0) {
        notes.push_back({fileName, 0,
                         QStringLiteral("вопросов вне категории «%1»: %2, они не импортированы")
                             .arg(m_wantedText)
                             .arg(m_leftOut)});
    }
}
