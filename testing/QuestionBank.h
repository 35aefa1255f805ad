#pragma once

#include "FileRemark.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class BankCategories;
class QIODevice;

// One multiple-choice question of a test: its text, the options shown as
// A) to E), and which of them is right.
struct BankQuestion
{
    QString text;
    QStringList options;
    int right = 0; // 1 = A … 5 = E
    int line = 0;  // where it starts in its bank, for messages; not part of the question
    // Text and options are cleaned HTML (QuestionHtml), whose pictures are
    // named by their file names beside the page; plain text otherwise.
    bool html = false;
    // The name another classroom system knows the question by; not part of the question.
    QString name{};

    bool operator==(const BankQuestion &other) const
    {
        return text == other.text && options == other.options && right == other.right && html == other.html;
    }
};

// A picture of a bank's questions, by the file name the pages use.
struct BankPicture
{
    QString name;
    QByteArray bytes;

    bool operator==(const BankPicture &other) const { return name == other.name && bytes == other.bytes; }
};

// A question bank written by a teacher in a text editor, or brought from
// another classroom system: Aiken, the multiple-choice part of GIFT, or the
// one-answer multiple-choice questions of Moodle XML with their pictures.
class QuestionBank final
{
public:
    // The text formats; Moodle XML is told apart by its first bytes (isMoodleXml).
    enum class Format { Aiken, Gift };

    // The test window has five answer buttons.
    static constexpr int MaxOptions = 5;
    static constexpr int MinOptions = 2;
    // What a test folder's pictures may take: one, and all of them together.
    static constexpr qsizetype MaxPictureSize = 8 * 1024 * 1024;
    static constexpr qsizetype MaxPicturesSize = 64 * 1024 * 1024;

    std::vector<BankQuestion> questions;
    // The pictures the questions show, each name once.
    std::vector<BankPicture> pictures;
    // With any error the bank must not become a test.
    std::vector<FileRemark> errors;
    // Questions of kinds the test window cannot ask, left out on purpose, and
    // what was taken out of a question's text.
    std::vector<FileRemark> notes;

    // Why the test window cannot ask a question of `optionCount` options, if it cannot.
    static std::optional<QString> cannotHold(qsizetype optionCount);
    // The note on a question of a kind that the test window cannot ask.
    static QString leftOut(const QString &kind);

    // UTF-8, with or without a byte-order mark, when the bytes are valid
    // UTF-8; windows-1251 otherwise.
    static QString decode(QByteArrayView bytes);
    // A .gift file is GIFT; otherwise a bank with an "ANSWER:" line is Aiken,
    // one with an answer block in braces GIFT, and anything else Aiken.
    static Format detectFormat(const QString &fileName, const QString &text);

    // Whether a file that begins with `head` is Moodle XML: "<?xml" or
    // "<quiz", after a byte-order mark and blanks.
    static bool isMoodleXml(QByteArrayView head);

    // `fileName` names the bank in the messages; with `category` only the
    // questions under that category are kept (see BankCategories).
    static QuestionBank parse(const QString &text, Format format, const QString &fileName,
                              const QString &category = QString());
    static QuestionBank parseMoodleXml(QIODevice &in, const QString &fileName, const QString &category = QString());
    // Reads and parses a bank file of any of the three formats; AppError when it cannot be read.
    static QuestionBank read(const QString &path, const QString &category = QString());

    // The Aiken text of the questions, which parse() reads back to the same questions.
    static QString toAiken(const std::vector<BankQuestion> &questions);

    static QChar letter(int option) { return QChar(u'A' + option - 1); }

private:
    // What every format shares at the end: the chosen category, the number of
    // questions a test holds, a bank with no question, errors in line order.
    void finish(const QString &fileName, const BankCategories &categories);
};
