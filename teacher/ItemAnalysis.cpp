/*
 * Computes the item analysis from a list of attempts in three steps: one pass over every slot of
 * every attempt, then a pass over the questions found, then the whole-test figures. The
 * per-attempt totals come first because both the better-half split and each question's rest score
 * depend on them. Per-question counts are kept in maps keyed by question number, so the questions
 * come out in ascending order of their numbers. sheets() turns the finished result into two export
 * sheets whose cell functions hold their own copies of the data, so the sheets stay valid after
 * the analysis is gone.
 */
#include "ItemAnalysis.h"

#include <QMap>

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// Sums over the attempts that drew one question, for its correlation with the rest.
struct Sums
{
    // Running sums for Pearson's r over pairs (item score, rest score), with one pair for each
    // attempt that drew the question.
    int n = 0;
    double x = 0, xx = 0, y = 0, yy = 0, xy = 0;

    void add(double item, double rest)
    {
        ++n;
        x += item;
        xx += item * item;
        y += rest;
        yy += rest * rest;
        xy += item * rest;
    }

    std::optional<double> correlation() const
    {
        if (n < 2)
            return std::nullopt;
        // Both spreads are n² times the population variances; e.g. pairs (1, 3) and (0, 1) give
        // itemSpread 1, restSpread 4 and numerator 2·3 − 1·4 = 2, so r = 2 / √4 = 1.
        const double itemSpread = n * xx - x * x;
        const double restSpread = n * yy - y * y;
        // Everyone alike on the question or on the rest: no correlation to speak of.
        if (itemSpread <= 1e-12 || restSpread <= 1e-12)
            return std::nullopt;
        return (n * xy - x * y) / std::sqrt(itemSpread * restSpread);
    }
};

// A share as a whole percentage for the flag texts, e.g. 0.95 gives "95".
QString percentText(double share)
{
    return QString::number(share * 100, 'f', 0);
}

} // namespace

ItemAnalysis ItemAnalysis::of(const QVector<Attempt> &attempts, const std::function<int(int)> &keyOf)
{
    ItemAnalysis analysis;
    Whole &whole = analysis.m_whole;
    whole.attempts = int(attempts.size());

    QVector<int> totals;
    for (const Attempt &attempt : attempts) {
        // An attempt's total is its count of right slots; slotCount ends as the length of the
        // longest attempt.
        totals.append(int(std::count_if(attempt.cbegin(), attempt.cend(), [](const Slot &s) { return s.right; })));
        whole.slotCount = std::max(whole.slotCount, int(attempt.size()));
    }

    // The better half: the higher totals, for the check of the key.
    QVector<int> order(attempts.size());
    std::iota(order.begin(), order.end(), 0);
    // The stable sort keeps attempts with equal totals in input order, so which of them fall into
    // the better half is fixed; the half rounds down: of 5 attempts the top 2 count, of 1 attempt
    // none.
    std::stable_sort(order.begin(), order.end(), [&totals](int a, int b) { return totals[a] > totals[b]; });
    QVector<bool> better(attempts.size(), false);
    for (int i = 0; i < int(order.size()) / 2; ++i)
        better[order[i]] = true;

    QMap<int, Question> questions;
    QMap<int, Sums> sums;
    QMap<int, std::array<int, 6>> betterChose;
    QMap<int, int> answerOfRight;
    QVector<int> rightAtSlot(whole.slotCount, 0);
    for (int a = 0; a < attempts.size(); ++a) {
        QMap<int, QPair<int, int>> inAttempt; // question → (slotCount, right)
        for (int s = 0; s < attempts[a].size(); ++s) {
            const Slot &slot = attempts[a][s];
            Question &q = questions[slot.question];
            q.number = slot.question;
            ++q.drawn;
            // A given value outside 0 to 5 counts as no answer, which also keeps the array index
            // in range.
            const int given = slot.given >= 0 && slot.given <= 5 ? slot.given : 0;
            ++q.chosen[size_t(given)];
            if (slot.right) {
                ++q.right;
                ++rightAtSlot[s];
                // insert overwrites, so the fallback key is the answer of the last right slot seen
                // for that question.
                answerOfRight.insert(slot.question, given);
            }
            if (better[a])
                ++betterChose[slot.question][size_t(given)];
            // A question drawn more than once in an attempt still adds one pair: its share right
            // in that attempt, against the attempt's right slots that are not its own.
            auto &count = inAttempt[slot.question];
            ++count.first;
            count.second += slot.right ? 1 : 0;
        }
        for (auto it = inAttempt.cbegin(); it != inAttempt.cend(); ++it) {
            // it->first is at least 1, since an entry exists only after a slot has added to it.
            const double item = double(it->second) / it->first;
            sums[it.key()].add(item, totals[a] - it->second);
        }
    }

    for (Question &q : questions) {
        // drawn is at least 1 for every question in the map, so the division is defined.
        q.facility = double(q.right) / q.drawn;
        q.discrimination = sums.value(q.number).correlation();
        q.key = keyOf ? keyOf(q.number) : 0;
        // An empty keyOf, or one that gives a value outside 1 to 5, falls back to the answer
        // recorded for a right slot, or to 0 when no slot was right.
        if (q.key < 1 || q.key > 5)
            q.key = answerOfRight.value(q.number, 0);
        if (q.facility < LowFacility)
            q.flags << QStringLiteral("трудный: верно меньше %1 %").arg(percentText(LowFacility));
        if (q.facility > HighFacility)
            q.flags << QStringLiteral("лёгкий: верно больше %1 %").arg(percentText(HighFacility));
        if (q.discrimination && *q.discrimination < LowDiscrimination)
            q.flags << QStringLiteral("слабо различает: меньше 0,2");
        // Flags only the first option, from A upward, that the better half chose strictly more
        // often than the key; a tie does not flag.
        if (q.key >= 1 && betterChose.contains(q.number)) {
            const std::array<int, 6> &chose = betterChose[q.number];
            for (int option = 1; option <= 5; ++option) {
                if (option != q.key && chose[size_t(option)] > chose[size_t(q.key)]) {
                    q.flags << QStringLiteral("проверьте ключ: лучшая половина чаще выбирает %1, чем %2")
                                   .arg(optionName(option), optionName(q.key));
                    break;
                }
            }
        }
        analysis.m_questions.append(q);
    }

    // Mean and spread use the population formula, dividing by the number of attempts.
    if (whole.attempts > 0) {
        whole.mean = std::accumulate(totals.cbegin(), totals.cend(), 0.0) / whole.attempts;
        double variance = 0;
        for (int total : totals)
            variance += (total - whole.mean) * (total - whole.mean);
        variance /= whole.attempts;
        whole.spread = std::sqrt(variance);
        if (whole.attempts >= 2 && whole.slotCount >= 2 && variance > 1e-12) {
            double itemVariances = 0;
            for (int right : rightAtSlot) {
                // p divides by all attempts, so an attempt shorter than slotCount counts as wrong
                // at its missing slots.
                const double p = double(right) / whole.attempts;
                itemVariances += p * (1 - p);
            }
            const double k = whole.slotCount;
            // KR-20 example: 2 attempts of 2 slots with totals 2 and 0 give variance 1 and p = 0.5
            // at each slot, so item variances sum to 0.5 and the result is 2 / 1 · (1 − 0.5) = 1.
            whole.reliability = k / (k - 1) * (1 - itemVariances / variance);
        }
    }
    return analysis;
}

QString ItemAnalysis::optionName(int option)
{
    // 1 to 5 map to the letters A to E; anything else, 0 included, shows as a dash.
    return option >= 1 && option <= 5 ? QString(QChar(u'A' + option - 1)) : QStringLiteral("—");
}

QString ItemAnalysis::shown(const std::optional<double> &value)
{
    if (!value)
        return QStringLiteral("нет данных");
    // Two decimals: one would hide which side of 0.2 a question stands.
    return QString::number(*value, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(','));
}

QVector<ExportSheet> ItemAnalysis::sheets(const QString &testName) const
{
    ExportSheet byQuestion;
    byQuestion.name = QStringLiteral("Вопросы");
    byQuestion.titles = QStringList{QStringLiteral("Тест"),   QStringLiteral("Вопрос"),   QStringLiteral("Показан"),
                                    QStringLiteral("Верно"),  QStringLiteral("Лёгкость, %"),
                                    QStringLiteral("Различение"), QStringLiteral("Ключ"), QStringLiteral("A"),
                                    QStringLiteral("B"),      QStringLiteral("C"),        QStringLiteral("D"),
                                    QStringLiteral("E"),      QStringLiteral("Без ответа"), QStringLiteral("Проверить")};
    byQuestion.rowCount = int(m_questions.size());
    // The lambda holds its own copies of the questions and the name, so the sheet outlives this
    // analysis; column 4 is the facility as a percent number, while column 5 is text, so a missing
    // discrimination reads as its reason.
    byQuestion.cell = [questions = m_questions, testName](int row, int column) -> QVariant {
        const Question &q = questions.at(row);
        switch (column) {
        case 0:
            return testName;
        case 1:
            return q.number;
        case 2:
            return q.drawn;
        case 3:
            return q.right;
        case 4:
            return q.facility * 100;
        case 5:
            return shown(q.discrimination);
        case 6:
            return q.key ? optionName(q.key) : QString();
        case 12:
            return q.chosen[0];
        case 13:
            return q.flags.join(QStringLiteral("; "));
        default:
            // Columns 7 to 11 land here and read chosen[1] to chosen[5], the counts for A to E; no
            // answer sits in column 12.
            return q.chosen[size_t(column - 6)];
        }
    };

    ExportSheet test;
    test.name = QStringLiteral("Тест");
    test.titles = QStringList{QStringLiteral("Тест"), QStringLiteral("Попыток"), QStringLiteral("Вопросов в попытке"),
                              QStringLiteral("Средний балл"), QStringLiteral("Разброс"),
                              QStringLiteral("Надёжность (KR-20)")};
    test.rowCount = 1;
    // There is a single row; every column past 4, in practice 5, gives the reliability as text.
    test.cell = [whole = m_whole, testName](int, int column) -> QVariant {
        switch (column) {
        case 0:
            return testName;
        case 1:
            return whole.attempts;
        case 2:
            return whole.slotCount;
        case 3:
            return whole.mean;
        case 4:
            return whole.spread;
        default:
            return shown(whole.reliability);
        }
    };
    test.notes = QStringList{QStringLiteral("Балл — число верных ответов попытки; разброс — стандартное отклонение "
                                            "баллов; надёжность KR-20 считается по местам вопросов в попытке.")};
    return {byQuestion, test};
}
