#pragma once

#include "SheetFiles.h"

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <functional>
#include <optional>

// What the kept answers of one test say of each of its questions and of the
// test as a whole.
//
// A question: how often it was drawn and answered right; its facility (the
// share right); its discrimination, the corrected point-biserial: over the
// attempts that drew it, the correlation of its score in the attempt (the
// share of its slotCount answered right) with the rest of the attempt (the right
// slotCount that are not its own); how often each option A to E and no answer
// was chosen; and why it needs a look, if it does: facility under 20 % or
// over 95 %, discrimination under 0.2, or a wrong option that the better half
// of the attempts (the higher totals) chose more often than the key.
// The test: the attempts, the mean and spread (population standard
// deviation) of their totals, and its reliability, KR-20, taken over the
// slotCount, since each attempt draws its own questions into them.
// A figure that the answers cannot give (a discrimination with fewer than two
// attempts, or with no spread) is left out, not shown as a number.
class ItemAnalysis final
{
public:
    struct Slot
    {
        int question = 0;
        int given = 0; // 0 none, 1 to 5 = A to E
        bool right = false;
    };
    using Attempt = QVector<Slot>;

    struct Question
    {
        int number = 0;
        int drawn = 0;
        int right = 0;
        double facility = 0; // 0 to 1
        std::optional<double> discrimination;
        std::array<int, 6> chosen{}; // [0] no answer, [1] A … [5] E
        int key = 0;                 // 1 to 5, 0 when not known
        QStringList flags;
    };

    struct Whole
    {
        int attempts = 0;
        int slotCount = 0; // of the longest attempt
        double mean = 0;
        double spread = 0;
        std::optional<double> reliability;
    };

    static constexpr double LowFacility = 0.20;
    static constexpr double HighFacility = 0.95;
    static constexpr double LowDiscrimination = 0.2;

    ItemAnalysis() = default;
    // `keyOf(question)`: the key's answer of a question, 0 when not known;
    // then the answer of a slot answered right stands for it.
    static ItemAnalysis of(const QVector<Attempt> &attempts, const std::function<int(int question)> &keyOf);

    // In order of their numbers.
    const QVector<Question> &questions() const { return m_questions; }
    const Whole &whole() const { return m_whole; }

    // The questions, then the test, as an export writes them under `testName`.
    QVector<ExportSheet> sheets(const QString &testName) const;
    // A figure as the tab and the exports show it: two decimals, or the reason it is missing.
    static QString shown(const std::optional<double> &value);
    static QString optionName(int option);

private:
    QVector<Question> m_questions;
    Whole m_whole;
};
