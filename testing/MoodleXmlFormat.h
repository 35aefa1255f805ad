#pragma once

#include "QuestionBank.h"

class BankCategories;
class QIODevice;

// Moodle XML, the format Moodle exports its question banks in: a <quiz> of
// <question type="…"> entries. A "multichoice" question with one answer of
// fraction 100, the others 0 or less, and two to five answers becomes a test
// question; its text and answers keep their HTML, cleaned (QuestionHtml), and
// the pictures they embed as <file name="…" encoding="base64"> and show as
// "@@PLUGINFILE@@/name" become files beside the pages. Every other kind, and
// a choice of several right answers, is left out with a note naming the
// question and its line; "category" entries name the category of the
// questions after them.
//
// The bank is untrusted input: it is read piece by piece with no DTD, no
// entity of its own and nothing fetched, and each of the bounds below is
// held while reading, so that neither a crafted file nor a damaged one can
// take the memory.
namespace MoodleXmlFormat {

struct Limits
{
    // Characters of one text: a question's, an answer's. Longer: the question is left out.
    static constexpr qsizetype Text = 256 * 1024;
    // Bytes of one picture. Larger: its question is left out.
    static constexpr qsizetype Picture = QuestionBank::MaxPictureSize;
    // Bytes of all the pictures of a bank. More: the bank is refused.
    static constexpr qsizetype Pictures = QuestionBank::MaxPicturesSize;
    // Bytes of one piece of XML, a tag or the text between two tags. Longer: the bank is refused.
    static constexpr qsizetype Piece = 16 * 1024 * 1024;
    // Elements in one question, and how deep they nest. More: the question is left out.
    static constexpr int Elements = 4096;
    static constexpr int Depth = 32;
};

// Adds the questions that `categories` keeps, their pictures, the errors and
// the notes to `bank`.
void parse(QIODevice &in, const QString &fileName, BankCategories &categories, QuestionBank &bank);

// The questions as Moodle imports them, with the pictures their HTML names
// embedded; under `category` when it is not empty. Plain questions are
// written as the HTML that shows them.
QByteArray write(const std::vector<BankQuestion> &questions, const std::vector<BankPicture> &pictures,
                 const QString &category);

} // namespace MoodleXmlFormat
