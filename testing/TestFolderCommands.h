#pragma once

#include <QString>
#include <QStringList>

// What korvelta-tests does, shared with the lesson editor's import: a question
// bank made into a test folder, a test folder checked, a test folder made back
// into a bank. Every message names its file and, where it has one, the line.
namespace TestFolderCommands {

// The exit codes of the command-line tool.
enum class Status { Done = 0, Usage = 1, CannotRead = 2, HasErrors = 3, CannotWrite = 4 };

struct Outcome
{
    Status status = Status::Done;
    // Why the command failed: all the errors, not only the first.
    QStringList errors;
    // What was left out or left behind; also when the command succeeded.
    QStringList notes;
    // The output already holds a test (or a bank) and was not to be replaced.
    bool refusedToReplace = false;
    int questionCount = 0;
    int pictureCount = 0;
};

// Writes FOLDER/1.htm … n.htm, the answer key and the pictures from an Aiken,
// GIFT or Moodle XML bank, only the questions under `category` when it is
// given; nothing is written when the bank has an error.
Outcome importBank(const QString &bankPath, const QString &folder, bool replace,
                   const QString &category = QString());

// Done when the key and the pages agree.
Outcome checkFolder(const QString &folder);

// Writes a bank from a folder whose pages an import wrote: Moodle XML, with
// the pictures, when its name ends in .xml; Aiken otherwise.
Outcome exportFolder(const QString &folder, const QString &bankPath, bool replace);

} // namespace TestFolderCommands
