#pragma once

#include "QuestionBank.h"

class BankCategories;

// GIFT, as far as the test window can ask it: questions with one right answer
// among two to five, "{ =right ~wrong … }". Other kinds of GIFT question, and
// choices of more than five answers, of one, or of several right ones, are
// left out with a note; comments, titles and feedback are ignored.
// "$CATEGORY:" lines name the category of the questions after them.
namespace GiftFormat {

// Adds the bank's questions, errors and notes to `bank`; only the questions
// that `categories` keeps.
void parse(const QStringList &lines, const QString &fileName, BankCategories &categories, QuestionBank &bank);

} // namespace GiftFormat
