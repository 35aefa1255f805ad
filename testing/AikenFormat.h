#pragma once

#include "QuestionBank.h"

class BankCategories;

// Aiken: a question on one line, its options on the lines after it, each an
// upper-case letter, "." or ")", a space and the text, then "ANSWER: X".
// A question of more than five options or of one is left out with a note.
namespace AikenFormat {

// Adds the bank's questions, every error found and the notes to `bank`. An
// Aiken bank has no categories: with one chosen, no question is kept.
void parse(const QStringList &lines, const QString &fileName, BankCategories &categories, QuestionBank &bank);

QString write(const std::vector<BankQuestion> &questions);

} // namespace AikenFormat
