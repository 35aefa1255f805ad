#pragma once

#include "QuestionBank.h"

#include <QtTest>

// How the question bank tests state what a bank gave: its questions one a
// line, its errors and notes each by line and a fragment of the message.
namespace BankRemarks {

// A question as "text|option;option|right letter", so a row reads like the bank.
inline QStringList brief(const std::vector<BankQuestion> &questions)
{
    QStringList out;
    for (const BankQuestion &question : questions) {
        out << QStringLiteral("%1|%2|%3")
                   .arg(question.text, question.options.join(u';'),
                        question.right ? QString(QuestionBank::letter(question.right)) : QStringLiteral("-"));
    }
    return out;
}

// Each expected remark is "LINE: fragment": the message must name `file` and
// that line (none for 0) and contain the fragment; one expected remark for each message given.
inline void compare(const std::vector<FileRemark> &actual, const QStringList &expected, const QString &file)
{
    QStringList shown;
    for (const FileRemark &remark : actual)
        shown << remark.toString();
    QVERIFY2(int(actual.size()) == expected.size(), qPrintable(shown.join(u'\n')));
    for (int i = 0; i < expected.size(); ++i) {
        const qsizetype colon = expected.at(i).indexOf(QLatin1String(": "));
        const QString line = expected.at(i).left(colon);
        const QString prefix =
            file + (line == QLatin1String("0") ? QString() : QLatin1Char(':') + line) + QStringLiteral(": ");
        QVERIFY2(shown.at(i).startsWith(prefix) && shown.at(i).contains(expected.at(i).mid(colon + 2)),
                 qPrintable(QStringLiteral("expected %1, got %2").arg(expected.at(i), shown.at(i))));
    }
}

} // namespace BankRemarks
