#include "TestLabels.h"

namespace TestLabels {

namespace {

QChar letter(int answer)
{
    return QChar(char16_t(u'A' + answer - 1));
}

} // namespace

QString slotName(int slot, int chosen)
{
    if (chosen >= 1 && chosen <= 5)
        return QStringLiteral("Вопрос %1, ответ %2").arg(slot).arg(letter(chosen));
    return QStringLiteral("Вопрос %1, без ответа").arg(slot);
}

QString slotDescription()
{
    return QStringLiteral("Показывает вопрос. Стрелки влево и вправо открывают соседний вопрос, клавиши A–E выбирают "
                          "ответ");
}

QString answerName(int answer, bool chosen)
{
    const QString name = QStringLiteral("Ответ %1").arg(letter(answer));
    return chosen ? name + QStringLiteral(", выбран") : name;
}

QString answerDescription(int answer)
{
    return QStringLiteral("Выбирает ответ %1 на открытый вопрос (клавиша %1)").arg(letter(answer));
}

QString resultValue(const QString &caption, const QString &value)
{
    const QString text = caption.simplified();
    const qsizetype dash = text.lastIndexOf(QLatin1Char('-'));
    const QString before = dash < 0 ? text : text.left(dash).trimmed();
    const QString after = dash < 0 ? QString() : text.mid(dash + 1).trimmed();
    if (value.isEmpty())
        return before;
    QString spoken = before.isEmpty() ? value : before + QStringLiteral(": ") + value;
    if (!after.isEmpty())
        spoken += QLatin1Char(' ') + after;
    return spoken;
}

} // namespace TestLabels
